/*
 * Moves a particle node on each update in one of four ways: by its own speed and acceleration,
 * along a line, along a cubic curve, or in a spiral about a point. Each Do calls Advance first, so
 * the node moves only while the action's window is active.
 */
#include "framework/graphics/CMoveAction.h"

#include <cmath>

#include "engine/base/SavedGameLimits.h"
#include "framework/graphics/CParticleNode.h"

namespace wv {
namespace graphics {

void CMoveAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) return;
    // Elapsed is in milliseconds. The new speed moves the node in the same step: acceleration (0,
    // 100) from rest over 100 ms gives speed (0, 10) and a move of (0, 1).
    const float seconds = elapsed * 0.001f;
    const Brisk::BriskVector2 speed = node.GetSpeed() + node.GetAccel() * seconds;
    node.SetSpeed(speed);
    node.SetPosition(node.GetPosition() + speed * seconds);
}

void CLineMoveAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) return;
    // An empty window has Progress 1, so the node lands on `to` at once.
    node.SetPosition(from + (to - from) * Progress());
}

void CBezierMoveAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) return;
    const float t = Progress();
    node.SetPosition(
        Brisk::BriskVector2(CubicPoint(t, p0.x, p1.x, p2.x, p3.x), CubicPoint(t, p0.y, p1.y, p2.y, p3.y)));
}

CSpiralMoveAction::CSpiralMoveAction(const Brisk::BriskVector2& p0_, const Brisk::BriskVector2& p1_, float speed_,
                                     bool inward_)
    : p0(p0_), p1(p1_), inward(inward_), speed(speed_) {
    const float x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    if (inward) {
        // A vertical line has no slope, so the angle is chosen by which point has the larger y.
        if (x0 == x1)
            angle = y0 >= y1 ? 1.5707963f : 4.712389f;
        else
            angle = std::atan((y0 - y1) / (x0 - x1));
    } else {
        if (x0 == x1)
            angle = y1 >= y0 ? 1.5707963f : 4.712389f;
        else
            angle = std::atan((y1 - y0) / (x1 - x0));
    }
}

void CSpiralMoveAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) return;
    // Held to the saved range: a fast spiral turns for as long as it runs.
    angle = Brisk::saved::HoldAngle(angle + elapsed * speed * 0.001f);
    const float t = Progress();
    const float c = std::cos(angle), n = std::sin(angle);
    if (inward) {
        const Brisk::BriskVector2 d = p1 - p0;
        // The distance factor falls from 1 to 0, so the node starts at P1's distance from P0 and
        // ends on P0.
        const float u = 1.0f - t;
        node.SetPosition(Brisk::BriskVector2(p0.x + u * (c * d.x - n * d.y), p0.y + u * (c * d.y + n * d.x)));
    } else {
        const Brisk::BriskVector2 d = p0 - p1;
        node.SetPosition(Brisk::BriskVector2(p0.x + t * (c * d.x - n * d.y), p0.y + t * (n * d.x + c * d.y)));
    }
}

}  // namespace graphics
}  // namespace wv
