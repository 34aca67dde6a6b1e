/*
 * Colour actions driven by the base class clock: Advance moves the time and tells whether it lies
 * inside the window, and Progress gives the fraction of the window passed. Mix interpolates one
 * channel and truncates, and SetAlpha clamps the alpha to a byte before storing it.
 */
#include "framework/graphics/CFadeAction.h"

#include <algorithm>
#include <cmath>

#include "engine/base/TruncToInt.h"
#include "framework/graphics/CParticleNode.h"

namespace wv {
namespace graphics {

namespace {

// The node's colour with another alpha, kept to a byte: blenders would wrap
// anything beyond it.
void SetAlpha(CParticleNode& node, int alpha) {
    Brisk::Color c = node.GetColor();
    c.alpha = std::clamp(alpha, 0, 255);
    node.SetColor(c);
}

// Truncates toward zero: from 0 to 255 at m 0.5 gives 127.5, stored as 127.
int Mix(int from, int to, float m) { return Brisk::TruncToInt(float(to - from) * m + float(from)); }

}  // namespace

void CFadeAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) {
        // Past the end, `to` is set exactly once, so the fade ends on its target even when the
        // last active update fell short; `finished` stops repeats.
        if (time > end && !finished) {
            finished = true;
            SetAlpha(node, to);
        }
        return;
    }
    SetAlpha(node, Mix(from, to, Progress()));
}

void CCycleFadeAction::Do(CParticleNode& node, float elapsed) {
    int alpha = 255;
    if (Advance(elapsed)) {
        const float half = (end - start) * 0.5f;
        // x is the distance from the nearer edge of the window: start 0, end 100, edge 0, middle
        // 255 at time 25 gives 255 * 25 / 50 = 127.
        const float x = time < (start + end) * 0.5f ? time - start : end - time;
        // An empty window has no middle: it counts as finished.
        alpha = half != 0.0f ? Brisk::TruncToInt((middle - edge) * x / half + edge) : Brisk::TruncToInt(edge);
    }
    SetAlpha(node, alpha);
    // After the window, this overrides the 255 just set, leaving the node invisible.
    if (time > end) SetAlpha(node, 0);
}

void CColorAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) return;
    float m;
    if (cycle == 0.0f)
        m = Progress();
    else
        m = std::clamp(1.0f - (std::cos(time / cycle * 6.283f) + 1.0f) * 0.5f, 0.0f, 1.0f);
    Brisk::Color c = node.GetColor();
    c.red = Mix(from.red, to.red, m);
    c.green = Mix(from.green, to.green, m);
    c.blue = Mix(from.blue, to.blue, m);
    node.SetColor(c);
}

}  // namespace graphics
}  // namespace wv
