// The application object on the SDL backend with SDL's dummy drivers: its
// real windows, window procedure, widget manager and display. Synthetic SDL
// events travel through the application's own main loop into a widget, the
// display presents into the window, and the cursor and the screen-saver
// state come from the window procedure.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/WidgetManager.h"
#include "engine/app/WindowProc.h"
#include "engine/app/tests/AppTestSupport.h"
#include "engine/app/tests/SdlAppTestSupport.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace {

using apptest::RecordingWidget;
using apptest::TestWorld;
using namespace sdlevents;

class AppWindowWiring : public ::testing::Test {
protected:
    void Start() {
        harness.Start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        widget.Reposition(100, 50, 200, 100);
        harness.Manager().AppendChild(&widget);
    }
    void TearDown() override {
        if (app) harness.Manager().DetachChild(&widget);
    }
    uint32_t MainId() { return harness.MainId(); }
    void RunPasses() { harness.RunPasses(); }

    // The widget outlives the application and the widget manager it is in.
    RecordingWidget widget;
    apptest::SdlAppHarness harness;
    TestWorld& world = harness.world;
    std::unique_ptr<apptest::SdlTestApp>& app = harness.app;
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
    EXPECT_TRUE(harness.backend.Window().IsFullScreen());
    // The display was set up again for full screen: 16 bits with a back buffer.
    ASSERT_TRUE(app->GetDisplay()->IsInitialized()) << app->GetDisplay()->GetLastError();
    EXPECT_FALSE(app->GetDisplay()->IsWindowed());
    EXPECT_EQ(app->GetDisplay()->mRGBBits, 16);
    EXPECT_NE(app->GetDisplay()->BackBuffer(), nullptr);
    EXPECT_EQ(harness.Manager().GetScreenImage(), app->GetDisplay()->GetScreenImage());
    // Alt+Enter's own message was taken back: the widgets never saw Enter.
    EXPECT_FALSE(harness.Manager().IsKeyDown(13));
    harness.backend.Presenter().SetCapture(true);
    EXPECT_TRUE(app->GetDisplay()->Redraw());

    // The new window's close still ends the program.
    Push(Close(MainId()));
    RunPasses();
    EXPECT_TRUE(app->IsShuttingDown());
}

// The widget manager paints into the display's screen image; a present puts
// it into the window.
TEST_F(AppWindowWiring, TheWindowedDisplayPresentsTheScreenImageIntoTheWindow) {
    Start();
    Brisk::DDInterface& display = *app->GetDisplay();
    EXPECT_EQ(display.mRGBBits, 32);
    EXPECT_EQ(app->GetDisplayFormat().red.mask, 0x00FF0000u);
    // The rate is limited to 60..100 by the display, which tells the
    // application when the measured one could not be used.
    EXPECT_GE(app->mRefreshRate.load(), 60);
    EXPECT_LE(app->mRefreshRate.load(), 100);
    ASSERT_NE(display.GetScreenImage(), nullptr);
    EXPECT_EQ(harness.Manager().GetScreenImage(), display.GetScreenImage());
    {
        Brisk::Graphics g(display.GetScreenImage());
        g.SetColor(Brisk::Color(0, 0, 0));
        g.FillRect(0, 0, 800, 600);
        g.SetColor(Brisk::Color(0, 255, 0));
        g.FillRect(100, 50, 10, 10);
    }
    harness.backend.Presenter().SetCapture(true);
    ASSERT_TRUE(display.Redraw());
    int width = 0, height = 0;
    const std::vector<uint32_t>& shown = harness.backend.Presenter().Captured(width, height);
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    EXPECT_EQ(shown[size_t(55) * 800 + 105] & 0xFFFFFF, 0x00FE00u);  // 32-bit fills keep 254 of 255
    EXPECT_EQ(shown[size_t(55) * 800 + 95] & 0xFFFFFF, 0u);
}

