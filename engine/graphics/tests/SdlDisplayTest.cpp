// The display presented through SDL on the dummy video driver: a known frame
// (shapes, a picture and text) is drawn by the engine, presented, read back
// from the renderer and compared with what was composed. The picture shown is
// kept as "display-screenshot.png" beside the test, for a person to look at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/SysFont.h"
#include "platform/sdl/SdlBackend.h"

namespace {

using namespace Brisk;

class SdlDisplayHost : public DisplayHost {
public:
    int WantedWidth() const override { return 160; }
    int WantedHeight() const override { return 120; }
    int WantedBitsPerPixel() const override { return 16; }
};

// The frame: a background, rectangles (one translucent, one additive), a
// line, a picture with transparency and a line of text.
void DrawKnownFrame(DDImage* screen) {
    Graphics g(screen);
    g.SetColor(Color(20, 40, 90, 255));
    g.FillRect(0, 0, 160, 120);
    g.SetColor(Color(230, 60, 30, 255));
    g.FillRect(10, 10, 50, 30);
    g.SetColor(Color(40, 200, 80, 128));
    g.FillRect(40, 25, 50, 40);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.SetColor(Color(100, 100, 100, 255));
    g.FillRect(100, 10, 40, 40);
    g.SetDrawMode(DRAWMODE_NORMAL);
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawLine(5, 110, 150, 70);
    std::vector<uint32_t> ball(24 * 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const int dx = x - 12, dy = y - 12;
            ball[size_t(y * 24 + x)] = dx * dx + dy * dy < 110 ? 0xFF000000u | uint32_t(200 + x) << 16 | uint32_t(8 * y) << 8 | 0x30 : 0;
        }
    DDImage picture(screen->Display());
    picture.SetBits(ball.data(), 24, 24);
    g.DrawImage(&picture, 120, 80);
    SysFont font(nullptr, "DejaVu Sans", 12);
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 0, 255));
    g.DrawString("Zelq", 12, 100);
}

// The composed frame as 0xAARRGGBB, widened from the surface's layout.
std::vector<uint32_t> Composed(const platform::Surface& s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const uint32_t v = s.PixelAt(x, y);
            if (s.Format().bits == 32) {
                out.push_back(0xFF000000u | (v & 0xFFFFFF));
            } else {
                uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
                r = (r << 3) | (r >> 2);
                g = (g << 2) | (g >> 4);
                b = (b << 3) | (b >> 2);
                out.push_back(0xFF000000u | r << 16 | g << 8 | b);
            }
        }
    return out;
}

// The SDL backend's window and display under the engine's display.
struct SdlDisplay : ::testing::Test {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(backend.Open()) << backend.Problem();
        backend.Presenter().SetCapture(true);
    }
    platform::SdlBackend backend;
    platform::SdlWindow& window = backend.Window();
    platform::SdlPresenter& presenter = backend.Presenter();
    SdlDisplayHost host;
    DDInterface display{&backend.GetDisplay(), &host, &backend.GetRenderDevice()};
};

TEST_F(SdlDisplay, PresentedPixelsAreTheComposedFrame) {
    ASSERT_TRUE(window.CreateMainWindow("test", true, 160, 120, 0, 0)) << window.LastError();
    ASSERT_EQ(display.Init(true), RESULT_OK) << display.GetLastError();
    ASSERT_EQ(display.mRGBBits, 32);
    DrawKnownFrame(display.GetScreenImage());
    ASSERT_TRUE(display.Redraw()) << display.GetLastError();

    int w = 0, h = 0;
    const std::vector<uint32_t>& shown = presenter.Captured(w, h);
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 120);
    const std::vector<uint32_t> expected = Composed(*display.DrawSurface());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(shown[i] | 0xFF000000u, expected[i]) << "pixel " << i % 160 << "," << i / 160;
    // The frame holds what was drawn: the red rectangle, the text's yellow.
    EXPECT_EQ(expected[20 * 160 + 20], 0xFFE53B1Du);  // (230, 60, 30) as 32-bit fills write it
    int yellow = 0;
    for (int y = 85; y < 105; ++y)
        for (int x = 10; x < 60; ++x) yellow += (expected[size_t(y * 160 + x)] & 0xFFFFFF) == 0xFFFF00;
    EXPECT_GT(yellow, 10);

    ImageLib::Image picture;
    ASSERT_TRUE(picture.Allocate(w, h));
    std::copy(shown.begin(), shown.end(), picture.GetBits());
    for (int i = 0; i < w * h; ++i) picture.GetBits()[i] |= 0xFF000000u;
    EXPECT_TRUE(ImageLib::WritePngFile("display-screenshot.png", &picture));
}

TEST_F(SdlDisplay, FullScreenScalesThe16BitFrameIntoTheDesktop) {
    ASSERT_TRUE(window.CreateMainWindow("test", false, 160, 120, 0, 0)) << window.LastError();
    ASSERT_EQ(display.Init(false), RESULT_OK) << display.GetLastError();
    ASSERT_EQ(display.mRGBBits, 16);
    Graphics g(display.GetScreenImage());
    g.SetColor(Color(255, 0, 0, 255));
    g.FillRect(0, 0, 80, 120);
    g.SetColor(Color(0, 0, 255, 255));
    g.FillRect(80, 0, 80, 120);
    ASSERT_TRUE(display.Redraw()) << display.GetLastError();
    int w = 0, h = 0;
    const std::vector<uint32_t>& shown = presenter.Captured(w, h);
    ASSERT_GT(w, 160);
    platform::PictureView view = window.View();
    view.pictureWidth = 160;
    view.pictureHeight = 120;
    view.windowWidth = w;
    view.windowHeight = h;
    int dx, dy, dw, dh;
    view.DestinationRect(dx, dy, dw, dh);
    auto at = [&](int x, int y) { return shown[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; };
    EXPECT_EQ(at(dx + dw / 4, dy + dh / 2), 0xFF0000u);
    EXPECT_EQ(at(dx + 3 * dw / 4, dy + dh / 2), 0x0000FFu);
    // Black bars beside the picture.
    if (dx > 0) {
        EXPECT_EQ(at(dx / 2, h / 2), 0u);
    }
    if (dy > 0) {
        EXPECT_EQ(at(w / 2, dy / 2), 0u);
    }
    // The desktop of the dummy driver has no refresh rate: 60 Hz is assumed.
    EXPECT_EQ(display.GetRefreshRate(), 60);
}

}  // namespace
