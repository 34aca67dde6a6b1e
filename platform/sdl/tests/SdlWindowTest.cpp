// The window on SDL's dummy video driver: synthetic SDL events go through the
// translation, the window procedure and the deferred queue into the engine's
// widget manager and a test widget.
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/SystemWindows.h"
#include "engine/app/WidgetManager.h"
#include "engine/app/WindowProc.h"
#include "engine/app/tests/SdlAppTestSupport.h"
#include "engine/app/tests/WindowProcFakes.h"
#include "platform/testing/FakeClock.h"

namespace {

namespace msg = platform::msg;
// The recording widget and the SDL event builders.
using namespace apptest;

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

TEST_F(DummyVideo, SyntheticEventsReachAWidgetThroughTheDeferredQueue) {
    wptest::CallLog log;
    wptest::FakeHost host(log);
    platform::FakeClock clock(1000);
    platform::SdlWindow sdl(clock);
    ASSERT_TRUE(sdl.Open()) << sdl.LastError();
    Brisk::WidgetManager manager(nullptr);
    Brisk::InputReceiverFor<Brisk::WidgetManager> input(manager);
    Brisk::WindowProc proc(host, input, sdl);
    Brisk::SystemWindows windows(sdl, &proc);
    RecordingWidget widget;
    widget.Reposition(100, 100, 200, 100);
    manager.AppendChild(&widget);

    windows.CreateInvisibleWindow("Zelq  1.02");
    ASSERT_TRUE(windows.CreateMainWindow(true, 800, 600, -1, -1));
    while (windows.DispatchOne()) {
    }
    host.queue.clear();
    const uint32_t id = SDL_GetWindowID(sdl.Handle());

    Push(Motion(id, 150, 120));
    Push(Button(id, true, 150, 120, SDL_BUTTON_LEFT));
    Push(Button(id, false, 150, 120, SDL_BUTTON_LEFT));
    Push(Button(id, true, 150, 120, SDL_BUTTON_LEFT));  // at once: a double click
    Push(Button(id, false, 150, 120, SDL_BUTTON_LEFT));
    Push(Button(id, true, 160, 130, SDL_BUTTON_RIGHT));
    Push(Button(id, false, 160, 130, SDL_BUTTON_RIGHT));
    Push(Key(id, true, SDLK_a, SDL_SCANCODE_A));
    Push(Text(id, "\xC3\xA9"));  // e acute
    Push(Key(id, false, SDLK_a, SDL_SCANCODE_A));
    Push(Wheel(id, -1));
    Push(Close(id));
    Push(Key(id, true, SDLK_b, SDL_SCANCODE_B));  // after the close: never handled

    // The main loop's passes: pump the window, then handle one deferred message.
    int passes = 0;
    while (!host.shuttingDown && passes < 100) {
        while (windows.DispatchOne()) {
        }
        proc.HandleQueuedMessage(true);
        ++passes;
        EXPECT_TRUE(widget.seen.size() <= size_t(passes)) << "more than one message handled in a pass";
    }
    EXPECT_TRUE(host.shuttingDown);
    EXPECT_TRUE(log.Has("CloseRequested"));
    EXPECT_EQ(widget.seen, (std::vector<std::string>{"press 50,20 1", "release 1", "press 50,20 2", "release 1",
                                                      "press 60,30 -1", "release -1", "key 65", "char 233",
                                                      "key up 65", "wheel -1"}));
    manager.DetachChild(&widget);
    windows.DestroyWindows();
}

TEST_F(DummyVideo, EndOfTheSessionShutsDown) {
    wptest::CallLog log;
    wptest::FakeHost host(log);
    wptest::FakeInput input(log);
    platform::FakeClock clock;
    platform::SdlWindow sdl(clock);
    ASSERT_TRUE(sdl.Open()) << sdl.LastError();
    Brisk::WindowProc proc(host, input, sdl);
    Brisk::SystemWindows windows(sdl, &proc);
    ASSERT_TRUE(windows.CreateMainWindow(true, 640, 480, -1, -1));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    while (windows.DispatchOne()) {
    }
    EXPECT_TRUE(log.Has("Shutdown"));
}

}  // namespace
