// The application's demo, command line and crash host: replayed window
// messages, the playback keys, a run that leaves the recording, the crash
// host's part, and the offer of a crash report at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/tests/AppTestSupport.h"
#include "platform/FaultSignals.h"
#include "platform/testing/MessageBoxRecorder.h"

using namespace apptest;
namespace msg = platform::msg;

namespace {

class AppDemoFixture : public ::testing::Test {
protected:
    void Start() {
        game = std::make_unique<TestGame>(world);
        game->Configure();
        game->StartUp();
    }
    void TearDown() override { game.reset(); }
    Brisk::Demo& Demo() { return *game->GetDemo(); }

    platform::MessageBoxRecorder boxes;
    TestWorld world;
    std::unique_ptr<TestGame> game;
};

Brisk::DeferredMessage Window(uint32_t message, uint32_t param1) {
    Brisk::DeferredMessage m;
    m.message = message;
    m.param1 = param1;
    return m;
}

}  // namespace

// Replayed activation and minimise records do what the window procedure does
// for live ones: focus, muting and the hooks.
TEST_F(AppDemoFixture, ReplayedWindowMessagesDoTheApplicationsPart) {
    Start();
    PlayRecords(Demo(), [](Brisk::Demo& d) {
        d.RecordMessage(Window(msg::kActivateApp, 0));
        d.RecordMessage(Window(msg::kActivateApp, 1));
        d.RecordMessage(Window(msg::kSize, platform::kSizeMinimized));
    });
    world.log.Clear();
    Demo().PlayDemoInput();
    EXPECT_TRUE(game->mActive);
    EXPECT_TRUE(game->mMinimized);
    // The minimise mutes, and so does the focus it takes; the activation's mute was undone.
    EXPECT_EQ(game->mMuteCount, 2);
    EXPECT_EQ(world.log.Count("LostFocus"), 2);
    EXPECT_EQ(world.log.Count("GotFocus"), 1);
    EXPECT_FALSE(Demo().Failed());
}

// Typed keys steer the playback through the window procedure (the marker
// list and the jump box have tests of their own).
TEST_F(AppDemoFixture, PlaybackKeysSteerTheLoop) {
    Start();
    PlayRecords(Demo(), [](Brisk::Demo& d) { d.RecordFiller(); });
    game->SetMusicVolume(0.5);
    game->SetSfxVolume(0.25);
    auto type = [this](char c) { game->GetWindowProcedure()->Procedure(Brisk::AppWindow::Main, msg::kChar, c, 0); };

    type('+');
    EXPECT_DOUBLE_EQ(game->mSpeed, 1.5);
    type('=');
    EXPECT_DOUBLE_EQ(game->mSpeed, 1.0);
    type('p');
    EXPECT_TRUE(game->mPaused);
    type('n');
    EXPECT_EQ(game->mFastForwardTarget, game->mUpdateCount + 1);
    EXPECT_TRUE(game->mStepAndDraw);
    type('s');
    EXPECT_EQ(game->GetMusicVolume(), 0.0);
    EXPECT_EQ(game->GetSfxVolume(), 0.0);
    EXPECT_EQ(world.music->volumes.back(), 0.0);
    type('S');
    EXPECT_EQ(game->GetMusicVolume(), 0.5);
    EXPECT_EQ(game->GetSfxVolume(), 0.25);
    // The keys are queued as ever; the replay drops them.
    EXPECT_EQ(game->GetDeferredMessages().size(), 6u);
}

// A run that asks for another value than the recording holds stops with a
// clear message and ends, instead of reading the rest of the stream as garbage.
TEST_F(AppDemoFixture, RunThatLeavesTheRecordingEndsWithItsReason) {
    Start();
    PlayRecords(Demo(), [](Brisk::Demo& d) { d.RecordSettingWrite(true); });
    uint32_t value = 0;
    EXPECT_FALSE(game->ReadSettingDword("MusicVolume", value));
    EXPECT_TRUE(game->IsShuttingDown());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes.Boxes()[0].text.rfind("The demo is out of sync: the program asked for a settings read", 0), 0u)
        << boxes.Boxes()[0].text;
}

