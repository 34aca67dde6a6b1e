// One scene drawn by the software display and by the 3D path on SDL's
// software renderer: the two pictures agree within the self-test's tolerance
// (sum of squared channel differences at most 768 per pixel).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SysFont.h"
#include "engine/graphics/tests/ColourTolerance.h"
#include "platform/SurfaceDisplay.h"
#include "platform/sdl/SdlRenderDevice.h"

namespace {

using namespace Brisk;

class Host : public DisplayHost {
public:
    int WantedWidth() const override { return 160; }
    int WantedHeight() const override { return 120; }
    int WantedBitsPerPixel() const override { return 32; }
};

std::unique_ptr<MemoryImage> Sprite(int w, int h, bool alpha) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = alpha ? uint32_t(255 * x / (w - 1)) : 255;
            px[size_t(y * w + x)] = a << 24 | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | 0x60;
        }
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->SetBits(px.data(), w, h);
    return image;
}

// Background, an opaque sprite, an alpha sprite, the same tinted and
// additive, a translucent rectangle, a sprite reaching past the edge, and a
// line of system text.
void DrawScene(DDImage* screen, MemoryImage* opaque, MemoryImage* soft) {
    screen->FillRect(Rect(0, 0, 160, 120), Color(20, 40, 90, 255), DRAWMODE_NORMAL);
    screen->Blit(opaque, 8, 8, Rect(0, 0, 32, 24), Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    screen->Blit(soft, 50, 8, Rect(0, 0, 40, 40), Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    screen->Blit(soft, 95, 8, Rect(0, 0, 40, 40), Color(255, 128, 128, 160), DRAWMODE_NORMAL);
    screen->Blit(soft, 50, 60, Rect(0, 0, 40, 40), Color(255, 255, 255, 255), DRAWMODE_ADDITIVE);
    screen->FillRect(Rect(20, 70, 60, 30), Color(240, 200, 40, 128), DRAWMODE_NORMAL);
    screen->Blit(opaque, 140, 100, Rect(0, 0, 32, 24), Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    SysFont font(nullptr, "DejaVu Sans", 12);
    Graphics g(screen);
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 0, 255));
    g.DrawString("Zelq", 96, 112);
}

std::vector<uint32_t> Frame(platform::RenderDevice* device) {
    platform::SurfaceDisplay layer;
    Host host;
    DDInterface display(&layer, &host, device);
    display.Set3D(device != nullptr);
    EXPECT_EQ(display.Init(true), RESULT_OK) << display.GetLastError();
    EXPECT_EQ(display.Is3DActive(), device != nullptr);
    auto opaque = Sprite(32, 24, false);
    auto soft = Sprite(40, 40, true);
    DrawScene(display.GetScreenImage(), opaque.get(), soft.get());
    EXPECT_TRUE(display.Redraw()) << display.GetLastError();
    std::vector<uint32_t> out(160 * 120);
    platform::SurfaceLock lock;
    EXPECT_TRUE(platform::Succeeded(display.DrawSurface()->Lock(lock)));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            out[size_t(y * 160 + x)] = reinterpret_cast<const uint32_t*>(lock.pixels + size_t(y) * size_t(lock.pitch))[x];
    display.DrawSurface()->Unlock();
    return out;
}

TEST(D3DSceneTest, SoftwareAnd3DAgree) {
    auto device = platform::SdlRenderDevice::Software();
    const std::vector<uint32_t> software = Frame(nullptr);
    const std::vector<uint32_t> accelerated = Frame(device.get());
    int worst = 0;
    EXPECT_EQ(PixelsBeyondTolerance(software, accelerated, worst), 0) << "worst " << worst;
    // The scene is not blank: the sprites are there in both, and the text.
    EXPECT_NE(software[10 * 160 + 10], software[0]);
    EXPECT_GT(std::count(accelerated.begin() + 100 * 160, accelerated.end(), 0xFFFFFF00u), 10);
}

}  // namespace
