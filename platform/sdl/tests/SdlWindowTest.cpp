// The window on SDL's dummy video driver: framed and full-screen windows,
// their messages from synthetic SDL events, the window timer and the pointer
// shapes.
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/testing/SdlEvents.h"
#include "platform/testing/FakeClock.h"

namespace {

namespace msg = platform::msg;
using namespace sdlevents;

struct DummyVideo : ::testing::Test {
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
};

std::vector<platform::WindowMessage> Drain(platform::SdlWindow& window) {
    std::vector<platform::WindowMessage> out;
    platform::WindowMessage m;
    while (window.NextMessage(m)) out.push_back(m);
    return out;
}

TEST_F(DummyVideo, FramedAndFullScreenWindowsAndTheirMessages) {
    platform::FakeClock clock(5000);
    platform::SdlWindow window(clock);
    ASSERT_TRUE(window.Open()) << window.LastError();
    Drain(window);  // whatever the driver reports at start

    ASSERT_TRUE(window.CreateMainWindow("Zelq", true, 800, 600, 40, 50));
    EXPECT_FALSE(window.IsFullScreen());
    Drain(window);
    const uint32_t id = SDL_GetWindowID(window.Handle());
    Push(Motion(id, 10, 20));
    Push(Close(id + 100));  // another window's event
    auto out = Drain(window);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, msg::kMouseMove);
    EXPECT_EQ(out[0].param2, platform::PackWords(10, 20));

    // The window timer comes when nothing else waits, once per interval.
    window.StartTimer(100, 10);
    EXPECT_TRUE(Drain(window).empty());
    clock.Advance(10);
    out = Drain(window);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, msg::kTimer);
    EXPECT_EQ(out[0].param1, 100u);

    // Full screen: the desktop-sized window shows the picture scaled; positions map back.
    ASSERT_TRUE(window.CreateMainWindow("Zelq", false, 800, 600, 0, 0));
    EXPECT_TRUE(window.IsFullScreen());
    Drain(window);
    int dw = 0, dh = 0;
    window.DesktopSize(dw, dh);
    const platform::PictureView& view = window.View();
    EXPECT_TRUE(view.scaled);
    int px, py, pw, ph;
    view.DestinationRect(px, py, pw, ph);
    EXPECT_LE(pw, view.windowWidth);
    EXPECT_LE(ph, view.windowHeight);
    EXPECT_TRUE(pw == view.windowWidth || ph == view.windowHeight);
    const uint32_t fullId = SDL_GetWindowID(window.Handle());
    Push(Motion(fullId, px + pw / 2, py + ph / 2));
    out = Drain(window);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(platform::LowWord(out[0].param2), 400);
    EXPECT_EQ(platform::HighWord(out[0].param2), 300);

    // Every pointer shape can be asked for, whether or not the driver draws pointers.
    for (auto shape : {platform::CursorShape::Hand, platform::CursorShape::Drag, platform::CursorShape::TextBeam,
                       platform::CursorShape::NotAllowed, platform::CursorShape::Hidden, platform::CursorShape::Arrow})
        window.SetCursor(shape);

    window.DestroyWindows();
    EXPECT_FALSE(window.HasMainWindow());
}

}  // namespace