// The crash handler's host: the application's lines from prepared fields,
// and a recording closed with a filler at the update reached and saved.
TEST_F(AppDemoFixture, CrashHostFillsItsLinesAndSavesTheRecording) {
    const std::string file = world.File("crash.dmo");
    world.arguments = {"-record", "-demofile=" + file};
    world.clock.Set(1000);
    Start();
    game->mUpdateCount = 42;
    world.clock.Advance(61000);

    Brisk::CrashInfo info;
    ASSERT_TRUE(game->FillCrashInfo(info));
    EXPECT_STREQ(info.productName, "Zelq");
    EXPECT_STREQ(info.productVersion, "1.02");
    EXPECT_EQ(info.secondsLoaded, 61);
    EXPECT_TRUE(info.fullscreen);
    EXPECT_EQ(info.primaryThreadId, platform::CurrentThreadId());

    game->HideForCrash();
    EXPECT_TRUE(game->mHiddenForCrash);
    game->SaveDemoForCrash();
    EXPECT_FALSE(Demo().IsRecording());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Brisk::DemoFile parsed;
    std::string error;
    ASSERT_TRUE(Brisk::DemoFile::Parse(bytes, "1.02", parsed, error)) << error;
    EXPECT_EQ(parsed.demoLength, 42);
    int lastTick = -1;
    ASSERT_TRUE(Brisk::DemoStream::CheckStream(parsed.stream, &lastTick));
    EXPECT_EQ(lastTick, 42);  // the closing filler
}

// A crash the user has not seen is offered once at the next start (not while
// a demo plays); "Yes" opens the report.
TEST_F(AppDemoFixture, PendingCrashReportIsOfferedOnce) {
    platform::TempFolder here{"brisk-offer-", platform::TempFolder::kEnter};
    std::ofstream(Brisk::kCrashReportFile) << "Exception: Access Violation (code 0xc0000005)\r\n";
    std::ofstream(Brisk::kCrashPendingMarker).close();
    platform::MessageBoxRecorder yes(platform::BoxAnswer::Yes);
    Start();
    ASSERT_EQ(yes.Count(), 1u);
    EXPECT_EQ(yes.Boxes()[0].caption, "Fatal Error!");
    EXPECT_EQ(yes.Boxes()[0].text.rfind("An unexpected error has occured!", 0), 0u);
    EXPECT_EQ(yes.Boxes()[0].buttons, platform::BoxButtons::YesNo);
    ASSERT_EQ(world.openedUrls.size(), 1u);
    EXPECT_EQ(world.openedUrls[0], (std::filesystem::current_path() / "crash.txt").string());
    EXPECT_FALSE(std::filesystem::exists(Brisk::kCrashPendingMarker));
    EXPECT_TRUE(std::filesystem::exists(Brisk::kCrashReportFile));

    TearDown();
    Start();
    EXPECT_EQ(yes.Count(), 1u) << "offered once";
}

TEST_F(AppDemoFixture, PendingCrashReportWaitsWhileADemoPlays) {
    platform::TempFolder here{"brisk-offer-", platform::TempFolder::kEnter};
    {
        TestWorld recording;
        recording.arguments = {"-record", "-demofile=" + world.File("run.dmo")};
        TestGame g(recording);
        g.Configure();
        g.StartUp();
    }
    std::ofstream(Brisk::kCrashReportFile) << "report";
    std::ofstream(Brisk::kCrashPendingMarker).close();
    world.arguments = {"-play", "-demofile=" + world.File("run.dmo")};
    Start();
    ASSERT_TRUE(Demo().IsPlaying());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(std::filesystem::exists(Brisk::kCrashPendingMarker));
}

// "-screensaver" switches the single-instance check off: a second copy runs.
TEST_F(AppDemoFixture, ScreensaverModeRunsBesideAnotherCopy) {
    platform::SingleInstance first(world.folder.Text(), "Zelq");
    ASSERT_EQ(first.Acquire(), platform::SingleInstance::Result::First);
    world.arguments = {"-screensaver"};
    Start();
    EXPECT_TRUE(game->mInitialized);
    EXPECT_TRUE(game->mScreensaverMode);
    EXPECT_EQ(game->GetSingleInstance(), nullptr);
}
