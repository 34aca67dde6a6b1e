#pragma once
// A test application on the SDL backend with SDL's dummy drivers: its real
// windows, window procedure, widget manager and display, a widget that notes
// the input reaching it, and the SDL event builders with which a test pushes
// events into SDL's queue for the application's own main loop to handle.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Widget.h"
#include "engine/app/WidgetManager.h"
#include "engine/app/tests/AppTestSupport.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/testing/SdlEvents.h"

namespace apptest {

using namespace sdlevents;

// An 800 x 600 windowed application on the SDL backend.
class SdlTestApp : public Brisk::BriskAppBase {
public:
    SdlTestApp(TestWorld& world, platform::Backend& backend)
        : BriskAppBase(std::make_unique<TestFactory>(world, backend)), world(world) {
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

// Starts the application on SDL's dummy drivers and drives it.
class SdlAppHarness {
public:
    SdlAppHarness() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Starts the application and empties SDL's queue, so that only the
    // test's own events follow. Check HasFatalFailure() afterwards.
    void Start() {
        app = std::make_unique<SdlTestApp>(world, backend);
        app->StartUp();
        ASSERT_TRUE(app->mInitialized) << backend.Problem();
        ASSERT_TRUE(backend.Window().HasMainWindow());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    Brisk::WidgetManager& Manager() { return *app->GetWidgetManager(); }
    uint32_t MainId() { return SDL_GetWindowID(backend.Window().Handle()); }

    // A few loop passes: enough to pump the window's messages and handle
    // every queued one, whatever pass the loop was at.
    void RunPasses() {
        for (int i = 0; i < 16 && !app->IsShuttingDown(); ++i) {
            bool updated = false;
            app->RunLoopPass(updated);
        }
    }

    TestWorld world;
    platform::SdlBackend backend{world.clock};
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

}  // namespace apptest
