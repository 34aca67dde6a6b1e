// The start-up's way round a display that refuses a mode: a windowed game on a
// desktop whose colour depth the display cannot use goes full screen for good;
// a full-screen game whose mode the display refuses goes windowed, and
// Alt+Enter no longer switches; refused both ways, the game tells the player
// and ends with exit code 1.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/WindowProc.h"
#include "engine/app/tests/AppTestSupport.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace {

using apptest::ProcessExit;
using apptest::TestGame;
using apptest::TestWorld;

// The display cannot use the desktop's colour depth for a window.
void RefuseColourDepth(TestWorld& world) { world.display.desktop.bits = 24; }
// The display cannot take the screen for itself.
void RefuseFullScreen(TestWorld& world) {
    world.display.Fail("TakeFullScreen", platform::DisplayCodes::kGeneric);
}

// The player's stored choice of a window.
void WantWindow(TestWorld& world) { world.settings.SetDword("Veltrane Studio\\Zelq", "ScreenMode", 0); }

class WindowFallback : public ::testing::Test {
protected:
    // Starts the game; false when the start-up ended the program.
    bool Start() {
        game = std::make_unique<TestGame>(world);
        game->Configure();
        try {
            game->StartUp();
        } catch (const ProcessExit&) {
            return false;
        }
        return true;
    }
    // Alt+Enter as the window system hands it over.
    void PressAltEnter() {
        game->GetWindowProcedure()->Procedure(
            {platform::WindowRole::Main, platform::msg::kSysKeyDown, uint32_t(platform::vk::kReturn), 0});
    }
    int WindowsMade() const {
        return world.log.Count("CreateFramed 800x600") + world.log.Count("CreateFullScreen 800x600");
    }
    void TearDown() override { game.reset(); }

    platform::MessageBoxRecorder boxes;
    TestWorld world;
    std::unique_ptr<TestGame> game;
};

TEST_F(WindowFallback, ColourDepthRefusedInAWindowGoesFullScreenForGood) {
    WantWindow(world);
    RefuseColourDepth(world);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(world.log.IndexOf("CreateFramed 800x600") < world.log.IndexOf("CreateFullScreen 800x600"));
    EXPECT_FALSE(game->mIsWindowed);
    EXPECT_FALSE(game->mWindowedNow);
    EXPECT_TRUE(game->mForceFullscreen);
    EXPECT_TRUE(game->GetDisplay()->IsInitialized()) << game->GetDisplay()->GetLastError();
    EXPECT_EQ(boxes.Count(), 0u);

    // Neither Alt+Enter nor a script brings the window back.
    const int windows = WindowsMade();
    PressAltEnter();
    game->SwitchScreenModeTo(true);
    EXPECT_FALSE(game->mIsWindowed);
    EXPECT_EQ(WindowsMade(), windows);
}

TEST_F(WindowFallback, FullScreenRefusedGoesWindowedWithAltEnterOff) {
    RefuseFullScreen(world);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(world.log.IndexOf("CreateFullScreen 800x600") < world.log.IndexOf("CreateFramed 800x600"));
    EXPECT_TRUE(game->mIsWindowed);
    EXPECT_TRUE(game->mWindowedNow);
    EXPECT_FALSE(game->mForceFullscreen);
    EXPECT_TRUE(game->GetDisplay()->IsInitialized()) << game->GetDisplay()->GetLastError();
    EXPECT_EQ(boxes.Count(), 0u);

    const int windows = WindowsMade();
    PressAltEnter();
    EXPECT_TRUE(game->mIsWindowed);
    EXPECT_EQ(WindowsMade(), windows);
}

// Whichever mode the player wanted, the other one is tried and refused too.
TEST_F(WindowFallback, BothRefusedEndTheGameWithTheColourDepthMessage) {
    for (bool windowWanted : {false, true}) {
        SCOPED_TRACE(windowWanted ? "window wanted" : "full screen wanted");
        platform::MessageBoxRecorder recorder;
        TestWorld refusing;
        if (windowWanted) WantWindow(refusing);
        RefuseColourDepth(refusing);
        RefuseFullScreen(refusing);
        TestGame doomed(refusing);
        doomed.Configure();
        try {
            doomed.StartUp();
            ADD_FAILURE() << "the start-up went on";
        } catch (const ProcessExit& exit) {
            EXPECT_EQ(exit.code, 1);
        }
        EXPECT_FALSE(doomed.mInitialized);
        ASSERT_EQ(recorder.Count(), 1u);
        EXPECT_EQ(recorder.Boxes()[0].text, "Please set your desktop color depth to 16 bit.");
        EXPECT_TRUE(refusing.log.Has("CreateFramed 800x600"));
        EXPECT_TRUE(refusing.log.Has("CreateFullScreen 800x600"));
    }
}

}  // namespace
