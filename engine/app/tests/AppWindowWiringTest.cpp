// The application object on SDL's dummy video driver with its real windows,
// window procedure and widget manager: synthetic SDL events travel through
// the application's own main loop into a widget, and the cursor and the
// screen-saver state come from the window procedure.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/SdlWindowsFactory.h"
#include "engine/app/WidgetManager.h"
#include "engine/app/WindowProc.h"
#include "engine/app/tests/AppTestSupport.h"
#include "engine/app/tests/SdlAppTestSupport.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace {

using apptest::Button;
using apptest::Close;
using apptest::Key;
using apptest::Motion;
using apptest::Push;
using apptest::RecordingWidget;
using apptest::Text;
using apptest::TestWorld;
using apptest::Wheel;

// A cursor picture; only its address matters here.
struct CursorImage : Brisk::LiveImage {
    void DisplayRebuilt() override {}
    void DisplayReleasing() override {}
    void DropTextures() override {}
};

class AppWindowWiring : public ::testing::Test {
protected:
    void Start() {
        harness.Start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        f = harness.factory;
        widget.Reposition(100, 50, 200, 100);
        f->port->manager.AppendChild(&widget);
    }
    uint32_t MainId() { return harness.MainId(); }
    void RunPasses() { harness.RunPasses(); }

    // The widget outlives the application and the widget manager it is in.
    RecordingWidget widget;
    apptest::SdlAppHarness harness;
    TestWorld& world = harness.world;
    std::unique_ptr<apptest::SdlTestApp>& app = harness.app;
    apptest::SdlWindowsTestFactory* f = nullptr;
};

TEST_F(AppWindowWiring, InputTravelsThroughTheMainLoopIntoAWidgetUntilTheCloseEndsIt) {
    Start();
    const uint32_t id = MainId();
    Push(Motion(id, 150, 80));
    Push(Button(id, true, 150, 80));
    Push(Button(id, false, 150, 80));
    Push(Button(id, true, 151, 81));  // quickly at the same place: a double click
    Push(Button(id, false, 151, 81));
    Push(Key(id, true, SDLK_a, SDL_SCANCODE_A));
    Push(Text(id, "\xC3\xA9"));  // é, 0xE9 in the game's code page
    Push(Key(id, false, SDLK_a, SDL_SCANCODE_A));
    Push(Wheel(id, -2));
    Push(Close(id));
    Push(Key(id, true, SDLK_b, SDL_SCANCODE_B));  // behind the close: never handled

    app->RunMainLoop();

    const std::vector<std::string> expected = {"press 50,30 1", "release 1", "press 51,31 2", "release 1",
                                               "key 65",        "char 233",  "key up 65",     "wheel -2"};
    EXPECT_EQ(widget.seen, expected);
    EXPECT_TRUE(app->IsShuttingDown());
    EXPECT_TRUE(world.log.Has("PostMainLoop"));
    EXPECT_FALSE(app->mInMainLoop);
    EXPECT_LT(app->updates, 5000);
}

