/*
 * Three actions that change a node across their window: turning it at a speed, scaling it between
 * two values, and resizing it between two sizes.
 */
#include "framework/graphics/CRotateAction.h"

#include "framework/graphics/CParticleNode.h"

namespace wv {
namespace graphics {

namespace {
constexpr float kTurn = 6.283f;
}

void CRotateAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) return;
    float a = node.GetAngle() + elapsed * speed * 0.001f;
    // Speed is in radians per second. Taking off one turn in the direction of travel keeps the
    // angle within one turn.
    if (speed > 0.0f && a >= kTurn) a -= kTurn;
    if (speed < 0.0f && a <= -kTurn) a += kTurn;
    node.SetAngle(a);
}

void CScaleAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) return;
    float c;
    if (mode == period) {
        const float half = (end - start) * 0.5f;
        float d = time - start;
        // In period mode the scale rises to `to` at the middle of the window and falls back. With
        // start 0, end 1000 and time 750, d is 250 and the scale is halfway.
        if (d > half) d = 2.0f * half - d;
        // An empty window has no middle: it counts as finished.
        c = half != 0.0f ? from + (to - from) / half * d : to;
    } else {
        c = from + (to - from) * Progress();
    }
    node.SetScale(c);  // skips 0 and below
}

void CChangeSizeAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) return;
    node.SetSize(from + (to - from) * Progress());
}

}  // namespace graphics
}  // namespace wv
