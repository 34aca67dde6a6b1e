#include "framework/graphics/CMaskMoveAction.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/graphics/CGameServices.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/gui/ResourceManagerAccess.h"

namespace wv {
namespace graphics {

namespace {

bool Opaque(uint32_t pixel) { return (pixel >> 24) != 0; }

// A random opaque pixel: random tries as many as the picture has pixels (the
// C library's generator, x before y), then, should all of them have missed, a
// random one of the opaque pixels counted. False when there is none.
bool PickOpaquePixel(const uint32_t* pixels, int width, int height, int& x, int& y) {
    const long long count = (long long)width * height;
    for (long long i = 0; i < count; ++i) {
        x = std::rand() % width;
        y = std::rand() % height;
        if (Opaque(pixels[(long long)y * width + x])) return true;
    }
    long long opaque = 0;
    for (long long i = 0; i < count; ++i) opaque += Opaque(pixels[i]);
    if (opaque == 0) return false;
    long long pick = std::rand() % opaque;
    for (long long i = 0; i < count; ++i) {
        if (Opaque(pixels[i]) && pick-- == 0) {
            x = int(i % width);
            y = int(i / width);
            return true;
        }
    }
    return false;
}

}  // namespace

void CMaskMoveAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) return;
    CGameServices* services = GetGameServices();
    if (!services || !gui::g_ResourceManager) return;
    const std::string name = services->GetShapeHoleImage(shapeId);
    if (name.empty()) return;
    Brisk::MemoryImage* picture = gui::g_ResourceManager->GetImage(name);
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return;
    const uint32_t* pixels = picture->PixelData();
    if (!pixels) return;
    int x = 0, y = 0;
    if (PickOpaquePixel(pixels, picture->GetWidth(), picture->GetHeight(), x, y))
        node.SetPosition(Brisk::BriskVector2(float(x), float(y)));
}

}  // namespace graphics
}  // namespace wv
