// The window procedure and the system windows on SDL's dummy video driver,
// with a recording application: synthetic SDL events go through the
// translation, the window procedure and the deferred queue into the engine's
// widget manager and a test widget.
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
#include "platform/sdl/SdlWindow.h"
#include "platform/testing/FakeClock.h"

namespace {

using apptest::RecordingWidget;
using namespace sdlevents;

// Before each test, this fixture points SDL at its dummy video driver, so a window can open
// without a display; the last argument overwrites any value already set.
struct DummyVideo : ::testing::Test {
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
};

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
    // The widget's origin is 100,100, so the click at 150,120 reaches it as 50,20 and the right
    // click at 160,130 as 60,30.
    widget.Reposition(100, 100, 200, 100);
    manager.AppendChild(&widget);

    windows.CreateInvisibleWindow("Zelq  1.02");
    ASSERT_TRUE(windows.CreateMainWindow(true, 800, 600, -1, -1));
    // Drain the events made while the windows were created, then clear the host's queue, so only
    // the events pushed below are counted.
    while (windows.DispatchOne()) {
    }
    host.queue.clear();
    // The synthetic events carry this id so that they are addressed to the main window.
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
    // The pass cap ends the loop if shutdown never comes.
    while (!host.shuttingDown && passes < 100) {
        while (windows.DispatchOne()) {
        }
        proc.HandleQueuedMessage(true);
        ++passes;
        // Each pass handles one deferred message, so after n passes the widget has seen at most n
        // messages.
        EXPECT_TRUE(widget.seen.size() <= size_t(passes)) << "more than one message handled in a pass";
    }
    EXPECT_TRUE(host.shuttingDown);
    EXPECT_TRUE(log.Has("CloseRequested"));
    // The second press reports 2 for the double click and the right button reports -1. The two
    // bytes of the text decode to code point 233. The key pushed after the close never appears
    // because the loop stops at shutdown.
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
    // The zero-initialised event needs only its type. Draining the dispatch should pass the
    // session's end to the host as Shutdown.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    while (windows.DispatchOne()) {
    }
    EXPECT_TRUE(log.Has("Shutdown"));
}

}  // namespace
