#pragma once
// The game's answers to what the particle system asks of it: the tinted
// pictures of the playing pieces, their hole pictures and where the current
// amulet place's bar is filled to. The application registers them at start-up
// and takes them back when it goes.
#include <string>

#include "framework/graphics/CGameServices.h"

namespace k7 {

class CGameServices : public wv::graphics::CGameServices {
public:
    bool GetShapeImage(int shapeId, const Brisk::Color& color, wv::gui::CImage& image) override;
    std::string GetShapeHoleImage(int shapeId) override;
    bool GetAmuletBarTop(float& y) override;
};

}  // namespace k7