// What the cursor thread draws on the primary between frames reaches the
// window only when the main thread shows the changes.
TEST_F(AppWindowWiring, ACursorMovedBetweenFramesReachesTheWindowThroughTheMainThread) {
    Start();
    Brisk::DDInterface& display = *app->GetDisplay();
    {
        Brisk::Graphics g(display.GetScreenImage());
        g.SetColor(Brisk::Color(0, 0, 0));
        g.FillRect(0, 0, 800, 600);
    }
    Brisk::MemoryImage cursor;
    const std::vector<uint32_t> arrow(16 * 16, 0xFFFFFFFF);
    ASSERT_TRUE(cursor.SetBits(arrow.data(), 16, 16));
    ASSERT_TRUE(display.SetSoftwareCursorImage(&cursor));
    harness.backend.Presenter().SetCapture(true);
    display.SetWantedCursorPosition(100, 100);
    ASSERT_TRUE(display.Redraw());
    const auto pixelAt = [this](int x, int y) {
        int width = 0, height = 0;
        const std::vector<uint32_t>& shown = harness.backend.Presenter().Captured(width, height);
        return width == 800 && height == 600 ? shown[size_t(y) * 800 + size_t(x)] & 0xFFFFFF : 0xDEADu;
    };
    const auto white = [](uint32_t rgb) { return (rgb & 0xFEFEFE) == 0xFEFEFE; };
    ASSERT_TRUE(white(pixelAt(100, 100)));
    ASSERT_EQ(pixelAt(300, 200), 0u);

    std::thread([&display] { display.MoveSoftwareCursor(300, 200); }).join();  // the cursor thread
    EXPECT_TRUE(white(pixelAt(100, 100)));  // not on screen yet
    display.ShowCursorChanges();
    EXPECT_TRUE(white(pixelAt(300, 200)));
    EXPECT_EQ(pixelAt(100, 100), 0u);  // the old place shows what lies beneath
    EXPECT_TRUE(display.SetSoftwareCursorImage(nullptr));
}

TEST_F(AppWindowWiring, CursorKindsAndImagesGoThroughTheWindowProcedure) {
    Start();
    Brisk::MemoryImage hand;
    const std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFF);
    ASSERT_TRUE(hand.SetBits(pixels.data(), 16, 16));
    app->SetCustomCursorImage(1, &hand);
    app->EnableCustomCursors(true);
    widget.SetHoverCursor(true);

    // Hovering the widget asks for the hand; with the pointer inside, its
    // custom image becomes the display's software cursor.
    Push(Motion(MainId(), 150, 80));
    RunPasses();
    EXPECT_EQ(app->mCursorKind, 1);
    EXPECT_EQ(app->GetDisplay()->GetSoftwareCursorImage(), &hand);
    EXPECT_FALSE(app->GetWindowProcedure()->SystemCursorShown());

    // Off the widget: the arrow has no image, the system cursor comes back.
    Push(Motion(MainId(), 10, 10));
    RunPasses();
    EXPECT_EQ(app->mCursorKind, 0);
    EXPECT_EQ(app->GetDisplay()->GetSoftwareCursorImage(), nullptr);
    EXPECT_TRUE(app->GetWindowProcedure()->SystemCursorShown());

    // Custom cursors switched off: the hand is the system's again.
    app->EnableCustomCursors(false);
    app->SetCursorKind(1);
    EXPECT_EQ(app->GetDisplay()->GetSoftwareCursorImage(), nullptr);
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

// Without a video system the backend cannot start: start-up says so and
// ends, and the backend keeps the reason for the program's entry.
TEST(AppWindowFactory, AFailedVideoStartEndsTheProgramWithTheReason) {
    platform::MessageBoxRecorder boxes;
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    TestWorld world;
    platform::SdlBackend backend(world.clock);
    Brisk::BriskAppBase app(std::make_unique<apptest::TestFactory>(world, backend));
    EXPECT_THROW(app.StartUp(), apptest::ProcessExit);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(backend.Problem().rfind("Failed to start the video system: ", 0), 0u) << backend.Problem();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "You need DirectX");
    EXPECT_FALSE(world.log.Has("MakeDisplay"));
}

// A main window that cannot be made ends the program with a clear message
// before any display is set up.
TEST(AppWindowFactory, AMainWindowThatCannotBeMadeIsAFatalError) {
    platform::MessageBoxRecorder boxes;
    TestWorld world;
    world.windows.createWorks = false;
    Brisk::BriskAppBase app(std::make_unique<apptest::TestFactory>(world));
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
