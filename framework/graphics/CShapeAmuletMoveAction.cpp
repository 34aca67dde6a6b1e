/*
 * Moves a node along a cubic curve on each update it acts on, with the last point's y read again
 * each time from the top of the amulet bar's filled part, so the end follows the bar as it fills.
 */
#include "framework/graphics/CShapeAmuletMoveAction.h"

#include "framework/graphics/CGameServices.h"
#include "framework/graphics/CMoveAction.h"
#include "framework/graphics/CParticleNode.h"

namespace wv {
namespace graphics {

void CShapeAmuletMoveAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) return;
    CGameServices* services = GetGameServices();
    float barTop = 0.0f;
    // Without services or a bar top the node stays where it was for this update.
    if (!services || !services->GetAmuletBarTop(barTop)) return;
    const float t = Progress();
    node.SetPosition(
        Brisk::BriskVector2(CubicPoint(t, p0.x, p1.x, p2.x, p3.x), CubicPoint(t, p0.y, p1.y, p2.y, barTop)));
}

}  // namespace graphics
}  // namespace wv
