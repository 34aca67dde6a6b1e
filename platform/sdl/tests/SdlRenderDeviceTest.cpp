// The render device on SDL: adding with and without the source's alpha, and
// the presenter showing a frame the device drew without reading it back.
#include "platform/sdl/SdlRenderDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SdlWindow.h"

namespace {

using platform::SdlRenderDevice;

// One texel 0x80404040 added onto 0x404040: by its alpha (Add) half of it
// comes on, whole (AddOne, which SDL's software renderer cannot do itself)
// all of it.
TEST(SdlRenderDevice, AddsWithOrWithoutTheSourcesAlpha) {
    const struct {
        platform::BlendMode mode;
        uint32_t expected;
    } rows[] = {{platform::BlendMode::Add, 0x606060}, {platform::BlendMode::AddOne, 0x808080}};
    for (const auto& r : rows) {
        // A strip that is a rectangle goes as a copy, a fan as triangles.
        for (platform::Primitive primitive : {platform::Primitive::TriangleStrip, platform::Primitive::TriangleFan}) {
            auto device = SdlRenderDevice::Software();
            ASSERT_EQ(device->Start(4, 4), 0u);
            platform::TextureId texture = 0;
            ASSERT_EQ(device->CreateTexture(4, 4, platform::TextureFormats::kA8R8G8B8, texture), 0u);
            const std::vector<uint32_t> texels(16, 0x80404040u);
            ASSERT_EQ(device->UploadTexture(texture, texels.data(), 16), 0u);
            ASSERT_EQ(device->BeginFrame(), 0u);
            device->Clear(0xFF404040u);
            device->SetBlend(r.mode);
            device->SetTexture(texture);
            const platform::RenderVertex strip[4] = {{-0.5f, -0.5f, 0xFFFFFFFF, 0, 0},
                                                     {-0.5f, 3.5f, 0xFFFFFFFF, 0, 1},
                                                     {3.5f, -0.5f, 0xFFFFFFFF, 1, 0},
                                                     {3.5f, 3.5f, 0xFFFFFFFF, 1, 1}};
            const platform::RenderVertex fan[4] = {strip[0], strip[1], strip[3], strip[2]};
            const bool isStrip = primitive == platform::Primitive::TriangleStrip;
            ASSERT_EQ(device->Draw(primitive, isStrip ? strip : fan, 4), 0u);
            device->EndFrame();
            std::vector<uint32_t> pixels(16);
            ASSERT_EQ(device->ReadPixels(pixels.data(), 4, 4, 16), 0u);
            for (uint32_t p : pixels) {
                const int d = int(p & 0xFF) - int(r.expected & 0xFF);
                EXPECT_LE(std::abs(d), 1) << std::hex << p << (isStrip ? " strip" : " fan");
            }
        }
    }
}

// The self-test adds the desktop's memory to the card's: the dummy driver's
// X8R8G8B8 desktop has 24 significant bits, but takes 4 bytes a pixel.
TEST(SdlRenderDevice, TheDesktopCountsTheBytesOfItsPixels) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::SdlWindow window;
    ASSERT_TRUE(window.Open()) << window.LastError();
    ASSERT_TRUE(window.CreateMainWindow("test", true, 64, 48, 0, 0));
    SdlRenderDevice device(window);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    ASSERT_EQ(SDL_BYTESPERPIXEL(desktop.format), 4);
    const platform::RenderIdentity id = device.Identity();
    EXPECT_EQ(id.desktopBits, 32);
    EXPECT_EQ(id.desktopWidth, desktop.w);
    window.DestroyWindows();
}

// The presenter shows a texture of the window's renderer where it shows a
// primary, and keeps what it showed when asked (the device presents its
// target this way).
TEST(SdlPresenter, ShowsATextureOfTheRendererLikeAPrimary) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::SdlWindow window;
    ASSERT_TRUE(window.Open()) << window.LastError();
    ASSERT_TRUE(window.CreateMainWindow("test", true, 64, 48, 0, 0));
    SDL_Renderer* renderer = window.Renderer();
    ASSERT_NE(renderer, nullptr);
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 64, 48);
    ASSERT_NE(target, nullptr);
    SDL_SetRenderTarget(renderer, target);
    SDL_SetRenderDrawColor(renderer, 0x20, 0x80, 0xC0, 0x40);  // alpha of its own: shown as it is
    SDL_RenderClear(renderer);
    SDL_SetRenderTarget(renderer, nullptr);

    platform::SdlPresenter presenter(window);
    presenter.SetCapture(true);
    ASSERT_TRUE(presenter.ShowTexture(target, 64, 48));
    int w = 0, h = 0;
    const std::vector<uint32_t>& shown = presenter.Captured(w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    EXPECT_EQ(shown[size_t(10 * 64 + 10)] & 0xFFFFFF, 0x2080C0u);
    // A framed window's renderer is not asked for vsync.
    EXPECT_FALSE(presenter.WaitsForRefresh());
    SDL_DestroyTexture(target);
    window.DestroyWindows();
}

}  // namespace
