// The program as it ships: the game's application on SDL's dummy drivers,
// through the real factory, in a copy of the staged game folder (content,
// generated pictures and sounds, "xml.sig"). It passes the loading screen,
// shows the main menu and ends on its Quit button; the first screens are
// written as pictures into the build folder for a person to look at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "engine/graphics/ImageFiles.h"
#include "framework/data/CStringTable.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "game/app/tests/StagedGameTest.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/testing/SdlEvents.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace gametest {
namespace {

// A run that never reaches its end still stops, and the test fails on it.
constexpr int kMaxUpdates = 20000;

class GameStartUpTest : public StagedGameTest {
protected:
    bool HasChild(const std::string& id) { return app->GetRootAgent() && app->GetRootAgent()->FindWidget(id); }
    // Stops a run that went on too long.
    void Guard() {
        if (app->updates > kMaxUpdates && !app->IsShuttingDown()) {
            ADD_FAILURE() << "the run did not end";
            app->Shutdown();
        }
    }
    std::vector<uint32_t> Capture() {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = backend.Presenter().Captured(width, height);
        captureWidth = width;
        return pixels;
    }

    int captureWidth = 0;
};

// Full screen as the game starts, headless: the window counts as active (no
// sleeps), the loading screen gives way to the menu of main.lua, nothing
// goes wrong, and the script's Shutdown ends the run with every step in
// its order. A second run in the same process (as a replay loop makes)
// goes the same way: the catalogues of the first are gone.
TEST_F(GameStartUpTest, StartsThroughTheLoadingScreenToTheMenuAndEndsOnShutdown) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run in the same process");
        Configure();
        EXPECT_EQ(app->mTitle, "Zelq 1.02");
        EXPECT_FALSE(app->IsShuttingDown()) << "the data-file check failed on the staged folder";
        app->StartUp();
        ASSERT_TRUE(app->mInitialized);
        EXPECT_STREQ(SDL_GetWindowTitle(backend.Window().Handle()), "Zelq 1.02");
        EXPECT_TRUE(HasChild("loading"));
        EXPECT_NE(app->Global("loading_window"), "nil");

        bool menuSeen = false;
        int menuFrames = -1;
        app->afterUpdate = [&] {
            EXPECT_TRUE(app->mHasFocus) << "a headless window must count as active";
            if (!menuSeen && HasChild("main_menu")) {
                menuSeen = true;
                menuFrames = app->mDrawCount.load();
            }
            // A few frames of the menu, then the script's own way out.
            if (menuSeen && app->mDrawCount.load() >= menuFrames + 3 && !app->IsShuttingDown()) {
                EXPECT_EQ(app->Run("application:Shutdown()"), "");
            }
            Guard();
        };
        app->RunMainLoop();
        EXPECT_TRUE(menuSeen);
        EXPECT_FALSE(HasChild("loading"));
        EXPECT_EQ(app->Global("loading_window"), "nil");
        EXPECT_EQ(app->mResourceManager->GetImage("IMAGE_LOADING_BACK"), nullptr) << "group Init freed";
        EXPECT_NE(app->mResourceManager->GetImage("IMAGE_MENU_BACK"), nullptr);
        EXPECT_EQ(app->GetLoadingThreadProgress(), 1.0);
        EXPECT_LT(app->updates, kMaxUpdates);

        app->ShutdownGame();
        const std::vector<std::string> expected = {"lua:init",  "lua:init_loading", "loading",     "StartGame",
                                                   "catalogues", "lua:init",         "lua:shutdown"};
        EXPECT_EQ(app->Steps(), expected);
        for (const platform::BoxRequest& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
        EXPECT_TRUE(std::ifstream("saves/state").good());
        app.reset();
    }
}

