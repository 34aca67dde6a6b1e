/*
 * Answers the particle system's queries by looking up tinted shape pictures and hole images, and
 * by reading the current amulet place's position.
 */
#include "game/app/GameServices.h"

#include <memory>

#include "engine/graphics/Image.h"
#include "framework/gui/CImage.h"
#include "game/board/CShape.h"
#include "game/board/CShapeLoader.h"
#include "game/progress/CAmuletPlace.h"

namespace k7 {

bool CGameServices::GetShapeImage(int shapeId, const Brisk::Color& color, wv::gui::CImage& image) {
    // The shape image cache keeps the picture alive.
    std::shared_ptr<Brisk::Image> picture = k7::GetShapeImage(shapeId, color);
    if (!picture) return false;
    image = wv::gui::CImage(picture.get());
    return true;
}

std::string CGameServices::GetShapeHoleImage(int shapeId) { return ShapeLoader_GetHoleImage(shapeId); }

bool CGameServices::GetAmuletBarTop(float& y) {
    const CAmuletPlace* place = CAmuletPlace::GetCurrentPlace();
    if (!place) return false;
    // The place's absolute y plus the bar's offset within it: a place at y 100 with its bar at y
    // 40 gives 140; without a place, y stays unchanged.
    y = place->GetAbsPos().y + place->GetAmuletBarRect().y;
    return true;
}

}  // namespace k7
