#pragma once
// What the particle system needs of the game: pictures of playing pieces, the
// name of a shape's mask-move picture and the current amulet place. The game
// registers its implementation at start-up; the framework never includes the
// game. Without a registered implementation shape nodes show nothing and the
// game-bound moves do nothing.
#include <string>

#include "engine/base/Color.h"

namespace wv {
namespace gui {
class CImage;
}

namespace graphics {

class CGameServices {
public:
    virtual ~CGameServices();

    // The composed picture of the playing piece `shapeId` in `color`: a copy
    // of the piece's image reference. False when the game has no picture for it.
    virtual bool GetShapeImage(int shapeId, const Brisk::Color& color, gui::CImage& image) = 0;
    // The resource id of the picture whose opaque pixels the mask move places
    // nodes on (the shape's hole picture, from the shape definitions, which
    // are made on first use); empty when the shape has none.
    virtual std::string GetShapeHoleImage(int shapeId) = 0;
    // The y, in the coordinates of the root of the widget tree, of the top of
    // the filled part of the current amulet place's bar (the most recently
    // made place that still exists), where the next shape flies to. False
    // when there is no such place.
    virtual bool GetAmuletBarTop(float& y) = 0;
};

// The registered services (not owned; null to unregister).
void SetGameServices(CGameServices* services);
CGameServices* GetGameServices();

}  // namespace graphics
}  // namespace wv