// One changed byte in a data file: the check's line and box, and the
// program ends without ever making its window.
TEST_F(GameStartUpTest, ChangedDataFileStopsTheGameBeforeItsWindowOpens) {
    {
        std::fstream file("properties/constants.xml", std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(file.good());
        file.seekg(10);
        char c = 0;
        file.get(c);
        file.seekp(10);
        file.put(char(c ^ 1));
    }
    testing::internal::CaptureStdout();
    Configure();
    const std::string printed = testing::internal::GetCapturedStdout();
    ExpectDataCheckFailed(printed, boxes, "properties\\constants.xml");
    app->StartUp();
    app->RunMainLoop();
    app->ShutdownGame();
    EXPECT_FALSE(backend.Window().HasMainWindow());
    EXPECT_FALSE(app->mInitialized);
    EXPECT_TRUE(app->Steps().empty());
}

// The application with a hook at each Lua event it fires.
class EventApplication : public TestApplication {
public:
    using TestApplication::TestApplication;
    std::function<void(const std::string&)> onEvent;

protected:
    void OnLuaEvent(const std::string& name) override {
        if (onEvent) onEvent(name);
        TestApplication::OnLuaEvent(name);
    }
};

// The window shows the loading screen's picture before the scripts run:
// what the start-up does before the loading screen's window exists (the
// fonts, the constants, the Lua machine, the scripts) takes a while, and
// the window stays hidden or black until its first frame.
TEST_F(GameStartUpTest, TheLoadingPictureIsTheFirstFrameShownBeforeTheScriptsRun) {
    auto events = std::make_unique<EventApplication>(std::make_unique<GameFactory>(backend, folder.Text()));
    EventApplication& first = *events;
    app = std::move(events);
    app->Configure();
    app->mSingleInstance = false;
    app->mIsWindowed = true;
    backend.Presenter().SetCapture(true);
    std::vector<uint32_t> atInit;
    bool shown = false;
    first.onEvent = [&](const std::string& name) {
        if (name != "init" || !atInit.empty()) return;
        atInit = Capture();
        shown = (SDL_GetWindowFlags(backend.Window().Handle()) & SDL_WINDOW_SHOWN) != 0;
    };
    app->StartUp();
    ASSERT_TRUE(app->mInitialized);
    EXPECT_TRUE(shown) << "the window was hidden when the scripts ran";
    ASSERT_EQ(atInit.size(), size_t(800 * 600)) << "nothing was shown before the scripts ran";
    std::unique_ptr<ImageLib::Image> picture(ImageLib::ReadPngFile("images/loading_back.png"));
    ASSERT_TRUE(picture);
    // Sky, title, pyramids, the bar's trough (the screen has 16-bit colour).
    for (const auto& spot : {std::pair{400, 40}, {400, 140}, {560, 330}, {400, 532}}) {
        const uint32_t shownPixel = atInit[size_t(spot.second) * 800 + size_t(spot.first)];
        const uint32_t wanted = picture->GetBits()[size_t(spot.second) * 800 + size_t(spot.first)];
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((shownPixel >> shift) & 0xFF), int((wanted >> shift) & 0xFF), 8)
                << "at " << spot.first << ", " << spot.second;
    }
    app->ShutdownGame();
}

// Windowed, so that the shown picture is the game's 800 x 600: the loading
// screen while the loading thread is held (its bar following the progress),
// then the menu, then the Quit button pressed with the mouse.
TEST_F(GameStartUpTest, ScreenshotsOfTheLoadingScreenAndTheMenu) {
    Configure();
    app->mIsWindowed = true;
    app->HoldLoading();
    app->StartUp();
    ASSERT_TRUE(app->mInitialized);
    backend.Presenter().SetCapture(true);
    const uint32_t window = SDL_GetWindowID(backend.Window().Handle());

    // Where the bar grows: the left half fills at half the progress.
    const size_t leftOfBar = 532 * 800 + 300, rightOfBar = 532 * 800 + 500;
    std::vector<uint32_t> empty, half, menu;
    int phase = 0, frameMark = 0;
    app->afterUpdate = [&] {
        const int frames = app->mDrawCount.load();
        if (phase == 0 && frames >= 3) {
            empty = Capture();
            app->mLoadingCount = app->mLoadingTotal / 2;
            frameMark = frames;
            phase = 1;
        } else if (phase == 1 && frames >= frameMark + 3) {
            half = Capture();
            app->ReleaseLoading();
            phase = 2;
        } else if (phase == 2 && HasChild("main_menu")) {
            frameMark = frames;
            phase = 3;
        } else if (phase == 3 && frames >= frameMark + 3) {
            menu = Capture();
            // The Quit button (290, 440, 220 x 54): over it, press, release.
            sdlevents::Push(sdlevents::Motion(window, 400, 467));
            sdlevents::Push(sdlevents::Button(window, true, 400, 467));
            sdlevents::Push(sdlevents::Button(window, false, 400, 467));
            phase = 4;
        }
        Guard();
    };
    app->RunMainLoop();
    app->ShutdownGame();
    ASSERT_EQ(phase, 4);
    ASSERT_EQ(captureWidth, 800);
    ASSERT_EQ(empty.size(), size_t(800 * 600));
    ASSERT_EQ(half.size(), empty.size());
    ASSERT_EQ(menu.size(), empty.size());
    WriteScreenshot(half, 800, 600, "screenshot_loading.png");
    WriteScreenshot(menu, 800, 600, "screenshot_menu.png");

    EXPECT_NE(empty[leftOfBar], half[leftOfBar]) << "the bar did not grow";
    EXPECT_EQ(empty[rightOfBar], half[rightOfBar]) << "the bar grew past the progress";
    const long changed = std::inner_product(half.begin(), half.end(), menu.begin(), 0L, std::plus<long>(),
                                            [](uint32_t a, uint32_t b) { return long(a != b); });
    EXPECT_GT(changed, 800 * 600 / 2) << "the menu did not replace the loading screen";

    const std::vector<std::string> steps = app->Steps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "lua:shutdown") << "the Quit button did not end the game";
    for (const platform::BoxRequest& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
}

}  // namespace
}  // namespace gametest
