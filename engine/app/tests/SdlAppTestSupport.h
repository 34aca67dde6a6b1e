#pragma once
// A test application on SDL's dummy video driver with its real windows,
// window procedure and widget manager, a widget that notes the input reaching
// it, and builders of the SDL events that a test pushes into SDL's queue for
// the application's own main loop (or a bare window) to handle.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/SdlWindowsFactory.h"
#include "engine/app/Widget.h"
#include "engine/app/WidgetManager.h"
#include "engine/app/tests/AppTestSupport.h"

namespace apptest {

// The real widget manager behind the application's port; cursor requests go
// back to the application.
class ManagerPort : public Brisk::WidgetManagerPort, public Brisk::WidgetManagerHost {
public:
    explicit ManagerPort(Brisk::BriskAppBase& app) : app(app), manager(this) {}
    Brisk::BriskAppBase& app;
    Brisk::WidgetManager manager;

    void SetCursorKind(int kind) override { app.SetCursorKind(kind); }
    bool Is3DMode() const override { return false; }

    void SetScreenSize(int w, int h) override { manager.SetScreenSize(w, h); }
    bool TickAll() override { return manager.TickAll(); }
    void TickAllFraction(float t) override { manager.TickAllFraction(t); }
    bool PaintScreen() override { return manager.PaintScreen(); }
    void AttachScreenImage(bool) override {}
    void InvalidateAll() override { manager.InvalidateAll(); }
    void OnAppFocusGained() override { manager.OnAppFocusGained(); }
    void OnAppFocusLost() override { manager.OnAppFocusLost(); }
    void ReleasePressedButtons() override { manager.ReleasePressedButtons(); }
    void ClearKeyTable() override { manager.ClearKeyTable(); }
    void AppendChild(Brisk::DialogPort*) override {}
    void DetachChild(Brisk::DialogPort*) override {}
    void PushModal(Brisk::DialogPort*) override {}
    void PopModal() override {}
};

// A display that notes the software cursor image it is given.
struct CursorDisplay : FakeDisplay {
    using FakeDisplay::FakeDisplay;
    Brisk::LiveImage* cursorImage = nullptr;
    bool SetSoftwareCursorImage(Brisk::LiveImage* image) override {
        const bool changed = image != cursorImage;
        cursorImage = image;
        return changed;
    }
};

// Makes the real widget manager and the SDL windows over it; everything else
// is the usual fakes.
class SdlWindowsTestFactory : public TestFactory {
public:
    explicit SdlWindowsTestFactory(TestWorld& world) : TestFactory(world), world(world) {}
    TestWorld& world;
    ManagerPort* port = nullptr;
    Brisk::SdlWindows* windows = nullptr;
    CursorDisplay* display = nullptr;

    std::unique_ptr<Brisk::WidgetManagerPort> MakeWidgetManager(Brisk::BriskAppBase& app) override {
        auto p = std::make_unique<ManagerPort>(app);
        port = p.get();
        return p;
    }
    std::unique_ptr<Brisk::WindowPort> MakeWindows(Brisk::BriskAppBase& app) override {
        std::string error;
        auto w = Brisk::MakeSdlWindows(app, port->manager, &error);
        if (!w) {
            ADD_FAILURE() << error;
            return TestFactory::MakeWindows(app);
        }
        windows = w.get();
        return w;
    }
    std::unique_ptr<Brisk::DisplayPort> MakeDisplay(Brisk::BriskAppBase&) override {
        auto p = std::make_unique<CursorDisplay>(world.log, world.clock);
        display = p.get();
        world.display = p.get();
        return p;
    }
};

// An 800 x 600 windowed application over the SDL windows.
class SdlTestApp : public Brisk::BriskAppBase {
public:
    SdlTestApp(TestWorld& world, std::unique_ptr<SdlWindowsTestFactory> factory)
        : BriskAppBase(std::move(factory)), world(world) {
        mWidth = 800;
        mHeight = 600;
        mIsWindowed = true;
    }
    TestWorld& world;
    int updates = 0;

    // A loop that never sees its close still ends, and the test fails on it.
    void TickUpdate() override {
        BriskAppBase::TickUpdate();
        if (++updates > 5000) {
            ADD_FAILURE() << "the close request never ended the loop";
            Shutdown();
        }
    }
    void PostMainLoop() override { world.log.Add("PostMainLoop"); }
};

// Starts the application on SDL's dummy driver and drives it.
class SdlAppHarness {
public:
    // Starts the application and empties SDL's queue, so that only the
    // test's own events follow. Check HasFatalFailure() afterwards.
    void Start() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto made = std::make_unique<SdlWindowsTestFactory>(world);
        factory = made.get();
        app = std::make_unique<SdlTestApp>(world, std::move(made));
        ASSERT_NE(factory->windows, nullptr);
        ASSERT_EQ(app->GetWindowProcedure(), &factory->windows->Procedure());
        app->StartUp();
        ASSERT_FALSE(app->IsShuttingDown());
        ASSERT_TRUE(factory->windows->System().HasMainWindow());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    Brisk::WidgetManager& Manager() { return factory->port->manager; }
    uint32_t MainId() { return SDL_GetWindowID(factory->windows->System().Handle()); }

    // A few loop passes: enough to pump the window's messages and handle
    // every queued one, whatever pass the loop was at.
    void RunPasses() {
        for (int i = 0; i < 16 && !app->IsShuttingDown(); ++i) {
            bool updated = false;
            app->RunLoopPass(updated);
        }
    }

    TestWorld world;
    SdlWindowsTestFactory* factory = nullptr;
    std::unique_ptr<SdlTestApp> app;
};

// A widget that takes the focus and notes what reaches it.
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

// ---- SDL events as the platform layer receives them

inline void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

inline SDL_Event Motion(uint32_t window, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// `button` is SDL's number (SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, ...).
inline SDL_Event Button(uint32_t window, bool down, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event Key(uint32_t window, bool down, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.key.keysym.mod = mod;
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    return e;
}

inline SDL_Event Text(uint32_t window, const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

inline SDL_Event Wheel(uint32_t window, int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

inline SDL_Event Close(uint32_t window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    return e;
}

}  // namespace apptest
