/*
 * Tests the application base class through TestGame, a game bound to a TestWorld that stands in
 * for the platform and records what the engine does in world.log, its settings, its debug output
 * and its display. They cover start-up order and its failures at each step, command-line handling,
 * demo seeding, the single-instance lock, display fallback, shutdown, muting, focus, dialogs and
 * deferred deletion, browser opening, the exit-time 3D questions, pixel tinting and image copies,
 * crash text, the error log and the global pointers. MessageBoxRecorder captures the message boxes
 * instead of showing them, and most checks read the order or presence of logged events.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/app/tests/AppTestSupport.h"
#include "engine/base/MersenneTwister.h"
#include "engine/graphics/CelAnimation.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/MemoryImage.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/MessageBoxRecorder.h"

using namespace apptest;
using Brisk::DeferredMessage;

namespace {

// Each test gets a fresh recorder, world and game. The recorder is declared first, so it is built
// before and destroyed after the world and the game; boxes shown while the game is being destroyed
// are still recorded.
class AppFixture : public ::testing::Test {
protected:
    // Builds and configures the game without starting it, for tests that set fields or call single
    // steps before start-up, or that never start it.
    void Make() {
        game = std::make_unique<TestGame>(world);
        game->Configure();
    }
    // Configures and then runs the whole start-up, leaving the game ready for loop steps.
    void Start() {
        Make();
        game->StartUp();
    }
    // The game is destroyed here while the world and the recorder still exist, so its destructor
    // can still log, save settings and show boxes.
    void TearDown() override { game.reset(); }

    platform::MessageBoxRecorder boxes;
    TestWorld world;
    std::unique_ptr<TestGame> game;
};

// "<text> hh:mm:ss <ticks>", as the error log writes its lines.
bool IsErrorLogLine(const std::string& line, const std::string& text) {
    // rfind at position 0 is a prefix test. For "first 12:34:56 1234", rest is "12:34:56 1234": 13
    // characters, colons at 2 and 5, a space at 8, digits at 0, 1, 3, 4, 6 and 7.
    if (line.rfind(text + " ", 0) != 0) return false;
    const std::string rest = line.substr(text.size() + 1);
    // The minimum of 10 characters makes at least one tick digit required after the space.
    if (rest.size() < 10 || rest[2] != ':' || rest[5] != ':' || rest[8] != ' ') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
    // Everything from position 9 to the end must be digits, so trailing text or an empty tick
    // count rejects the line.
    return rest.find_first_not_of("0123456789", 9) == std::string::npos;
}

// Only the message kind is set; the other fields keep their defaults.
DeferredMessage CloseMessage() {
    DeferredMessage m;
    m.message = Brisk::kMessageClose;
    return m;
}

}  // namespace

TEST_F(AppFixture, ProgramEntryRunsStartUpLoopAndShutdownInOrder) {
    TestGame* running = nullptr;
    // The hook is installed before the game exists, so it reads the game through running, which is
    // set after Make. The IsShuttingDown test stops it queueing further closes while the shutdown
    // itself polls.
    world.windows.onPoll = [&running] {
        // Closes once the loading thread has finished and the loop has handled it.
        if (running && running->loadingCompletedCalls > 0 && !running->IsShuttingDown())
            running->QueueMessage(CloseMessage());
    };
    Make();
    running = game.get();
    game->resourcesToLoad = 2;
    game->ReleaseAll();
    game->RunProgram();

    // "display:TakeFullScreen" is the full-screen set-up of the display,
    // "display:SetWindowedMode" after the shutdown the restored display mode.
    const char* order[] = {"Configure", "CommandArguments", "InstanceFolder", "ChangeDirectory", "PreLoadSettings",
                           "CreateInvisibleWindow", "PreDisplayInit", "CreateFullScreen 800x600", "MakeDisplay",
                           "display:TakeFullScreen", "MakeSound", "MakeMusic", "StartUpHook", "Show",
                           "LoadingCompleted", "OnShutdown", "PreShutdown", "StopAllMusic", "display:SetWindowedMode",
                           "Hide", "PostMainLoop", "ShutdownGame"};
    // Each event is searched from just after the previous match, so the list checks relative order
    // while other events may come in between.
    int last = -1;
    for (const char* event : order) {
        const int at = world.log.IndexOf(event, last + 1);
        ASSERT_GT(at, last) << event << " missing or out of order";
        last = at;
    }
    // The widget manager learns the screen size after the hook before the display.
    EXPECT_NE(game->screenWidthAtPreDisplayInit, 800);
    EXPECT_EQ(game->GetWidgetManager()->GetScreenWidth(), 800);
    EXPECT_EQ(game->GetWidgetManager()->GetScreenHeight(), 600);
    EXPECT_TRUE(game->mInitialized);
    EXPECT_EQ(game->loadingCompletedCalls, 1);
    // Both resources were loaded, so the progress reaches exactly 1.0.
    EXPECT_EQ(game->GetLoadingThreadProgress(), 1.0);
    EXPECT_FALSE(game->mCursorThreadRunning);
    EXPECT_EQ(world.changedDirectory, "/opt/zelq");
    // Preset to a non-zero value so that a read which leaves it untouched cannot pass as a cleared
    // flag.
    uint32_t inProgress = 7;
    // A clean run ends with the InProgress setting written back as 0.
    EXPECT_TRUE(world.settings.Dword("Veltrane Studio\\Zelq", "InProgress", inProgress));
    EXPECT_EQ(inProgress, 0u);
    EXPECT_NE(world.debugOutput.find("Update Count  = "), std::string::npos);
    EXPECT_NE(world.debugOutput.find("Resource Loading Time: "), std::string::npos);
    EXPECT_NE(world.debugOutput.find("Loading Completed Time: "), std::string::npos);
}

TEST_F(AppFixture, ErrorThrownDuringStartUpIsShownCaptionedMessage) {
    // The hook throws after the display and sound are made; the exception text becomes the box
    // text unchanged, and the game's ShutdownGame never runs.
    struct BrokenGame : TestGame {
        using TestGame::TestGame;
        void StartUpHook() override { throw std::runtime_error("Cannot read scripts\\init.lua"); }
    } broken(world);
    broken.RunProgram();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Message");
    EXPECT_EQ(boxes.Boxes()[0].text, "Cannot read scripts\\init.lua");
    EXPECT_FALSE(world.log.Has("ShutdownGame"));
}

// Each failing step ends the program with its message and exit code; what was
// never made is not touched on the way out.
TEST_F(AppFixture, StartUpFailureAtEachStep) {
    // notReached is a step that must not appear in the log for that case; settingsWritten says
    // whether any settings value exists once the game is gone.
    struct Case {
        const char* name;
        std::function<void(TestWorld&)> arrange;
        int exitCode;
        std::string caption;
        std::string text;
        const char* notReached;
        bool settingsWritten;
    };
    const std::vector<Case> cases = {
        {"no display or sound back-end",
         [](TestWorld& w) {
             w.backend.opens = false;
             w.arguments = {"-bogus"};  // never parsed: no second message
         },
         0, "You need DirectX", "This application requires DirectX to run.  You can get DirectX at ", "CommandArguments",
         false},
        {"invalid command line", [](TestWorld& w) { w.arguments = {"-record", "-bogus"}; }, 0, "FATAL ERROR",
         "Invalid Command Line Param: -bogus", "InstanceFolder", false},
        {"second instance",
         [](TestWorld& w) {
             // The first copy of the program holds the lock (and gets the hand-over).
             static std::unique_ptr<platform::SingleInstance> first;
             // The static pointer keeps the first lock held after the lambda returns, through this
             // case's start-up; the second copy then ends with code 0 and no box.
             first = std::make_unique<platform::SingleInstance>(w.folder.Text(), "Zelq");
             ASSERT_EQ(first->Acquire(), platform::SingleInstance::Result::First);
             w.arguments = {"-recnum=1"};
         },
         0, "", "", "ChangeDirectory", false},
        {"bad demo file", [](TestWorld& w) { w.arguments = {"-play", "-demofile=" + w.File("none.dmo")}; }, 0,
         "FATAL ERROR", "Demo file not found: ", "PreLoadSettings", false},
        {"display cannot be set up",
         [](TestWorld& w) { w.display.Fail("CreatePrimary", platform::DisplayCodes::kGeneric); }, 1, "FATAL ERROR",
         "Failed to initialize DirectDraw: RESULT_SURFACE_FAIL CreateSurface FullScreen Primary: DSERR_GENERIC",
         "MakeSound", true},
    };
    // Each case gets its own recorder and world, so boxes and settings from one case cannot
    // satisfy the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MessageBoxRecorder recorder;
        TestWorld w;
        c.arrange(w);
        {
            // The game lives in an inner scope so its destructor runs before the checks below, as
            // it would when the process exits.
            TestGame g(w);
            g.Configure();
            // StartUp ends the program by throwing ProcessExit, whose code is compared with the
            // case's expected exit code.
            try {
                g.StartUp();
                ADD_FAILURE() << "start-up did not end the program";
            } catch (const ProcessExit& e) {
                EXPECT_EQ(e.code, c.exitCode);
            }
            EXPECT_FALSE(g.mInitialized);
            EXPECT_FALSE(w.log.Has(c.notReached));
        }  // destroyed as at process exit
        EXPECT_FALSE(w.log.Has("StopAllMusic"));
        EXPECT_FALSE(w.log.Has("StartUpHook"));
        if (c.caption.empty()) {
            EXPECT_EQ(recorder.Count(), 0u);
        } else {
            ASSERT_EQ(recorder.Count(), 1u);
            EXPECT_EQ(recorder.Boxes()[0].caption, c.caption);
            // A prefix test, because some texts continue past the checked part, such as the demo
            // file name after "Demo file not found: ".
            EXPECT_EQ(recorder.Boxes()[0].text.rfind(c.text, 0), 0u) << recorder.Boxes()[0].text;
        }
        // Only the display-failure case gets far enough to leave settings values; every earlier
        // failure leaves the settings empty.
        EXPECT_EQ(!w.settings.values.empty(), c.settingsWritten);
    }
}

// A game may take options of its own: each option reaches the game's
// ApplyCommandOption in order, with its value, and the game passes the
// others on to the engine's, which still refuses an unknown one.
TEST_F(AppFixture, AGameTakesOptionsOfItsOwnAndPassesTheOthersOn) {
    struct OptionGame : TestGame {
        using TestGame::TestGame;
        std::vector<std::string> seen;
        // Records each option as name=value, then hands every option except -cheats on to the
        // engine's handling.
        void ApplyCommandOption(const std::string& name, const std::string& value) override {
            seen.push_back(name + "=" + value);
            if (name != "-cheats") TestGame::ApplyCommandOption(name, value);
        }
    };
    // The quotes around the value are removed before it reaches the game, and an option without a
    // value arrives with an empty value, as "-screensaver=".
    world.arguments = {"-cheats=\"all of them\"", "-screensaver"};
    {
        OptionGame g(world);
        g.Configure();
        g.StartUp();
        EXPECT_EQ(g.seen, (std::vector<std::string>{"-cheats=all of them", "-screensaver="}));
        EXPECT_TRUE(g.mScreensaverMode);
        EXPECT_TRUE(g.mInitialized);
        EXPECT_EQ(boxes.Count(), 0u);
    }

    TestWorld other;
    // The unknown -bogus ends the program, so -record never reaches ApplyCommandOption; -cheats
    // without a value still arrives first.
    other.arguments = {"-cheats", "-bogus", "-record"};
    // This game shares the fixture's recorder, which holds no box from the first part, so the
    // count of one is the refusal.
    OptionGame g(other);
    g.Configure();
    EXPECT_THROW(g.StartUp(), ProcessExit);
    EXPECT_EQ(g.seen, (std::vector<std::string>{"-cheats=", "-bogus="})) << "nothing after the unknown option";
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Invalid Command Line Param: -bogus");
}

// A game may also read the arguments in its own way: its ParseCommandParams
// gets them all, once, from the start-up, and hands on those the engine is
// to apply; what it keeps never reaches ApplyCommandOption. A game that has
// parsed them before StartUp is not parsed again.
TEST_F(AppFixture, AGameMayReadTheArgumentsItself) {
    struct ArgumentsGame : TestGame {
        using TestGame::TestGame;
        std::vector<std::vector<std::string>> given;
        std::vector<std::string> applied, levels;
        // Arguments beginning with "level:" are kept by the game; the rest go on to the engine's
        // parser, which applies them as options.
        void ParseCommandParams(const std::vector<std::string>& arguments) override {
            given.push_back(arguments);
            std::vector<std::string> engine;
            for (const std::string& argument : arguments)
                (argument.rfind("level:", 0) == 0 ? levels : engine).push_back(argument);
            TestGame::ParseCommandParams(engine);
        }
        void ApplyCommandOption(const std::string& name, const std::string& value) override {
            applied.push_back(name);
            TestGame::ApplyCommandOption(name, value);
        }
    };
    world.arguments = {"level:3", "-screensaver", "level:x y"};
    {
        ArgumentsGame g(world);
        g.Configure();
        try {
            g.StartUp();
        } catch (const ProcessExit&) {
            FAIL() << "the program ended: " << (boxes.Count() ? boxes.Boxes()[0].text : "");
        }
        // Exactly one call with the full, unfiltered list shows that StartUp parsed the arguments
        // once.
        EXPECT_EQ(g.given, (std::vector<std::vector<std::string>>{world.arguments}));
        EXPECT_EQ(g.levels, (std::vector<std::string>{"level:3", "level:x y"}));
        EXPECT_EQ(g.applied, (std::vector<std::string>{"-screensaver"}));
        EXPECT_TRUE(g.mScreensaverMode);
        EXPECT_TRUE(g.mInitialized);
    }
    ArgumentsGame early(world);
    early.Configure();
    // Parsing before StartUp; the single entry in given afterwards shows that StartUp did not
    // parse them a second time.
    early.ParseCommandLine();
    early.StartUp();
    EXPECT_EQ(early.given.size(), 1u);
    EXPECT_EQ(early.applied, (std::vector<std::string>{"-screensaver"}));
    EXPECT_EQ(boxes.Count(), 0u);
}

// A replayed demo draws the same numbers as its recording: both generators
// get the recorded seed.
TEST_F(AppFixture, PlayedDemoSeedsBothRandomGenerators) {
    const std::string file = world.File("seed.dmo");
    {
        TestWorld recording;
        // The recording's seed comes from its clock, 777, and is written into the demo when the
        // run ends.
        recording.clock.Set(777);
        recording.arguments = {"-record", "-demofile=" + file};
        TestGame g(recording);
        g.Configure();
        g.StartUp();
        EXPECT_EQ(g.RandomSeed(), 777u);
    }  // the run ends: the demo is written
    world.arguments = {"-play", "-demofile=" + file};
    // A different clock value, so a seed of 777 in the replay can only come from the demo file.
    world.clock.Set(5555);
    Start();
    ASSERT_TRUE(game->GetDemo()->IsPlaying());
    EXPECT_EQ(game->RandomSeed(), 777u);
    // The next std::rand value must match the first value after srand(777), and the engine
    // generator's next number must match a fresh MersenneTwister(777).
    const int drawn = std::rand();
    std::srand(777);
    EXPECT_EQ(drawn, std::rand());
    EXPECT_EQ(Brisk::EngineRandom().Next(), Brisk::MersenneTwister(777).Next());
}

// A second copy of the program ends before it leaves any trace: it neither
// rotates numbered demos nor writes one, and the first copy comes to the
// front. The copies are two processes.
TEST_F(AppFixture, SecondCopyHandsOverAndLeavesNoTrace) {
    // The demo files below use relative names and land in this temporary folder.
    platform::TempFolder here{"brisk-instance-", platform::TempFolder::kEnter};
    // An existing numbered demo: if the second copy rotated numbered demos, this file would be
    // moved or replaced.
    std::ofstream("briskapp1.dmo") << "old";
    // The second copy is forked before the first one starts its threads, and
    // waits until the first holds the lock.
    int go[2];
    // The pipe is a start signal. The child's read returns one byte only when the parent writes
    // it; if the parent closes its end without writing, the read returns 0 and the child exits
    // with 4.
    ASSERT_EQ(pipe(go), 0);
    // fork copies only the calling thread, so locks held by other threads would stay locked for
    // ever in the child.
    ASSERT_TRUE(platform::OtherThreads().empty()) << "a forked child would inherit their locks";
    // Flushes stdio buffers so the child does not write out the parent's pending output a second
    // time.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(go[1]);
        char byte = 0;
        // Code 3 means the signal arrived. ProcessExit replaces it with the program's own exit
        // code; a start-up that returns without ending leaves 3, which fails the expected 0.
        int code = read(go[0], &byte, 1) == 1 ? 3 : 4;
        if (code == 3) {
            TestWorld second;
            second.arguments = {"-recnum=1"};
            // Both copies use the same instance folder, so they contend for the same lock.
            second.instanceFolder = world.folder.Text();  // the first copy's lock
            TestGame copy(second);
            copy.Configure();
            try {
                copy.StartUp();
            } catch (const ProcessExit& e) {
                code = e.code;
            }
        }
        // _Exit skips destructors and exit handlers, so the child's copy of the fixture and the
        // test framework is not torn down or reported twice.
        std::_Exit(code);
    }
    close(go[0]);
    Start();  // the first copy holds the lock
    // Read before signalling and asserted only after the wait, so the child is always released and
    // reaped, even when the lock was not taken.
    const bool locked = game->GetSingleInstance() != nullptr;
    EXPECT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    // hung means the child was still running after 30 seconds; text carries how it ended.
    const platform::ChildEnd end = platform::WaitForChild(child, std::chrono::seconds(30));
    ASSERT_FALSE(end.hung) << "the second copy did not end: " << end.text;
    ASSERT_TRUE(locked);
    ASSERT_TRUE(end.exited) << end.text;
    EXPECT_EQ(end.code, 0);
    // The old numbered demo remains and no second one was written.
    EXPECT_TRUE(std::filesystem::exists("briskapp1.dmo"));
    EXPECT_FALSE(std::filesystem::exists("briskapp2.dmo"));

    // The first copy's next pass brings its window to the front.
    world.log.Clear();
    bool updated = false;
    // The hand-over arrives asynchronously, so up to 50 passes are run about 10 ms apart; each
    // pass is forced into the message-pumping state so it handles pending messages.
    for (int i = 0; i < 50 && !world.log.Has("RestoreAndRaise"); ++i) {
        game->mPassState = TestGame::PassState::PumpMessages;
        game->RunLoopPass(updated);
        if (!world.log.Has("RestoreAndRaise")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(world.log.Has("RestoreAndRaise"));
}

TEST_F(AppFixture, UnreadableResourceManifestEndsTheProgram) {
    // Entering the temporary folder makes the relative properties path resolve inside it.
    platform::TempFolder folder{"brisk-app-", platform::TempFolder::kEnter};
    std::filesystem::create_directories("properties");
    // A well-formed manifest with one empty Init group.
    std::ofstream("properties/resources.xml") << "<ResourceManifest><Resources id=\"Init\"/></ResourceManifest>";
    Start();
    game->LoadResourceManifest();  // readable: nothing happens
    EXPECT_EQ(boxes.Count(), 0u);
    std::filesystem::remove("properties/resources.xml");
    // With the file gone, the program ends through ProcessExit after a fatal box naming the path
    // with a backslash separator.
    EXPECT_THROW(game->LoadResourceManifest(), ProcessExit);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes.Boxes()[0].text, "Resource file not found: properties\\resources.xml");
}

// A display that cannot be set up in 3D is set up again without it.
TEST_F(AppFixture, DisplayFailureWith3DRetriesWithout3D) {
    world.d3dTest = std::make_unique<Brisk::D3DTestOutcome>();  // the self-test recommends 3D
    world.backend.renderDevice.available = true;
    // The primary surface creation fails on its first attempt only.
    world.display.Fail("CreatePrimary", platform::DisplayCodes::kGeneric, 1, 1);  // once
    world.settings.SetDword("Veltrane Studio\\Zelq", "Is3D", 1);
    Start();
    EXPECT_TRUE(game->mInitialized);
    EXPECT_FALSE(game->Is3DAccelerated());
    EXPECT_TRUE(game->m3DChanged);
    // Two display set-ups: the first with 3D fails, the second without 3D succeeds and marks the
    // 3D setting as changed.
    EXPECT_EQ(world.DisplayInits(), 2);
    EXPECT_EQ(world.backend.renderDevice.starts, 0);  // the 3D device was never reached
}

TEST_F(AppFixture, ShutdownIsOnceAndOnlyARequestOffTheMainThread) {
    Make();
    // A Shutdown from a thread other than the main one only sets the quit request; the shutdown
    // itself does not begin.
    std::thread other([this] { game->Shutdown(); });
    other.join();
    EXPECT_TRUE(game->mQuitRequest);
    EXPECT_FALSE(game->IsShuttingDown());

    // On the main thread the first call shuts down and the second does nothing, so PreShutdown is
    // logged once.
    game->Shutdown();
    game->Shutdown();
    EXPECT_EQ(world.log.Count("PreShutdown"), 1);

    // Start-up and the loop do nothing after a shutdown.
    game->StartUp();
    game->RunMainLoop();
    EXPECT_FALSE(world.log.Has("ParseCommandLine"));
    EXPECT_FALSE(world.log.Has("Show"));
}

TEST_F(AppFixture, QuitRequestFromAnotherThreadEndsTheLoopAtItsNextTimedStep) {
    Start();
    std::thread other([this] { game->Shutdown(); });
    other.join();
    EXPECT_FALSE(game->IsShuttingDown());
    // The pass state is set to the timed step so that TimedStep acts on the pending quit request
    // as the loop would.
    game->mPassState = TestGame::PassState::TimedStep;
    game->TimedStep(true);
    EXPECT_TRUE(game->IsShuttingDown());
    // Once shutting down, LoopStep reports that the loop should end.
    EXPECT_FALSE(game->LoopStep());
}

TEST_F(AppFixture, MuteCountsAndVolumesSent) {
    struct Case {
        // Each case runs its operations in order on a fresh game. In these cases the sent volume
        // is 0.0 exactly when mMuteCount is above 0, and Muted is saved as 1 exactly when
        // mMuteCount exceeds mAutoMuteCount: "Mu" leaves 0 and 1, so 0.6 is sent and 0 is saved.
        const char* ops;  // m/M: Mute(false)/Mute(true), u/U: Unmute(false)/Unmute(true)
        int muteCount, autoCount;
        double sent;
        uint32_t savedMuted;
    };
    const Case cases[] = {
        {"m", 1, 0, 0.0, 1},  {"MU", 0, 0, 0.6, 0},  {"mMU", 1, 0, 0.0, 1},
        {"u", 0, 0, 0.6, 0},  {"Mu", 0, 1, 0.6, 0},  {"MM", 2, 2, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        TestWorld w;
        TestGame g(w);
        g.Configure();
        g.StartUp();
        g.SetMusicVolume(0.6);
        g.SetSfxVolume(0.6);
        // Counted after the volumes are set, so only the writes made by the mute operations are
        // compared.
        const size_t before = w.music->volumes.size();
        for (const char* op = c.ops; *op; ++op) {
            if (*op == 'm' || *op == 'M') g.Mute(*op == 'M');
            else g.Unmute(*op == 'U');
        }
        EXPECT_EQ(g.mMuteCount, c.muteCount);
        EXPECT_EQ(g.mAutoMuteCount, c.autoCount);
        EXPECT_GT(w.music->volumes.size(), before);  // re-applied every time, even by a no-op unmute
        EXPECT_DOUBLE_EQ(w.music->volumes.back(), c.sent);
        EXPECT_DOUBLE_EQ(w.sound->volumes.back(), c.sent);
        EXPECT_DOUBLE_EQ(g.GetMusicVolume(), 0.6);  // muting never changes the stored volumes
        g.SaveSettings();
        // Preset to a value neither expected answer has, so a read that fills nothing cannot pass.
        uint32_t muted = 9;
        ASSERT_TRUE(w.settings.Dword("Veltrane Studio\\Zelq", "Muted", muted));
        EXPECT_EQ(muted, c.savedMuted);
    }
}

TEST_F(AppFixture, FocusLossMutesAndTellsTheWidgetsInOrder) {
    Start();
    Brisk::WidgetManager& manager = *game->GetWidgetManager();
    manager.PointerPressed(10, 10, 1);  // a button held on the probe
    ASSERT_EQ(manager.GetPressedWidget(), &game->probe);
    world.log.Clear();
    // RefreshFocusState acts only when mActive differs from the focus state it last applied.
    game->mActive = false;
    game->RefreshFocusState();
    // The widgets lose the focus before the hook, then the capture goes, then the held button.
    EXPECT_FALSE(game->managerFocusedAtLostFocus);
    // Exactly these three events, in this order, follow the focus loss, and the music is sent 0.0
    // by the automatic mute.
    EXPECT_EQ(world.log.Events(), (std::vector<std::string>{"LostFocus", "ReleaseCapture", "ProbeReleased"}));
    EXPECT_EQ(manager.GetPressedWidget(), nullptr);
    EXPECT_DOUBLE_EQ(world.music->volumes.back(), 0.0);
    game->RefreshFocusState();  // unchanged: nothing happens
    EXPECT_EQ(world.log.Events().size(), 3u);

    game->mActive = true;
    game->RefreshFocusState();
    EXPECT_TRUE(world.log.Has("GotFocus"));
    EXPECT_TRUE(manager.AppHasFocus());
    // Regaining the focus undoes the automatic mute it made, leaving no mute in force.
    EXPECT_EQ(game->mMuteCount, 0);
    EXPECT_DOUBLE_EQ(world.music->volumes.back(), 0.85);
}

TEST_F(AppFixture, DialogsArePlacedReplacedAndRemoved) {
    Start();
    int deletions = 0;
    auto* first = new CountedDialog(7, false, &deletions);
    game->AttachDialog(first);
    // Width 0: half the screen wide, centred, at one fifth of its height.
    EXPECT_EQ(first->GetBounds(), Brisk::Rect(200, 120, 400, 100));
    EXPECT_EQ(game->FindDialog(7), first);

    game->AttachDialog(first);  // the same dialog again stays as it is
    // Attaching the same dialog again queues nothing for deletion.
    game->ProcessSafeDeletes();
    EXPECT_EQ(deletions, 0);

    // An engine dialog of its own size: not placed, and modal in the tree.
    auto* second = new CountedDialog(7, true, &deletions);
    second->Reposition(10, 20, 300, 90);
    Brisk::WidgetManager& manager = *game->GetWidgetManager();
    // A dialog with an id already shown replaces the old one, so only one dialog with id 7
    // remains.
    game->AttachDialog(second);
    EXPECT_EQ(game->CountDialogs(), 1);
    EXPECT_EQ(first->GetResult(), 0);  // -1 becomes 0 when killed
    EXPECT_EQ(second->GetBounds(), Brisk::Rect(10, 20, 300, 90));
    EXPECT_EQ(second->GetParent(), &manager);
    EXPECT_EQ(deletions, 0);  // the replaced one waits for the deferred deletion
    // The replaced dialog is deleted only when the deferred deletions are processed.
    game->ProcessSafeDeletes();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(game->modalAtShown, second);  // the modal layer is pushed before the hook

    // An id with no dialog is reported as not removed.
    EXPECT_FALSE(game->RemoveDialog(99));
    second->SetResult(2);
    EXPECT_TRUE(game->RemoveDialog(7));
    // The result set before removal is kept, not overwritten by the removal.
    EXPECT_EQ(second->GetResult(), 2);
    EXPECT_EQ(game->modalLayersAtRemoved, 1u);  // the hook runs before the layer is popped
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_TRUE(manager.GetModalStack().empty());
    game->ProcessSafeDeletes();
    EXPECT_EQ(deletions, 2);

    // Dialogs still shown at exit are deleted with the application.
    game->AttachDialog(new CountedDialog(8, false, &deletions));
    game.reset();
    // The third deletion is the dialog never removed, deleted when the game is destroyed.
    EXPECT_EQ(deletions, 3);
}

TEST_F(AppFixture, SafeDeletesWaitUntilTheLoopIsBackAtTheirDepth) {
    Make();
    int deletions[4] = {0, 0, 0, 0};
    // Each dialog is queued while the loop depth is 1, 2 or 3, and that depth is kept with it.
    for (int depth = 1; depth <= 3; ++depth) {
        game->mLoopDepth = depth;
        game->DeferWidgetDeletion(new CountedDialog(depth, false, &deletions[depth]));
    }
    game->mLoopDepth = 2;
    // At depth 2, the deletions queued at depths 2 and 3 run, and the one queued at depth 1 waits.
    game->ProcessSafeDeletes();
    EXPECT_EQ(deletions[1], 0);
    EXPECT_EQ(deletions[2], 1);
    EXPECT_EQ(deletions[3], 1);
    game->mLoopDepth = 0;
    // Back at depth 0, the remaining deletion queued at depth 1 runs.
    game->ProcessSafeDeletes();
    EXPECT_EQ(deletions[1], 1);
}

TEST_F(AppFixture, DialogButtonsReachTheButtonCallbacksWithShiftedIds) {
    struct Recording : TestGame {
        using TestGame::TestGame;
        using TestGame::ButtonPress;
        void ButtonPress(int id) override { pressed.push_back(id); }
        void ButtonDepress(int id) override { released.push_back(id); }
        std::vector<int> pressed, released;
    } g(world);
    // Id 1000 becomes 2000 plus the dialog id (5 gives 2005) and 1001 becomes 3000 plus it (5
    // gives 3005, 6 gives 3006); id 3 reaches neither callback.
    g.DialogButtonPress(5, 1000);
    g.DialogButtonPress(5, 1001);
    g.DialogButtonPress(5, 3);
    g.DialogButtonDepress(6, 1001);
    g.ButtonPress(9, 2);  // a press with a click count forwards to the plain press
    EXPECT_EQ(g.pressed, (std::vector<int>{2005, 3005, 9}));
    EXPECT_EQ(g.released, (std::vector<int>{3006}));
}

TEST_F(AppFixture, OpenInBrowserHandsOnlyWebAddressesToTheOpener) {
    Make();
    EXPECT_TRUE(game->OpenInBrowser("https://example.org/scores", false));
    // While an opening is pending, a second request succeeds without opening the address again.
    EXPECT_TRUE(game->OpenInBrowser("https://example.org/scores", false));  // pending: not opened again
    EXPECT_EQ(world.openedUrls.size(), 1u);
    EXPECT_TRUE(game->mOpeningUrl);

    // Rejected without opening: non-web schemes, plain paths, option-like text, an address with no
    // host and one with a line break.
    for (const char* bad : {"file:///etc/passwd", "/usr/bin/xterm", "--help", "http://", "http://a\nb", "javascript:x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(game->OpenInBrowser(bad, false));
        EXPECT_FALSE(game->mOpeningUrl);
    }
    EXPECT_EQ(world.openedUrls.size(), 1u);

    // When the opener fails, the request fails and nothing stays pending.
    world.urlOpenerWorks = false;
    EXPECT_FALSE(game->OpenInBrowser("http://example.org", false));
    EXPECT_FALSE(game->mOpeningUrl);

    world.urlOpenerWorks = true;
    // The scheme is matched regardless of case; with the second argument true, the report that the
    // address was opened starts the shutdown.
    EXPECT_TRUE(game->OpenInBrowser("HTTP://example.org/buy", true));
    game->OnUrlOpened("HTTP://example.org/buy");
    EXPECT_TRUE(game->IsShuttingDown());
}

// The questions asked at exit about keeping 3D, and what "Is3D" becomes.
TEST_F(AppFixture, HardwareAccelerationQuestionsAtExit) {
    struct Case {
        const char* name;
        bool changed, stored, testGood, threeD, sceneFailed, screensaver;
        platform::BoxAnswer answer;
        // texts lists the first words of each question expected, in order; an empty list means no
        // question is asked.
        std::vector<std::string> texts;  // first words of the questions asked
        int is3D;                        // -1: not written
    };
    const Case cases[] = {
        {"nothing changed", false, false, false, true, false, false, platform::BoxAnswer::Yes, {}, -1},
        {"choice stored before", true, true, false, true, false, false, platform::BoxAnswer::Yes, {}, 1},
        {"self-test recommends", true, false, true, false, false, false, platform::BoxAnswer::Yes, {}, 0},
        {"switched on, keep", true, false, false, true, true, false, platform::BoxAnswer::Yes, {"Hardware Acceleration was"}, 1},
        {"switched on, drop", true, false, false, true, true, false, platform::BoxAnswer::No, {"Hardware Acceleration was"}, -1},
        {"scenes failed, drop", false, false, false, true, true, false, platform::BoxAnswer::No, {"Hardware Acceleration may"}, 0},
        {"scenes failed, keep", false, false, false, true, true, false, platform::BoxAnswer::Yes, {"Hardware Acceleration may"}, -1},
        {"scenes failed, screensaver", false, false, false, true, true, true, platform::BoxAnswer::No, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MessageBoxRecorder recorder(c.answer);
        TestWorld w;
        {
            TestGame g(w);
            g.Configure();
            g.mAutoD3D = false;
            g.StartUp();
            // Start-up's own writes are cleared, so only what happens at exit is checked.
            w.settings.values.clear();
            if (c.stored) w.settings.SetDword("Veltrane Studio\\Zelq", "Is3D", 1);
            if (c.testGood) {
                // A self-test that neither failed nor warned.
                g.mRunD3DTest = true;
                g.GetDisplay()->SetD3DTestRunner(std::make_unique<ScriptedTester>(Brisk::D3DTestOutcome{false, "", ""}));
                ASSERT_TRUE(g.GetDisplay()->RunD3DTest());
            }
            g.GetDisplay()->Set3D(c.threeD);
            g.m3DChanged = c.changed;
            g.mScreensaverMode = c.screensaver;
            g.mSettingsLoaded = false;  // only the questions write settings
            // Set last, just before the game's destruction at the closing brace, which asks the
            // questions.
            Brisk::gSceneBeginFailed = c.sceneFailed;
        }
        // Reset only after the destructor has run, so the flag counts during the questions and
        // does not leak into the next case.
        Brisk::gSceneBeginFailed = false;
        ASSERT_EQ(recorder.Count(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(recorder.Boxes()[i].caption, " Hardware Acceleration Confirmation");
            EXPECT_EQ(recorder.Boxes()[i].buttons, platform::BoxButtons::YesNo);
            EXPECT_EQ(recorder.Boxes()[i].text.rfind(c.texts[i], 0), 0u);
        }
        uint32_t is3D = 0;
        const bool written = w.settings.Dword("Veltrane Studio\\Zelq", "Is3D", is3D);
        // A case that stored Is3D itself may still show that value, so -1 only requires that
        // nothing else was written there.
        if (c.is3D < 0) EXPECT_TRUE(!written || c.stored);
        else EXPECT_EQ(int(is3D), c.is3D);
    }
}

TEST(TintPixel, ComponentsUpTo255ShiftBrighterOnesSaturate) {
    struct Case {
        uint32_t pixel;
        Brisk::Color color;
        uint32_t expect;
    };
    // With no component above 255 each channel becomes (channel × component) >> 8 and a negative
    // component clamps to 0: 0xFF × 255 >> 8 = 0xFE, 0x80 × 128 >> 8 = 0x40. Once one component
    // exceeds 255, each channel becomes channel × component / 255 limited to 0xFF: 0x10 × 510 /
    // 255 = 0x20, 0xC0 × 510 / 255 = 0x180, limited to 0xFF, and alpha 0xFF × 255 / 255 stays
    // 0xFF.
    const Case cases[] = {
        // Opaque white takes every channel above 0 one step down, alpha too.
        {0xFFFFFFFF, Brisk::Color(255, 255, 255, 255), 0xFEFEFEFE},
        {0x80C01040, Brisk::Color(255, 255, 255, 255), 0x7FBF0F3F},
        {0x00000000, Brisk::Color(255, 255, 255, 255), 0x00000000},
        {0xFFFFFFFF, Brisk::Color(0, 0, 0, 0), 0x00000000},
        {0xFF808080, Brisk::Color(255, 0, 128, 255), 0xFE7F0040},
        // One component above 255: every channel is scaled by component / 255.
        {0xFF102040, Brisk::Color(510, 510, 510, 255), 0xFF204080},
        {0xFFC0C0C0, Brisk::Color(510, 510, 510, 510), 0xFFFFFFFF},
        {0xFF808080, Brisk::Color(256, 255, 0, 255), 0xFF808000},
        {0xFF808080, Brisk::Color(-5, 255, 255, 255), 0xFE007F7F},
    };
    for (const Case& c : cases) EXPECT_EQ(Brisk::TintPixel(c.pixel, c.color), c.expect) << std::hex << c.pixel;
}

TEST_F(AppFixture, ImageCopiesTintPixelsOrTheColourTable) {
    Start();
    Brisk::MemoryImage source;
    const uint32_t pixels[4] = {0xFF808080, 0xFFFFFFFF, 0x00000000, 0x80402010};
    // A 2x2 source; the last pixel is half transparent, so the tint reaching alpha is visible.
    ASSERT_TRUE(source.SetBits(pixels, 2, 2));

    // Every pixel is tinted; the copy is a surface-backed image of the display.
    std::unique_ptr<Brisk::DDImage> copy = game->CloneToDisplayImage(&source, Brisk::Color(255, 255, 255, 255));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Display(), game->GetDisplay());
    ASSERT_EQ(copy->mWidth, 2);
    ASSERT_EQ(copy->mHeight, 2);
    // White gives the >> 8 rule on every channel: 0x80 becomes 0x7F and 0x40 becomes 0x3F.
    EXPECT_EQ(std::vector<uint32_t>(copy->PixelData(), copy->PixelData() + 4),
              (std::vector<uint32_t>{0xFE7F7F7F, 0xFEFEFEFE, 0x00000000, 0x7F3F1F0F}));

    // A source in palette form gives a copy with the same indices and a tinted table.
    ASSERT_TRUE(source.Palettize());
    const Brisk::Color bright(510, 510, 510, 255);
    copy = game->CloneToDisplayImage(&source, bright);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->IsPalettized());
    EXPECT_EQ(std::vector<uint8_t>(copy->ColorIndices(), copy->ColorIndices() + 4),
              std::vector<uint8_t>(source.ColorIndices(), source.ColorIndices() + 4));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(copy->ColorTable()[i], Brisk::TintPixel(source.ColorTable()[i], bright)) << i;
    // The first source pixel 0xFF808080 doubles to 0x100 per colour channel, which is limited to
    // 0xFF.
    EXPECT_EQ(copy->PixelData()[0], 0xFFFFFFFFu);  // 0x80 doubled and limited

    // A null source yields an empty pointer.
    EXPECT_FALSE(game->CloneToDisplayImage(nullptr, Brisk::Color::White));

    // A rectangle of the source, drawn at its origin, with the cel grid and animation.
    Brisk::MemoryImage sheet;
    std::vector<uint32_t> words(16);
    // Pixel i has each colour byte equal to 16 × i, so every pixel of the 4x4 sheet is distinct.
    for (size_t i = 0; i < words.size(); ++i) words[i] = 0xFF000000u | uint32_t(i * 0x101010);
    ASSERT_TRUE(sheet.SetBits(words.data(), 4, 4));
    sheet.mNumCols = 2;
    CelAnimation animation;
    sheet.SetAnimation(&animation);
    // The rectangle starts at column 1, row 2 and is 3 wide and 2 high.
    copy = game->CopyToDisplayImage(&sheet, Brisk::Rect(1, 2, 3, 2));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->mWidth, 3);
    EXPECT_EQ(copy->mHeight, 2);
    // Drawn through a drawing context, whose blending may round a channel down by one.
    const auto near = [](uint32_t a, uint32_t b) {
        // Tolerates a difference of one in each of the four bytes.
        for (int shift : {0, 8, 16, 24})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
        return true;
    };
    // Copy pixel (0, 0) comes from sheet (1, 2), index 2 × 4 + 1 = 9; copy pixel (2, 1), index 1 ×
    // 3 + 2 = 5, comes from sheet (3, 3), index 15.
    EXPECT_TRUE(near(copy->PixelData()[0], words[2 * 4 + 1])) << std::hex << copy->PixelData()[0];
    EXPECT_TRUE(near(copy->PixelData()[1 * 3 + 2], words[3 * 4 + 3])) << std::hex << copy->PixelData()[5];
    EXPECT_EQ(copy->mNumCols, 2);
    EXPECT_NE(copy->GetAnimation(), nullptr);
    // The whole sheet, 4 wide, so its last pixel lines up with the source's index 15.
    copy = game->CloneWholeToDisplayImage(&sheet);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->mWidth, 4);
    EXPECT_TRUE(near(copy->PixelData()[15], words[15]));
}

TEST_F(AppFixture, PicturesFromFilesBecomeDisplayImages) {
    platform::TempFolder folder{"brisk-app-", platform::TempFolder::kEnter};
    Start();
    ImageLib::Image picture;
    ASSERT_TRUE(picture.Allocate(3, 2));
    for (int i = 0; i < 6; ++i) picture.GetBits()[i] = 0xFF336699;
    // Written to the entered temporary folder and read back by the game's loader under the same
    // relative name.
    ASSERT_TRUE(ImageLib::WritePngFile("picture.png", &picture));
    std::unique_ptr<Brisk::DDImage> image = game->GetImage("picture.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Display(), game->GetDisplay());
    EXPECT_EQ(image->mWidth, 3);
    EXPECT_EQ(image->PixelData()[5], 0xFF336699u);
    // A file that does not exist yields an empty pointer.
    EXPECT_FALSE(game->GetImage("missing.png"));
}

TEST_F(AppFixture, CrashInfoText) {
    Make();
    // 3723999 ms since loading is 1 h 2 min 3.999 s, shown as 01:02:03: the milliseconds are
    // dropped, not rounded.
    world.clock.Advance((3600 + 2 * 60 + 3) * 1000 + 999);
    const std::string text = game->CrashInfoText();
    EXPECT_NE(text.find("Product: Zelq\r\nVersion: 1.02\r\nTime Loaded: 01:02:03\r\nFullscreen: Yes\r\n"), std::string::npos)
        << text;
    const size_t id = text.find("Primary ThreadId: ");
    ASSERT_NE(id, std::string::npos);
    // 18 is the length of "Primary ThreadId: ", so hex starts at the thread id.
    const std::string hex = text.substr(id + 18);
    EXPECT_GT(hex.size(), 2u);
    // The id is uppercase hex running up to the final "\r\n", which ends the text.
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), hex.size() - 2) << text;
    EXPECT_EQ(hex.substr(hex.size() - 2), "\r\n");
    game->mIsWindowed = true;
    EXPECT_NE(game->CrashInfoText().find("Fullscreen: No\r\n"), std::string::npos);
}

TEST_F(AppFixture, ScreensaverModeWritesMessagesToTheErrorLogInstead) {
    Make();
    // Not entered; the log file is named by its full path.
    platform::TempFolder folder{"scrlog-"};
    const std::string file = folder.Text() + "/ScrError.txt";
    game->mErrorLogFile = file;
    game->mScreensaverMode = true;
    // In screensaver mode the box is written to the log as "text hh:mm:ss ticks" and reported as
    // answered Ok, and the fatal error goes to the same file.
    EXPECT_EQ(game->ShowMessageBox("first", "Caption"), platform::BoxAnswer::Ok);
    game->ShowFatalError("second");
    EXPECT_EQ(boxes.Count(), 0u);

    std::ifstream in(file);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(IsErrorLogLine(lines[0], "first")) << lines[0];
    EXPECT_TRUE(IsErrorLogLine(lines[1], "second")) << lines[1];
}

TEST_F(AppFixture, FatalErrorOffTheMainThreadIsShownByTheMainThread) {
    Start();
    // Off the main thread the fatal error is only queued, so nothing is shown before the next
    // update.
    std::thread worker([this] { game->ShowFatalError("Failed to load image \"gods\""); });
    worker.join();
    EXPECT_EQ(boxes.Count(), 0u);
    // The main thread's update shows the queued box and still reports that the loop can go on.
    EXPECT_TRUE(game->UpdateStep());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes.Boxes()[0].text, "Failed to load image \"gods\"");
}

TEST_F(AppFixture, ClipboardIsLeftAloneDuringPlayback) {
    Start();
    game->SetClipboardText("crash");
    // While a demo plays, clipboard writes are skipped; each write that happens is logged as
    // "Clipboard " and its text.
    game->GetDemo()->SetPlaying(true);
    game->SetClipboardText("replayed");
    EXPECT_TRUE(world.log.Has("Clipboard crash"));
    EXPECT_FALSE(world.log.Has("Clipboard replayed"));
}

TEST_F(AppFixture, GlobalPointerFollowsTheObject) {
    Make();
    // Making the game sets the global app pointer, the image registry and the crash host to it;
    // destroying it clears all three.
    EXPECT_EQ(Brisk::gBriskApp.load(), game.get());
    EXPECT_EQ(Brisk::AppImageRegistry(), static_cast<Brisk::ImageRegistry*>(game.get()));
    EXPECT_EQ(Brisk::gCrashHost.load(), static_cast<Brisk::CrashHost*>(game.get()));
    game.reset();
    EXPECT_EQ(Brisk::gBriskApp.load(), nullptr);
    EXPECT_EQ(Brisk::AppImageRegistry(), nullptr);
    EXPECT_EQ(Brisk::gCrashHost.load(), nullptr);
}