TEST_F(AppWindowWiring, AltEnterSwitchesToFullScreenFromInsideTheDispatch) {
    Start();
    Push(Key(MainId(), true, SDLK_LALT, SDL_SCANCODE_LALT));
    Push(Key(MainId(), true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
    RunPasses();
    EXPECT_FALSE(app->mIsWindowed);
    EXPECT_FALSE(app->mWindowedNow);
    EXPECT_TRUE(f->windows->System().IsFullScreen());
    EXPECT_EQ(world.log.Count("Display.Init fullscreen"), 1);
    // Alt+Enter's own message was taken back: the widgets never saw Enter.
    EXPECT_FALSE(f->port->manager.IsKeyDown(13));

    // The new window's close still ends the program.
    Push(Close(MainId()));
    RunPasses();
    EXPECT_TRUE(app->IsShuttingDown());
}

TEST_F(AppWindowWiring, CursorKindsAndImagesGoThroughTheWindowProcedure) {
    Start();
    CursorImage hand;
    app->SetCustomCursorImage(1, &hand);
    app->EnableCustomCursors(true);
    widget.SetHoverCursor(true);

    // Hovering the widget asks for the hand; with the pointer inside, its
    // custom image becomes the display's software cursor.
    Push(Motion(MainId(), 150, 80));
    RunPasses();
    EXPECT_EQ(app->mCursorKind, 1);
    EXPECT_EQ(f->display->cursorImage, &hand);
    EXPECT_FALSE(f->windows->Procedure().SystemCursorShown());

    // Off the widget: the arrow has no image, the system cursor comes back.
    Push(Motion(MainId(), 10, 10));
    RunPasses();
    EXPECT_EQ(app->mCursorKind, 0);
    EXPECT_EQ(f->display->cursorImage, nullptr);
    EXPECT_TRUE(f->windows->Procedure().SystemCursorShown());

    // Custom cursors switched off: the hand is the system's again.
    app->EnableCustomCursors(false);
    app->SetCursorKind(1);
    EXPECT_EQ(f->display->cursorImage, nullptr);
}

// A system screen saver with a 3-second time-out, so a 1-second idle limit.
struct TestSaver : Brisk::ScreensaverSource {
    bool running = false;
    uint32_t lastInput = 0;
    int TimeoutSeconds() override { return 3; }
    bool Active() override { return true; }
    bool Running() override { return running; }
    bool LastInputTime(uint32_t& time) override {
        time = lastInput;
        return true;
    }
};

TEST_F(AppWindowWiring, TheScreenSaverStateComesFromTheIdleCheck) {
    Start();
    TestSaver saver;
    app->GetWindowProcedure()->SetScreensaverSource(&saver);
    const uint32_t now = world.clock.Milliseconds();
    saver.lastInput = now;

    app->ScreensaverIdleCheck(now + 500);
    EXPECT_FALSE(app->mScreensaverRunning);
    app->ScreensaverIdleCheck(now + 1500);
    EXPECT_TRUE(app->mScreensaverRunning);
    EXPECT_FALSE(app->UpdateStep());  // no updates while it runs

    saver.lastInput = now + 1900;
    app->ScreensaverIdleCheck(now + 2000);
    EXPECT_FALSE(app->mScreensaverRunning);
    EXPECT_TRUE(app->UpdateStep());
}

// Without a video system there are no windows, and the caller hears why.
TEST(AppWindowFactory, AFailedVideoStartGivesNoWindowsAndTheReason) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    TestWorld world;
    apptest::TestGame game(world);
    Brisk::WidgetManager manager(nullptr);
    std::string error;
    auto windows = Brisk::MakeSdlWindows(game, manager, &error);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(windows, nullptr);
    EXPECT_EQ(error.rfind("Failed to start the video system: ", 0), 0u) << error;
    EXPECT_EQ(game.GetWindowProcedure(), nullptr);
}

// A main window that cannot be made ends the program with a clear message
// before any display is set up.
struct NoMainWindow : apptest::FakeWindows {
    using FakeWindows::FakeWindows;
    bool CreateMainWindow(bool, int, int, int, int) override { return false; }
};

struct NoMainWindowFactory : apptest::TestFactory {
    explicit NoMainWindowFactory(TestWorld& world) : TestFactory(world), world(world) {}
    TestWorld& world;
    std::unique_ptr<Brisk::WindowPort> MakeWindows(Brisk::BriskAppBase&) override {
        return std::make_unique<NoMainWindow>(world.log);
    }
};

TEST(AppWindowFactory, AMainWindowThatCannotBeMadeIsAFatalError) {
    platform::MessageBoxRecorder boxes;
    TestWorld world;
    Brisk::BriskAppBase app(std::make_unique<NoMainWindowFactory>(world));
    try {
        app.StartUp();
        ADD_FAILURE() << "the program went on without a window";
    } catch (const apptest::ProcessExit& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes.Boxes()[0].text, "Failed to create the main window.");
    EXPECT_FALSE(world.log.Has("MakeDisplay"));
}

}  // namespace
