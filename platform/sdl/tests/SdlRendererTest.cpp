// The main window's one renderer on SDL's dummy video driver, what counts as
// a renderer on the graphics card, and where the presenter shows the
// software frames: through a renderer only where it draws on the card, else
// through the window's surface, which a window cannot hold beside a renderer.
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/Surface.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SdlWindow.h"

namespace {

using platform::RendererFacts;
using platform::SdlRenderer;
using platform::WindowSystemFacts;

TEST(SdlRenderer, OnlyARendererThatDrawsOnTheCardCounts) {
    EXPECT_TRUE(SdlRenderer::NamesSoftwareRasterizer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(SdlRenderer::NamesSoftwareRasterizer("softpipe"));
    EXPECT_TRUE(SdlRenderer::NamesSoftwareRasterizer("Mesa X11 Software Rasterizer"));
    EXPECT_FALSE(SdlRenderer::NamesSoftwareRasterizer(""));
    const struct {
        RendererFacts facts;
        bool onCard;
    } rows[] = {
        {{true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0"}, true},
        {{true, "NVIDIA GeForce GTX 1060/PCIe/SSE2", "/usr/lib/x86_64-linux-gnu/libGLX_nvidia.so.0"}, true},
        {{true, "AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)", ""}, true},  // LLVM alone is no sign
        {{true, "", ""}, true},  // an accelerated renderer that is not OpenGL
        {{true, "llvmpipe (LLVM 15.0.6, 256 bits)", "/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0"}, false},
        {{true, "Gallium 0.4 on something", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}, false},
        {{false, "", ""}, false},  // SDL's software renderer
    };
    for (const auto& r : rows)
        EXPECT_EQ(SdlRenderer::OnGraphicsCard(r.facts), r.onCard) << r.facts.glRenderer << " " << r.facts.glDriver;
}

// Before any renderer is made: an X server without OpenGL or without direct
// rendering (Xvfb, a remote one) has only OpenGL on the processor; other
// systems are asked by making the renderer.
TEST(SdlRenderer, AnXServerWithoutDirectRenderingHasNoCard) {
    const struct {
        WindowSystemFacts facts;
        bool possible;
    } rows[] = {
        {{"x11", true, true, false}, true},
        {{"x11", true, false, false}, false},
        {{"x11", false, true, false}, false},
        {{"x11", true, true, true}, false},  // LIBGL_ALWAYS_SOFTWARE
        {{"wayland", false, false, false}, true},
        {{"KMSDRM", false, false, false}, true},
        {{"dummy", true, true, false}, false},
        {{"offscreen", true, true, false}, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SdlRenderer::GraphicsCardPossible(r.facts), r.possible)
            << r.facts.videoDriver << " glx " << r.facts.glx << " dri " << r.facts.directRendering;
}

TEST(SdlRenderer, TheWindowKeepsOneRendererAcrossUsesAndMakesANewOneForANewWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::SdlWindow window;
    ASSERT_TRUE(window.Open()) << window.LastError();
    EXPECT_EQ(window.Renderer(), nullptr);  // no window yet

    ASSERT_TRUE(window.CreateMainWindow("test", true, 64, 48, 0, 0));
    SDL_Renderer* first = window.Renderer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window.Renderer(), first);
    EXPECT_EQ(SDL_GetRenderer(window.Handle()), first);

    const uint32_t generation = window.RendererGeneration();
    ASSERT_TRUE(window.CreateMainWindow("test", false, 64, 48, 0, 0));
    EXPECT_NE(window.RendererGeneration(), generation);
    EXPECT_NE(window.Renderer(), nullptr);
    EXPECT_EQ(SDL_GetRenderer(window.Handle()), window.Renderer());

    window.DestroyWindows();
    EXPECT_EQ(window.Renderer(), nullptr);
}

// The dummy driver's renderer is SDL's software one: the presenter lets it
// go and shows the frames through the window's surface, on every window the
// mode switches make, without making a renderer again.
TEST(SdlRenderer, FramesGoToTheWindowsSurfaceWhereNoRendererIsOnTheCard) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::SdlWindow window;
    ASSERT_TRUE(window.Open()) << window.LastError();
    ASSERT_TRUE(window.CreateMainWindow("test", true, 64, 48, 0, 0));
    EXPECT_FALSE(window.GraphicsCardPossible());
    ASSERT_NE(window.Renderer(), nullptr);  // as the self-test would make it
    const uint32_t generation = window.RendererGeneration();

    platform::SdlPresenter presenter(window);
    presenter.SetCapture(true);
    platform::Surface frame(64, 48, platform::SurfaceFormat::R5G6B5());
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            reinterpret_cast<uint16_t*>(frame.Pixels() + y * frame.Pitch())[x] = x < 32 ? 0xF800 : 0x001F;
    ASSERT_TRUE(presenter.Show(frame));
    EXPECT_EQ(SDL_GetRenderer(window.Handle()), nullptr);
    EXPECT_NE(window.RendererGeneration(), generation);  // users of the old one drop what they made on it
    int w = 0, h = 0;
    const std::vector<uint32_t>& shown = presenter.Captured(w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    EXPECT_EQ(shown[size_t(10) * 64 + 5], 0xFFFF0000u);
    EXPECT_EQ(shown[size_t(40) * 64 + 60], 0xFF0000FFu);

    ASSERT_TRUE(window.CreateMainWindow("test", false, 64, 48, 0, 0));
    ASSERT_TRUE(presenter.Show(frame));
    EXPECT_EQ(SDL_GetRenderer(window.Handle()), nullptr);
}

// The copy into the window's surface: each destination pixel takes the
// source pixel under its centre, 16-bit channels widened by repeating their
// high bits, rows and columns placed where the rectangle says.
TEST(SdlPresenter, CopiesThePictureScaledNearestIntoTheRectangle) {
    // 4 x 2 source pixels, each its own colour; 565, 555 and 32-bit forms of them.
    const uint32_t colours[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x840000, 0x008200, 0x000084};
    const uint16_t r565[8] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8000, 0x0400, 0x0010};
    const uint16_t r555[8] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x4000, 0x0200, 0x0010};
    // 555 has five green bits: 0x0200 is green 16 of 31, widened to 0x84.
    const uint32_t colours555[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x840000, 0x008400, 0x000084};
    platform::Surface s565(4, 2, platform::SurfaceFormat::R5G6B5());
    platform::Surface s555(4, 2, platform::SurfaceFormat::X1R5G5B5());
    platform::Surface s32(4, 2, platform::SurfaceFormat::X8R8G8B8());
    for (int i = 0; i < 8; ++i) {
        reinterpret_cast<uint16_t*>(s565.Pixels() + (i / 4) * s565.Pitch())[i % 4] = r565[i];
        reinterpret_cast<uint16_t*>(s555.Pixels() + (i / 4) * s555.Pitch())[i % 4] = r555[i];
        reinterpret_cast<uint32_t*>(s32.Pixels() + (i / 4) * s32.Pitch())[i % 4] = colours[i];
    }
    const struct {
        const platform::Surface* source;
        const uint32_t* expected;
    } sources[] = {{&s565, colours}, {&s555, colours555}, {&s32, colours}};
    // Destination 12 x 6 words, filled with a marker that must stay outside the rectangle.
    const uint32_t kMarker = 0x123456;
    const struct {
        int dx, dy, dw, dh;
    } rects[] = {{0, 0, 4, 2}, {1, 2, 4, 2}, {0, 0, 8, 4}, {2, 1, 5, 3}, {0, 0, 12, 6}};
    for (const auto& source : sources) {
        for (const auto& r : rects) {
            std::vector<uint32_t> dst(12 * 6, kMarker);
            ASSERT_TRUE(platform::SdlPresenter::CopyScaled(*source.source, reinterpret_cast<uint8_t*>(dst.data()),
                                                           12 * 4, SDL_PIXELFORMAT_RGB888, r.dx, r.dy, r.dw, r.dh));
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 12; ++x) {
                    const bool inside = x >= r.dx && x < r.dx + r.dw && y >= r.dy && y < r.dy + r.dh;
                    uint32_t want = kMarker;
                    if (inside) {
                        const int sx = ((x - r.dx) * 2 + 1) * 4 / (2 * r.dw);
                        const int sy = ((y - r.dy) * 2 + 1) * 2 / (2 * r.dh);
                        want = source.expected[sy * 4 + sx];
                    }
                    ASSERT_EQ(dst[size_t(y) * 12 + size_t(x)] & 0xFFFFFF, want)
                        << source.source->Format().bits << "-bit, rect " << r.dx << "," << r.dy << " " << r.dw << "x"
                        << r.dh << " at " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
