// The main loop in simulated time: the clock moves only when the loop sleeps
// or when presenting waits for the (simulated) monitor. The application runs
// its real widget manager and display on the fake backend.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/app/DeveloperTools.h"
#include "engine/app/tests/AppTestSupport.h"
#include "platform/testing/MessageBoxRecorder.h"

using namespace apptest;

namespace {

class LoopFixture : public ::testing::Test {
protected:
    // Starts the game; its loading counts as finished, so the first update
    // handles the completion.
    void Start(const std::function<void(TestGame&)>& configure = {}) {
        game = std::make_unique<TestGame>(world);
        game->Configure();
        if (configure) configure(*game);
        game->StartUp();
        game->mLoadingDone = true;
    }
    // Runs loop steps until the simulated clock has moved on by `ms`.
    void RunFor(uint32_t ms) {
        const uint32_t end = world.clock.Milliseconds() + ms;
        int guard = 0;
        while (world.clock.Milliseconds() < end && ++guard < 200000) game->LoopStep();
        ASSERT_LT(guard, 200000) << "the simulated clock stopped";
    }
    // Waits (in real time, for a worker thread) until the condition holds.
    template <typename F>
    static bool WaitFor(F condition) {
        for (int i = 0; i < 5000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return condition();
    }
    void TearDown() override { game.reset(); }

    platform::MessageBoxRecorder boxes;
    TestWorld world;
    std::unique_ptr<TestGame> game;
};

// A system screen saver that runs, and no input for a long time.
struct RunningSaver : Brisk::ScreensaverSource {
    int TimeoutSeconds() override { return 3; }
    bool Active() override { return true; }
    bool Running() override { return true; }
    bool LastInputTime(uint32_t& time) override {
        time = 0;
        return true;
    }
};

Brisk::DeferredMessage Message(uint32_t code, uint32_t param1 = 0, uint32_t param2 = 0) {
    Brisk::DeferredMessage m;
    m.message = code;
    m.param1 = param1;
    m.param2 = param2;
    return m;
}

// Records a run of a fresh game into `file`: the same start as the fixture's,
// `input` before each of `updates` updates and once after them, then the end
// of the run.
void RecordRun(const std::string& file, int updates,
               const std::function<void(TestGame&)>& input = {}) {
    TestWorld w;
    w.arguments = {"-record", "-demofile=" + file};
    TestGame g(w);
    g.Configure();
    g.StartUp();
    g.mLoadingDone = true;
    for (;;) {
        if (input) input(g);
        if (g.mUpdateCount >= updates) break;
        g.LoopStep();
    }
}

}  // namespace

// Two seconds of play full screen, paced by the display: the game always runs
// 100 updates a second; the frame rate follows the refresh where it can be
// used (60..100 Hz) and falls back to the wall clock where it cannot.
TEST_F(LoopFixture, TickCountsAndPacingByRefreshRate) {
    struct Case {
        const char* name;
        int reported;      // as the display reads it; 0 = unreadable
        double monitorHz;  // what presenting really waits for
        int rate;          // what the loop paces by
        bool unusable;
        int minDraws, maxDraws;
    };
    const Case cases[] = {
        {"60 Hz", 60, 60, 60, false, 118, 121},
        {"75 Hz", 75, 75, 75, false, 148, 151},
        {"100 Hz", 100, 100, 100, false, 198, 201},
        {"144 Hz", 144, 144, 100, true, 100, 201},
        {"unreadable", 0, 75, 60, true, 100, 121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        world.display.desktop.refreshRate = c.reported;
        world.display.frequencyKnown = c.reported != 0;
        world.monitorHz = c.monitorHz;
        world.blockOnRefresh = true;
        world.display.waitsForRefresh = true;
        Start();
        EXPECT_EQ(game->mRefreshRate, c.rate);
        EXPECT_EQ(game->mRefreshUnusable, c.unusable);
        const int updates0 = game->mUpdateCount, draws0 = game->mDrawCount;
        RunFor(2000);
        const int updates = game->mUpdateCount - updates0;
        const int draws = game->mDrawCount - draws0;
        EXPECT_GE(updates, 198);
        EXPECT_LE(updates, 202);
        EXPECT_GE(draws, c.minDraws);
        EXPECT_LE(draws, c.maxDraws);
        EXPECT_EQ(game->probe.ticks, game->mUpdateCount);
        EXPECT_EQ(game->mRefreshUnusable, c.unusable);  // a monitor that holds the loop keeps refresh pacing
    }
}

// At 60 Hz a frame is worth 1.667 updates: the fraction is carried, so the
// updates per frame run 1, 2, 2, 1, 2, 2 ... and the fraction handed to the
// widgets is the whole 1.667.
TEST_F(LoopFixture, FractionalUpdatesAreCarried) {
    world.display.desktop.refreshRate = 60;
    Start([](TestGame& g) { g.mIsWindowed = true; });
    RunFor(3000);
    const auto& perFrame = game->probe.ticksPerFraction;
    ASSERT_GT(perFrame.size(), 150u);
    for (size_t i = 3; i + 3 <= perFrame.size(); i += 3) {
        EXPECT_EQ(perFrame[i] + perFrame[i + 1] + perFrame[i + 2], 5) << "at frame " << i;
        EXPECT_GE(perFrame[i], 1);
        EXPECT_LE(perFrame[i], 2);
    }
    EXPECT_FLOAT_EQ(game->probe.fractions.back(), float(1000.0 / 600.0));
    EXPECT_NEAR(game->mUpdateCount, 300, 3);
}

TEST_F(LoopFixture, ElapsedTimeIsCappedAt200Milliseconds) {
    Start([](TestGame& g) {
        g.mPaceByRefresh = false;
        g.mIsWindowed = true;
    });
    RunFor(100);
    const int before = game->mUpdateCount;
    world.clock.Advance(5000);  // a long stall
    const uint32_t resumed = world.clock.Milliseconds();
    // Everything up to the first sleep is the catch-up burst.
    bool updated = false;
    for (int i = 0; i < 10000 && world.clock.Milliseconds() == resumed; ++i) game->RunLoopPass(updated);
    // 200 ms are owed, the update that ran just before the stall included.
    EXPECT_GE(game->mUpdateCount - before, 19);
    EXPECT_LE(game->mUpdateCount - before, 20);
    EXPECT_LT(game->mAccumulatedTime, 10.0);
}

// Once loading is handled a draw is forced when ceil(10 x speed) timed
// steps have passed without one: the step that draws counts among them, so
// ceil(10 x speed) - 1 updates run first. Before loading is handled, the
// updates run as long as time is owed.
TEST_F(LoopFixture, DrawIsForcedAfterTenTimesSpeedUpdates) {
    const struct {
        bool handled;
        double speed;
        int updates;  // before the first draw
    } cases[] = {
        {true, 2.0, 19}, {true, 1.55, 15}, {true, 0.25, 2}, {false, 2.0, 40},  // 200 ms owed: 40 updates at speed 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << (c.handled ? "" : ", loading not handled"));
        TearDown();
        Start([](TestGame& g) {
            g.mPaceByRefresh = false;
            g.mIsWindowed = true;
        });
        if (!c.handled) game->mLoadingDone = false;
        game->mSpeed = c.speed;
        game->UpdateElapsed();
        world.clock.Advance(1000);  // 200 ms are owed
        bool updated = false;
        for (int i = 0; i < 1000 && game->mDrawCount == 0; ++i) game->RunLoopPass(updated);
        ASSERT_EQ(game->mDrawCount, 1);
        EXPECT_EQ(game->mUpdateCount, c.updates);
    }
}

// Single-step mode (the developer key F10) runs one update and one draw,
// then waits; meanwhile the loop still pumps messages, so that the key that
// ends the mode (Shift+F10) gets through.
TEST_F(LoopFixture, SingleStepRunsOneUpdateAndKeepsPumpingMessages) {
    Start([](TestGame& g) {
        g.mPaceByRefresh = false;
        g.mIsWindowed = true;
    });
    RunFor(100);
    game->mSingleStepMode = TestGame::SingleStep::RunOne;
    const int stepAt = game->mUpdateCount;
    bool updated = false;
    for (int pass = 0; pass < 200; ++pass) {
        if (pass == 100)
            world.windows.messages.push_back(
                {platform::WindowRole::Main, platform::msg::kKeyDown, Brisk::DeveloperTools::KEY_F10, 0});
        game->RunLoopPass(updated);
    }
    EXPECT_EQ(game->mUpdateCount, stepAt + 1) << "single-step mode did not run exactly one update";
    EXPECT_EQ(game->mSingleStepMode, TestGame::SingleStep::Stepped);
    EXPECT_TRUE(world.windows.messages.empty()) << "the loop pumps no messages";
    EXPECT_EQ(world.log.Count("Message " + std::to_string(platform::msg::kKeyDown)), 1)
        << "the key did not reach the application";

    // The mode ended as Shift+F10 ends it, the game runs on.
    game->mSingleStepMode = TestGame::SingleStep::Off;
    game->RestartElapsed();
    const int before = game->mUpdateCount;
    RunFor(100);
    EXPECT_NEAR(game->mUpdateCount - before, 10, 1);
}

TEST_F(LoopFixture, PresentRules) {
    Start();
    EXPECT_TRUE(game->DrawAndPresent());  // the whole screen was invalidated by the display set-up
    EXPECT_EQ(game->probe.paints, 1);
    const size_t presents = world.presents.size();

    // Nothing painted: no present, unless the cursor moved or a second passed.
    world.clock.Advance(500);
    EXPECT_FALSE(game->DrawAndPresent());
    EXPECT_TRUE(game->mLastDrawSkipped);
    EXPECT_EQ(world.presents.size(), presents);
    game->mCursorChanged = true;
    EXPECT_TRUE(game->DrawAndPresent());
    EXPECT_FALSE(game->mCursorChanged);
    world.clock.Advance(999);
    EXPECT_FALSE(game->DrawAndPresent());
    world.clock.Advance(2);
    EXPECT_TRUE(game->DrawAndPresent());
    EXPECT_EQ(world.presents.size(), presents + 2);
    EXPECT_EQ(game->probe.paints, 1);

    // A lost display is rebuilt and the frame is skipped until it presents again.
    const int inits = world.DisplayInits();
    world.FailPresents(true);
    world.clock.Advance(10);
    game->probe.Invalidate();
    game->DrawAndPresent();
    EXPECT_EQ(world.DisplayInits(), inits + 1);
    world.FailPresents(false);
    EXPECT_FALSE(game->DrawAndPresent());
    EXPECT_TRUE(game->DrawAndPresent());  // the rebuilt display repaints everything
}

// While loading, a frame is shown only when the loading progress moved (or
// a present is a second overdue), and presents are at least 50 ms apart.
TEST_F(LoopFixture, PresentsAreAtLeast50MillisecondsApartWhileLoading) {
    Start();
    game->mLoadingDone = false;
    game->mLoadingStarted = true;
    game->SetLoadingTotal(1000);
    std::vector<uint32_t> times;
    for (int i = 0; i < 200; ++i) {
        world.clock.Advance(5);
        game->AddLoadingCount();
        game->probe.Invalidate();
        if (game->DrawAndPresent()) times.push_back(world.clock.Milliseconds());
    }
    ASSERT_GT(times.size(), 15u);
    for (size_t i = 2; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 50u);

    // The progress standing still: one present a second, however much is painted.
    times.clear();
    for (int i = 0; i < 600; ++i) {
        world.clock.Advance(5);
        game->probe.Invalidate();
        if (game->DrawAndPresent()) times.push_back(world.clock.Milliseconds());
    }
    EXPECT_EQ(times.size(), 3u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 1000u);

    // Once loading is over, presents follow the frames again.
    game->mLoadingDone = true;
    world.clock.Advance(60);
    game->probe.Invalidate();
    EXPECT_TRUE(game->DrawAndPresent());
    world.clock.Advance(5);
    game->probe.Invalidate();
    EXPECT_TRUE(game->DrawAndPresent());
}

// The arguments that play a demo whose first record after start-up is a
// value the program never asks for.
std::vector<std::string> WaitingDemo(TestWorld& w) {
    const std::string file = w.File("waiting.dmo");
    RecordRun(file, 0, [](TestGame& g) {
        Brisk::Buffer value;
        value.WriteInt32(7);
        g.GetDemo()->RecordOrReplayBuffer(value);
    });
    return {"-play", "-demofile=" + file};
}

// A loop that can neither update nor draw must still pump messages and give
// its time away, so that a close request (or an unpause key) gets through.
TEST_F(LoopFixture, PassThatCanNeitherUpdateNorDrawReturnsControl) {
    struct Case {
        const char* name;
        std::function<void(TestWorld&)> arrange;
        std::function<void(TestGame&)> configure;
    };
    const Case cases[] = {
        {"paused", {}, [](TestGame& g) { g.mPaused = true; }},
        {"speed 0", {}, [](TestGame& g) { g.mSpeed = 0.0; }},
        {"screen saver running before loading is handled", {},
         [](TestGame& g) {
             static RunningSaver saver;
             g.GetWindowProcedure()->SetScreensaverSource(&saver);
             g.mScreensaverRunning = true;
             g.mLoadingDone = false;
         }},
        // A recorded value (due at update 0) that the program never asks for.
        {"demo waiting for a record", [](TestWorld& w) { w.arguments = WaitingDemo(w); }, {}},
        {"demo waiting during fast-forward", [](TestWorld& w) { w.arguments = WaitingDemo(w); },
         [](TestGame& g) { g.mFastForwardTarget = 500; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        world.windows.polls = 0;
        world.windows.onPoll = [this] {
            if (world.windows.polls == 25) game->QueueMessage(Message(Brisk::kMessageClose));
        };
        if (c.arrange) c.arrange(world);
        Start([](TestGame& g) { g.mIsWindowed = true; });  // the screen saver is watched in a window
        if (c.configure) c.configure(*game);
        const uint32_t t0 = world.clock.Milliseconds();
        // Passes one at a time (as a modal wait runs them): a pass that kept
        // control would never pump the close.
        bool updated = false;
        int passes = 0;
        while (passes < 1000 && game->RunLoopPass(updated)) ++passes;
        EXPECT_TRUE(game->IsShuttingDown());
        EXPECT_LT(passes, 1000);
        EXPECT_GE(world.windows.polls, 25);
        EXPECT_GE(world.clock.Milliseconds() - t0, 10u);  // slept rather than spun
        EXPECT_EQ(game->mUpdateCount, 0);
        world.arguments.clear();
    }
}

// A recorded value that the program never asks for stops the playback with
// the reason once the update has waited ten seconds for it; a pause between
// the waits does not count.
TEST_F(LoopFixture, DemoValueNobodyAsksForStopsThePlayback) {
    world.arguments = WaitingDemo(world);
    Start();
    auto wait = [this](int tenths) {
        for (int i = 0; i < tenths && !game->GetDemo()->Failed(); ++i) {
            world.clock.Advance(100);
            EXPECT_FALSE(game->UpdateStep());
        }
    };
    wait(80);
    world.clock.Advance(60000);  // paused for a minute
    wait(15);
    EXPECT_FALSE(game->GetDemo()->Failed());
    EXPECT_EQ(boxes.Count(), 0u);
    wait(8);
    ASSERT_TRUE(game->GetDemo()->Failed());
    EXPECT_TRUE(game->IsShuttingDown());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "The demo is out of sync: the program did not ask for long 18 at 0.");
    EXPECT_EQ(game->mUpdateCount, 0);
}

TEST_F(LoopFixture, TimedStepWithoutSleepingReportsWhereItWouldSleep) {
    Start([](TestGame& g) {
        g.mPaceByRefresh = false;
        g.mIsWindowed = true;
    });
    RunFor(50);
    const uint32_t t0 = world.clock.Milliseconds();
    // Nothing updated since the last draw and no time owed: the step would sleep.
    game->mPassState = TestGame::PassState::TimedStep;
    game->mUpdatedSinceDraw = false;
    game->RestartElapsed();
    EXPECT_FALSE(game->TimedStep(false));
    EXPECT_EQ(world.clock.Milliseconds(), t0);

    // While loading runs, the step would yield time to the loading thread.
    game->mLoadingRunning = true;
    game->mPassState = TestGame::PassState::AfterUpdate;
    EXPECT_FALSE(game->TimedStep(false));
    game->mLoadingRunning = false;

    // Paused: nothing is timed and the step reports success.
    game->mPaused = true;
    game->mPassState = TestGame::PassState::TimedStep;
    EXPECT_TRUE(game->TimedStep(false));
    EXPECT_EQ(world.clock.Milliseconds(), t0);
}

// Three runs of 100 updates that each take 800 ms or less of wall time prove
// that the refresh does not hold the loop back: refresh pacing is dropped.
TEST_F(LoopFixture, StallDetectorDropsRefreshPacing) {
    struct Case {
        uint32_t presentCost;  // ms per frame at 100 Hz, one update per frame
        bool unusable;
    };
    for (const Case& c : {Case{0, true}, Case{8, true}, Case{9, false}}) {
        SCOPED_TRACE(c.presentCost);
        TearDown();
        world.display.desktop.refreshRate = 100;
        world.presentCost = c.presentCost;
        world.display.waitsForRefresh = true;  // it says so, and does not
        Start();
        ASSERT_FALSE(game->mRefreshUnusable);
        for (int i = 0; i < 20000 && game->mUpdateCount < 600; ++i) game->LoopStep();
        EXPECT_GE(game->mUpdateCount, 600);
        EXPECT_EQ(game->mRefreshUnusable, c.unusable);
    }
}

// Full screen on a display whose presents do not wait for the refresh (a
// renderer made without vsync): the loop sleeps to its tick from the first
// frame on, as windowed, instead of presenting as fast as it can.
TEST_F(LoopFixture, FullScreenWithPresentsThatDoNotWaitSleepsBetweenFrames) {
    for (bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        TearDown();
        world.display.desktop.refreshRate = 60;
        world.display.waitsForRefresh = false;
        Start([windowed](TestGame& g) { g.mIsWindowed = windowed; });
        ASSERT_EQ(game->mWindowedNow, windowed);
        const uint32_t start = world.clock.Milliseconds();
        const int sleeps0 = game->mSleepCount, draws0 = game->mDrawCount;
        for (int i = 0; i < 20000 && game->mUpdateCount < 100; ++i) game->LoopStep();
        ASSERT_GE(game->mUpdateCount, 100);
        // 100 updates are a second of play, and a second of the clock.
        EXPECT_GE(world.clock.Milliseconds() - start, 950u);
        EXPECT_GT(game->mSleepCount - sleeps0, 50);
        EXPECT_LE(game->mDrawCount - draws0, 62);
        EXPECT_FALSE(game->mRefreshUnusable);
    }
}

// The limits of the timed step, one step at a time at the boundaries: full
// screen at 60 Hz, paced by the refresh (16.67 ms per draw) unless the refresh
// is marked unusable.
class TimedStepLimits : public LoopFixture {
protected:
    void SetUp() override {
        world.display.desktop.refreshRate = 60;
        world.display.frequencyKnown = true;
        world.monitorHz = 60;
        world.blockOnRefresh = true;
        world.display.waitsForRefresh = true;
        Start();
        RunFor(100);  // loading handled, the loop settled
        ASSERT_FALSE(game->mWindowedNow);
        ASSERT_FALSE(game->mRefreshUnusable);
    }
    // Puts the loop where a timed step decides between an update and a draw.
    void AtDecision(double accumulated, bool updatedSinceDraw) {
        game->RestartElapsed();
        game->mAccumulatedTime = accumulated;
        game->mPassState = TestGame::PassState::TimedStep;
        game->mUpdatesSinceDraw = 0;
        game->mUpdatedSinceDraw = updatedSinceDraw;
        game->mLastDrawSkipped = false;
    }
};

TEST_F(TimedStepLimits, WithVsyncAnUpdateComesOnceThreeQuartersOfADrawAreOwed) {
    // int(16.67 x 0.75) = 12 ms; without vsync the whole 16.67 ms.
    struct Case {
        double accumulated;
        bool unusable;
        bool update;
    } cases[] = {
        {12.0, false, true}, {11.99, false, false}, {0.0, false, false},
        {16.66, true, false}, {16.67, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.accumulated << (c.unusable ? " without vsync" : " with vsync"));
        game->mRefreshUnusable = c.unusable;
        AtDecision(c.accumulated, true);
        const int updates = game->mUpdateCount;
        EXPECT_TRUE(game->TimedStep(true));
        EXPECT_EQ(game->mUpdateCount != updates, c.update);
        EXPECT_EQ(game->mPassState, c.update ? TestGame::PassState::AfterUpdate : TestGame::PassState::Finished);
    }
    // With vsync, nothing updated since the last draw always means an update.
    game->mRefreshUnusable = false;
    AtDecision(0.0, false);
    const int updates = game->mUpdateCount;
    game->TimedStep(true);
    EXPECT_EQ(game->mUpdateCount, updates + 1);
}

TEST_F(TimedStepLimits, AfterAnUpdateADrawsWorthIsUsedAndVsyncTakesAFifthOfAMillisecondMore) {
    struct Case {
        double before;
        bool unusable;
        double after;
    } cases[] = {
        {20.0, true, 20.0 - 1000.0 / 60}, {20.0, false, 20.0 - 1000.0 / 60 - 0.2},
        {16.8, false, 0.0},  // below 0: 0
        {16.8, true, 16.8 - 1000.0 / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << (c.unusable ? " without vsync" : " with vsync"));
        game->mRefreshUnusable = c.unusable;
        AtDecision(c.before, true);
        game->mPassState = TestGame::PassState::AfterUpdate;
        game->mUpdateCarry = -10.0;  // no catch-up updates in this step
        EXPECT_TRUE(game->TimedStep(true));
        EXPECT_NEAR(game->mAccumulatedTime, c.after, 1e-9);
        EXPECT_EQ(game->mPassState, TestGame::PassState::Finished);
    }
}

// Every 100 updates (one second of game time) the loop checks how long they
// took; three checks in a row at 800 ms or less give up refresh pacing.
TEST_F(TimedStepLimits, StallCheckAtItsBoundaries) {
    struct Case {
        uint32_t updatesBefore;  // since the last check
        uint32_t took;           // ms since the last check
        int runsBefore;
        int runsAfter;
        bool unusable;
    } cases[] = {
        {99, 800, 0, 1, false}, {99, 801, 2, 0, false}, {99, 800, 1, 2, false},
        {99, 800, 2, 3, true},  {98, 0, 2, 2, false},   {99, 0, 2, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.updatesBefore << " updates, " << c.took << " ms, " << c.runsBefore
                                        << " runs");
        game->mRefreshUnusable = false;
        AtDecision(0.0, false);  // with vsync and nothing new since the draw: an update
        const uint32_t now = world.clock.Milliseconds();
        game->mStallUpdates = c.updatesBefore;
        game->mStallCheckTime = now - c.took;
        game->mStallRunCount = c.runsBefore;
        game->TimedStep(true);
        EXPECT_EQ(game->mStallRunCount, c.runsAfter);
        EXPECT_EQ(game->mRefreshUnusable, c.unusable);
        const bool checked = c.updatesBefore == 99;
        EXPECT_EQ(game->mStallUpdates, checked ? 0u : c.updatesBefore + 1);
        EXPECT_EQ(game->mStallCheckTime, checked ? now : now - c.took);
    }
    // Only at normal speed and when no demo plays.
    game->mRefreshUnusable = false;
    game->mSpeed = 2.0;
    AtDecision(0.0, false);
    game->mStallUpdates = 99;
    game->mStallRunCount = 2;
    game->mStallCheckTime = world.clock.Milliseconds();
    game->TimedStep(true);
    EXPECT_EQ(game->mStallUpdates, 99u);
    EXPECT_FALSE(game->mRefreshUnusable);
}

// The statistics written to the debugger output when the main loop ends.
TEST_F(LoopFixture, StatisticsAtTheEndOfTheLoop) {
    struct Case {
        int64_t drawTime, blitTime;
        const char* expected;
    } cases[] = {
        {400, 600,
         "Seconds       = 2.5\r\n"
         "Sleep Count   = 3\r\n"
         "Update Count  = 1234\r\n"
         "Draw Count    = 57\r\n"
         "Draw Time     = 400\r\n"
         "Screen Blt    = 600\r\n"
         "Avg FPS       = 57\r\n"},
        {0, 0,  // nothing was timed: no frame rate
         "Seconds       = 2.5\r\n"
         "Sleep Count   = 3\r\n"
         "Update Count  = 1234\r\n"
         "Draw Count    = 57\r\n"
         "Draw Time     = 0\r\n"
         "Screen Blt    = 0\r\n"},
        {1500, 0,  // 57 000 / 1500, integer division
         "Seconds       = 2.5\r\n"
         "Sleep Count   = 3\r\n"
         "Update Count  = 1234\r\n"
         "Draw Count    = 57\r\n"
         "Draw Time     = 1500\r\n"
         "Screen Blt    = 0\r\n"
         "Avg FPS       = 38\r\n"},
    };
    // Ends the loop at its first update, with the counts of the case.
    struct CountedGame : TestGame {
        using TestGame::TestGame;
        uint32_t end = 0;
        int64_t drawTime = 0, blitTime = 0;
        void TickUpdate() override {
            TestGame::TickUpdate();
            mSleepCount = 3;
            mUpdateCount = 1234;
            mDrawCount = 57;
            mDrawTimeTotal = drawTime;
            mScreenBlitTotal = blitTime;
            world.clock.Set(end);
            Shutdown();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        world.debugOutput.clear();
        auto counted = std::make_unique<CountedGame>(world);
        counted->Configure();
        counted->StartUp();
        counted->mLoadingDone = true;
        counted->end = world.clock.Milliseconds() + 2500;
        counted->drawTime = c.drawTime;
        counted->blitTime = c.blitTime;
        counted->RunMainLoop();
        const size_t at = world.debugOutput.find("Seconds");
        ASSERT_NE(at, std::string::npos) << world.debugOutput;
        const std::string block = world.debugOutput.substr(at, std::strlen(c.expected));
        EXPECT_EQ(block, c.expected);
        EXPECT_EQ(world.debugOutput.find("Avg FPS") != std::string::npos, c.drawTime + c.blitTime > 0);
        counted.reset();
    }
}

TEST_F(LoopFixture, DeferredMessagesAreHandledOneAPassBeforeTheNextUpdate) {
    world.arguments = {"-record", "-demofile=" + world.File("messages.dmo")};
    Start();
    const std::vector<Brisk::DeferredMessage> messages = {Message(platform::msg::kKeyDown, 65),
                                                          Message(platform::msg::kKeyUp, 65),
                                                          Message(platform::msg::kMouseMove, 0, (50u << 16) | 40u)};
    for (const Brisk::DeferredMessage& m : messages) game->QueueMessage(m);
    const auto before = RecordTexts(*game->GetDemo()).size();
    bool updated = false;
    for (const Brisk::DeferredMessage& m : messages) {
        game->RunLoopPass(updated);
        EXPECT_EQ(world.log.Count("Message " + std::to_string(m.message)), 1);
        EXPECT_EQ(game->mUpdateCount, 0);
    }
    EXPECT_EQ(game->mPassState, TestGame::PassState::TimedStep);
    const auto records = RecordTexts(*game->GetDemo());
    EXPECT_EQ(std::vector<std::string>(records.begin() + long(before), records.end()),
              (std::vector<std::string>{"key down 65", "key up 65", "pointer 40,50"}));

    game->QueueMessage(Message(Brisk::kMessageClose));
    game->mPassState = TestGame::PassState::PumpMessages;
    game->RunLoopPass(updated);
    EXPECT_TRUE(game->IsShuttingDown());
    EXPECT_FALSE(game->RunLoopPass(updated));
}

// Fast-forward replays every record on its way (a key every 7 updates), muted,
// and unmutes once the target is reached.
TEST_F(LoopFixture, FastForwardReachesItsTargetThroughDueRecordsAndUnmutes) {
    const std::string file = world.File("keys.dmo");
    RecordRun(file, 120, [](TestGame& g) {
        if (g.mUpdateCount % 7 == 0 && g.GetDeferredMessages().empty() &&
            g.mPassState != TestGame::PassState::PumpMessages)
            g.QueueMessage(Message(platform::msg::kKeyDown, 65));
    });
    struct Watched : TestGame {
        using TestGame::TestGame;
        int mutedAt50 = -1;
        void TickUpdate() override {
            TestGame::TickUpdate();
            if (mUpdateCount == 50) mutedAt50 = mMuteCount;
        }
    };
    world.arguments = {"-play", "-demofile=" + file};
    auto watched = std::make_unique<Watched>(world);
    Watched* w = watched.get();
    game = std::move(watched);
    game->Configure();
    game->mFastForwardTarget = 100;
    game->StartUp();
    game->mLoadingDone = true;
    for (int i = 0; i < 1000 && game->mUpdateCount < 100; ++i) game->LoopStep();
    EXPECT_GE(game->mUpdateCount, 100);
    EXPECT_FALSE(game->GetDemo()->Failed()) << game->GetDemo()->Failure();
    EXPECT_GE(game->GetDemo()->NextRecordTick(), 100);  // every record before the target was played
    EXPECT_EQ(w->mutedAt50, 1);  // muted while fast-forwarding
    game->LoopStep();
    EXPECT_EQ(game->mMuteCount, 0);
    EXPECT_FALSE(game->mFastForwardMuted);
    EXPECT_EQ(world.sound->stops, 1);
}

TEST_F(LoopFixture, LoadingThreadReportsProgressAndCompletesOnTheMainThread) {
    Start([](TestGame& g) { g.resourcesToLoad = 4; });
    game->mLoadingDone = false;
    EXPECT_EQ(game->GetLoadingThreadProgress(), 0.0);
    game->LaunchLoadingThread();
    game->Release(3);
    ASSERT_TRUE(WaitFor([this] { return game->mLoadingCount == 3; }));
    EXPECT_DOUBLE_EQ(game->GetLoadingThreadProgress(), 0.75);
    game->Release(1);
    ASSERT_TRUE(WaitFor([this] { return bool(game->mLoadingDone); }));
    EXPECT_EQ(game->loadingCompletedCalls, 0);  // only the main thread handles completion
    EXPECT_TRUE(game->mLoadingRunning);
    EXPECT_TRUE(game->UpdateStep());
    EXPECT_TRUE(game->UpdateStep());
    EXPECT_EQ(game->loadingCompletedCalls, 1);
    EXPECT_FALSE(game->mLoadingRunning);
    EXPECT_EQ(game->GetLoadingThreadProgress(), 1.0);
    // The volumes applied at completion respect the mute.
    EXPECT_DOUBLE_EQ(world.music->volumes.back(), 0.85);
}

TEST_F(LoopFixture, LoadingProgressWithNothingToLoad) {
    Start();
    game->mLoadingDone = false;
    game->LaunchLoadingThread();
    ASSERT_TRUE(WaitFor([this] { return bool(game->mLoadingDone); }));
    EXPECT_EQ(game->GetLoadingThreadProgress(), 0.0);
    game->UpdateStep();
    EXPECT_EQ(game->GetLoadingThreadProgress(), 1.0);
}

TEST_F(LoopFixture, LoadingStopsOnShutdown) {
    Start([](TestGame& g) { g.resourcesToLoad = 10; });
    game->mLoadingDone = false;
    game->LaunchLoadingThread();
    game->Release(2);
    ASSERT_TRUE(WaitFor([this] { return game->mLoadingCount == 2; }));
    game->Shutdown();
    game->JoinLoadingThread();
    EXPECT_TRUE(game->mLoadingDone);
    EXPECT_EQ(game->mLoadingCount, 2);
    EXPECT_EQ(game->loadingCompletedCalls, 0);
}

// Destroying the application while the loading thread still works (an early
// exit) stops the thread before the objects it uses are deleted.
TEST_F(LoopFixture, DestructionJoinsTheLoadingThreadFirst) {
    // Loading work that keeps using an object the application owns until it
    // is told to stop; the class leaves the stopping to the engine.
    struct BusyLoader : Brisk::BriskAppBase {
        explicit BusyLoader(TestWorld& w) : BriskAppBase(std::make_unique<TestFactory>(w)) {}
        void LoadingThreadWork() override {
            while (!IsShuttingDown()) {
                // One resource: some work, then the resource manager is used.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
                while (std::chrono::steady_clock::now() < until) {
                }
                (void)mResourceManager->ErrorText();
                std::atomic_thread_fence(std::memory_order_seq_cst);
                ++rounds;
            }
        }
        std::atomic<int> rounds{0};
    };
    auto loader = std::make_unique<BusyLoader>(world);
    loader->LaunchLoadingThread();
    ASSERT_TRUE(WaitFor([&] { return loader->rounds > 1; }));
    loader.reset();  // a use after the deletion would be reported by AddressSanitizer
}

TEST_F(LoopFixture, LoadingFailureIsShownAndEndsTheLoopOnTheMainThread) {
    Start([](TestGame& g) {
        g.resourcesToLoad = 3;
        g.failOnResource = true;
    });
    game->mLoadingDone = false;
    game->LaunchLoadingThread();
    game->Release(1);
    ASSERT_TRUE(WaitFor([this] { return bool(game->mLoadingDone); }));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(game->mQuitRequest);
    const int updates = game->mUpdateCount;
    const int draws = game->mDrawCount;
    EXPECT_FALSE(game->LoopStep());
    EXPECT_TRUE(game->IsShuttingDown());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Failed to load resource 0");
    // The step ends with the shutdown: the failed game is neither started nor
    // updated nor painted.
    EXPECT_EQ(game->loadingCompletedCalls, 0);
    EXPECT_EQ(game->mUpdateCount, updates);
    EXPECT_EQ(game->mDrawCount, draws);
}

// A fatal resource error on the loading thread ends the process from the
// main thread, after its message was shown there.
TEST_F(LoopFixture, ExitRequestedOnTheLoadingThreadIsCarriedOutByTheMainThread) {
    struct FatalLoader : TestGame {
        using TestGame::TestGame;
        void LoadingThreadWork() override {
            mResourceManager->ParseResourcesFile("properties\\missing.xml");
            ReportResourceError(true);
            returned = true;
        }
        std::atomic<bool> returned{false};
    };
    auto loader = std::make_unique<FatalLoader>(world);
    loader->Configure();
    loader->StartUp();
    loader->LaunchLoadingThread();
    ASSERT_TRUE(WaitFor([&] { return bool(loader->mLoadingDone); }));
    EXPECT_TRUE(loader->returned);
    EXPECT_FALSE(world.log.Has("Exit 0"));
    EXPECT_EQ(boxes.Count(), 0u);
    bool updated = false;
    EXPECT_THROW(while (loader->RunLoopPass(updated)) {}, ProcessExit);
    EXPECT_TRUE(world.log.Has("Exit 0"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Resource file not found: properties\\missing.xml");
}

TEST_F(LoopFixture, InactiveGameSleepsBeforeEachUpdateOnceLoaded) {
    Start();
    game->UpdateStep();  // handles the loading completion
    game->mActive = false;
    game->pendingRequests = 2;
    const uint32_t t0 = world.clock.Milliseconds();
    game->UpdateStep();
    EXPECT_EQ(world.clock.Milliseconds() - t0, 100u);
    EXPECT_EQ(game->requestsCarriedOut, 2);
    EXPECT_EQ(world.music->fadeSteps, 2);
}

// The cursor thread moves the software cursor itself when no present is
// coming soon, and otherwise leaves the position for the next present.
TEST_F(LoopFixture, CursorThreadMovesTheCursorOnlyBetweenPresents) {
    for (bool presentDue : {false, true}) {
        SCOPED_TRACE(presentDue ? "present coming" : "no present coming");
        TearDown();
        world.cursorShows = 0;
        // The pointer keeps moving while the loop pumps messages; the loop
        // ends once the cursor thread has taken three positions.
        int x = 100;
        int seen = 0, lastWanted = -1, lastDrawn = -1;
        world.windows.onPoll = [&] {
            if (!game || game->IsShuttingDown()) return;
            // One move per pump: the pump takes messages until none waits.
            if (world.windows.polls % 2 == 1)
                world.windows.messages.push_back({platform::WindowRole::Main, platform::msg::kMouseMove, 0,
                                                  platform::PackWords(++x, 50)});
            int wx = 0, wy = 0, dx = 0, dy = 0;
            game->GetDisplay()->GetWantedCursorPosition(wx, wy);
            game->GetDisplay()->GetDrawnCursorPosition(dx, dy);
            if (wx != lastWanted || dx != lastDrawn) ++seen;
            lastWanted = wx;
            lastDrawn = dx;
            if (seen >= 4) game->QueueMessage(Message(Brisk::kMessageClose));
        };
        Start();
        ASSERT_TRUE(game->DrawAndPresent());  // the cursor is handled once a frame was drawn
        const size_t presents = world.presents.size();
        game->mPaused = true;  // no further presents
        const uint32_t now = world.clock.Milliseconds();
        game->mNextPresentTime = presentDue ? now + 0x40000000u : now - 1000;
        int drawnBefore = 0, y = 0;
        game->GetDisplay()->GetDrawnCursorPosition(drawnBefore, y);
        game->RunMainLoop();
        EXPECT_FALSE(game->mCursorThreadRunning);
        EXPECT_EQ(world.presents.size(), presents);
        int wantedX = 0, drawnX = 0;
        game->GetDisplay()->GetWantedCursorPosition(wantedX, y);
        game->GetDisplay()->GetDrawnCursorPosition(drawnX, y);
        EXPECT_GT(wantedX, 100);  // the cursor thread followed the pointer
        if (presentDue) {
            // Only the wanted position moved; nothing was drawn or shown.
            EXPECT_EQ(drawnX, drawnBefore);
            EXPECT_EQ(world.cursorShows, 0);
        } else {
            // The paused loop presented nothing, yet the moves reached the
            // screen, shown by the main thread.
            EXPECT_GT(drawnX, 100);
            EXPECT_GE(world.cursorShows, 1);
        }
        EXPECT_FALSE(world.shownOffMainThread);
        world.windows.onPoll = {};
    }
}

// A cursor moved on the primary between frames is shown by the next pass of
// the loop without a frame being painted or presented, and not while the
// display cannot show anything.
TEST_F(LoopFixture, CursorMovedBetweenFramesIsShownWithoutAFrame) {
    Start();
    ASSERT_TRUE(game->DrawAndPresent());
    game->probe.paintEveryTick = false;  // nothing to paint from now on
    const size_t presents = world.presents.size();
    bool updated = false;
    const auto passUntilPumped = [&] {
        game->mPassState = TestGame::PassState::Finished;  // the next pass pumps messages
        return game->RunLoopPass(updated);
    };
    Brisk::DDInterface& display = *game->GetDisplay();

    std::thread([&display] { display.MoveSoftwareCursor(40, 30); }).join();  // the cursor thread
    ASSERT_TRUE(passUntilPumped());
    EXPECT_EQ(world.cursorShows, 1);
    RunFor(100);  // frames come and go: nothing new to show
    EXPECT_EQ(world.cursorShows, 1);
    EXPECT_EQ(world.presents.size(), presents);

    // While the screen saver runs nothing is shown; the change waits.
    display.MoveSoftwareCursor(41, 30);
    game->mScreensaverRunning = true;
    ASSERT_TRUE(passUntilPumped());
    EXPECT_EQ(world.cursorShows, 1);
    game->mScreensaverRunning = false;
    ASSERT_TRUE(passUntilPumped());
    EXPECT_EQ(world.cursorShows, 2);

    // A lost display is left to the rebuild that the next present starts.
    world.FailPresents(true);
    world.clock.Advance(20);
    game->probe.Invalidate();
    game->DrawAndPresent();
    display.MoveSoftwareCursor(42, 30);
    ASSERT_TRUE(passUntilPumped());
    EXPECT_EQ(world.cursorShows, 2);
    EXPECT_FALSE(world.shownOffMainThread);
}
