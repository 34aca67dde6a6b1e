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
#include "engine/app/tests/WindowProcFakes.h"
#include "platform/FakeClock.h"

namespace {

namespace msg = platform::msg;

struct DummyVideo : ::testing::Test {
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
};

void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

SDL_Event Motion(uint32_t window, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Button(uint32_t window, bool down, uint8_t button, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Key(uint32_t window, bool down, SDL_Keycode sym, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    return e;
}

SDL_Event WindowEvent(uint32_t window, uint8_t what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = what;
    return e;
}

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
    Push(WindowEvent(id + 100, SDL_WINDOWEVENT_CLOSE));  // another window's event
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

// A widget that takes focus and notes what reaches it.
struct RecordingWidget : Brisk::Widget {
    std::vector<std::string> seen;
    bool AcceptsFocus() override { return true; }
    void OnPress(int x, int y, int code) override {
        seen.push_back("press " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(code));
        Brisk::Widget::OnPress(x, y, code);
    }
    void OnRelease(int x, int y, int code) override {
        seen.push_back("release " + std::to_string(code));
        Brisk::Widget::OnRelease(x, y, code);
    }
    void OnChar(char c) override { seen.push_back("char " + std::to_string(int(static_cast<unsigned char>(c)))); }
    void OnKeyPressed(int key) override { seen.push_back("key " + std::to_string(key)); }
    void OnKeyReleased(int key) override { seen.push_back("key up " + std::to_string(key)); }
    void OnWheel(int delta) override { seen.push_back("wheel " + std::to_string(delta)); }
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
    widget.Reposition(100, 100, 200, 100);
    manager.AppendChild(&widget);

    windows.CreateInvisibleWindow("Zelq  1.02");
    ASSERT_TRUE(windows.CreateMainWindow(true, 800, 600, -1, -1));
    while (windows.DispatchOne()) {
    }
    host.queue.clear();
    const uint32_t id = SDL_GetWindowID(sdl.Handle());

    Push(Motion(id, 150, 120));
    Push(Button(id, true, SDL_BUTTON_LEFT, 150, 120));
    Push(Button(id, false, SDL_BUTTON_LEFT, 150, 120));
    Push(Button(id, true, SDL_BUTTON_LEFT, 150, 120));  // at once: a double click
    Push(Button(id, false, SDL_BUTTON_LEFT, 150, 120));
    Push(Button(id, true, SDL_BUTTON_RIGHT, 160, 130));
    Push(Button(id, false, SDL_BUTTON_RIGHT, 160, 130));
    Push(Key(id, true, SDLK_a, SDL_SCANCODE_A));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    SDL_strlcpy(text.text.text, "\xC3\xA9", sizeof text.text.text);  // e acute
    Push(text);
    Push(Key(id, false, SDLK_a, SDL_SCANCODE_A));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    wheel.wheel.y = -1;
    Push(wheel);
    Push(WindowEvent(id, SDL_WINDOWEVENT_CLOSE));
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
