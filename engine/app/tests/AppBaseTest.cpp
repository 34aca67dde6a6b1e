#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/MersenneTwister.h"
#include "engine/app/tests/AppTestSupport.h"
#include "platform/testing/MessageBoxRecorder.h"

using namespace apptest;
using Brisk::DeferredMessage;

namespace {

class AppFixture : public ::testing::Test {
protected:
    void Make() {
        game = std::make_unique<TestGame>(world);
        game->Configure();
    }
    void Start() {
        Make();
        game->StartUp();
    }
    void TearDown() override { game.reset(); }

    platform::MessageBoxRecorder boxes;
    TestWorld world;
    std::unique_ptr<TestGame> game;
};

// "<text> hh:mm:ss <ticks>", as the error log writes its lines.
bool IsErrorLogLine(const std::string& line, const std::string& text) {
    if (line.rfind(text + " ", 0) != 0) return false;
    const std::string rest = line.substr(text.size() + 1);
    if (rest.size() < 10 || rest[2] != ':' || rest[5] != ':' || rest[8] != ' ') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
    return rest.find_first_not_of("0123456789", 9) == std::string::npos;
}

DeferredMessage CloseMessage() {
    DeferredMessage m;
    m.message = Brisk::kMessageClose;
    return m;
}

}  // namespace

TEST_F(AppFixture, ProgramEntryRunsStartUpLoopAndShutdownInOrder) {
    TestGame* running = nullptr;
    world.configureWindows = [&](FakeWindows& w) {
        w.onDispatch = [&running, &w] {
            // Closes once the loading thread has finished and the loop has handled it.
            if (running && running->loadingCompletedCalls > 0 && !running->IsShuttingDown())
                running->QueueMessage(CloseMessage());
            return false;
        };
    };
    Make();
    running = game.get();
    game->resourcesToLoad = 2;
    game->ReleaseAll();
    game->RunProgram();

    const char* order[] = {"Configure", "ParseCommandLine", "SingleInstance", "ChangeDirectory", "PreLoadSettings",
                           "CreateInvisibleWindow", "PreDisplayInit", "SetScreenSize 800x600",
                           "CreateMainWindow fullscreen", "MakeDisplay", "Display.Init fullscreen", "MakeSound",
                           "MakeMusic", "StartUpHook", "ShowMainWindow", "LoadingCompleted", "OnShutdown",
                           "PreShutdown", "StopAllMusic", "RestoreDisplayMode", "HideMainWindow", "PostMainLoop",
                           "ShutdownGame"};
    int last = -1;
    for (const char* event : order) {
        int at = world.log.IndexOf(event);
        ASSERT_GT(at, last) << event << " missing or out of order";
        last = at;
    }
    EXPECT_TRUE(game->mInitialized);
    EXPECT_EQ(game->loadingCompletedCalls, 1);
    EXPECT_EQ(game->GetLoadingThreadProgress(), 1.0);
    EXPECT_FALSE(game->mCursorThreadRunning);
    EXPECT_EQ(world.changedDirectory, "/opt/zelq");
    uint32_t inProgress = 7;
    EXPECT_TRUE(world.settings.Dword("Veltrane Studio\\Zelq", "InProgress", inProgress));
    EXPECT_EQ(inProgress, 0u);
    EXPECT_NE(world.debugOutput.find("Update Count  = "), std::string::npos);
    EXPECT_NE(world.debugOutput.find("Resource Loading Time: "), std::string::npos);
}

TEST_F(AppFixture, ErrorThrownDuringStartUpIsShownCaptionedMessage) {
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
        {"no display or sound back-end", [](TestWorld& w) { w.platformAvailable = false; }, 0, "You need DirectX",
         "This application requires DirectX to run.  You can get DirectX at ", "ParseCommandLine", false},
        {"invalid command line",
         [](TestWorld& w) { w.configureCommandLine = [](FakeCommandLine& c) { c.parseOk = false; }; }, 0, "", "",
         "SingleInstance", false},
        {"second instance",
         [](TestWorld& w) { w.configureCommandLine = [](FakeCommandLine& c) { c.instanceOk = false; }; }, 0, "", "",
         "ChangeDirectory", false},
        {"bad demo file",
         [](TestWorld& w) {
             w.configureDemo = [](FakeDemo& d) {
                 d.playing = true;
                 d.loadOk = false;
             };
         },
         0, "FATAL ERROR", "Invalid demo file.", "PreLoadSettings", false},
        {"display cannot be set up",
         [](TestWorld& w) { w.configureDisplay = [](FakeDisplay& d) { d.initResults = {Brisk::RESULT_SURFACE_FAIL}; }; },
         1, "FATAL ERROR", "Failed to initialize DirectDraw: RESULT_SURFACE_FAIL no surface", "MakeSound", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MessageBoxRecorder recorder;
        TestWorld w;
        c.arrange(w);
        {
            TestGame g(w);
            g.Configure();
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
            EXPECT_EQ(recorder.Boxes()[0].text.rfind(c.text, 0), 0u) << recorder.Boxes()[0].text;
        }
        EXPECT_EQ(!w.settings.values.empty(), c.settingsWritten);
    }
}

// A replayed demo draws the same numbers as its recording: both generators
// get the recorded seed.
TEST_F(AppFixture, PlayedDemoSeedsBothRandomGenerators) {
    world.configureDemo = [](FakeDemo& d) {
        d.playing = true;
        d.seed = 777;
    };
    world.clock.Set(5555);
    Start();
    EXPECT_EQ(game->mRandomSeed, 777u);
    const int drawn = std::rand();
    std::srand(777);
    EXPECT_EQ(drawn, std::rand());
    EXPECT_EQ(Brisk::EngineRandom().Next(), Brisk::MersenneTwister(777).Next());
}

TEST_F(AppFixture, UnreadableResourceManifestEndsTheProgram) {
    Start();
    game->LoadResourceManifest();  // readable: nothing happens
    EXPECT_EQ(world.resources->loaded, "properties\\resources.xml");
    world.resources->manifestOk = false;
    EXPECT_THROW(game->LoadResourceManifest(), ProcessExit);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes.Boxes()[0].text, "Failed to open properties\\resources.xml");
}

TEST_F(AppFixture, DisplayFailureWith3DRetriesWithout3D) {
    world.configureDisplay = [](FakeDisplay& d) {
        d.threeD = true;
        d.initResults = {Brisk::RESULT_SURFACE_FAIL, Brisk::RESULT_OK};
    };
    world.settings.SetDword("Veltrane Studio\\Zelq", "Is3D", 1);
    Start();
    EXPECT_TRUE(game->mInitialized);
    EXPECT_FALSE(game->Is3DAccelerated());
    EXPECT_TRUE(game->m3DChanged);
    EXPECT_EQ(world.log.Count("Display.Init fullscreen"), 2);
}

TEST_F(AppFixture, ShutdownIsOnceAndOnlyARequestOffTheMainThread) {
    Make();
    std::thread other([this] { game->Shutdown(); });
    other.join();
    EXPECT_TRUE(game->mQuitRequest);
    EXPECT_FALSE(game->IsShuttingDown());

    game->Shutdown();
    game->Shutdown();
    EXPECT_EQ(world.log.Count("PreShutdown"), 1);

    // Start-up and the loop do nothing after a shutdown.
    game->StartUp();
    game->RunMainLoop();
    EXPECT_FALSE(world.log.Has("ParseCommandLine"));
    EXPECT_FALSE(world.log.Has("ShowMainWindow"));
}

TEST_F(AppFixture, QuitRequestFromAnotherThreadEndsTheLoopAtItsNextTimedStep) {
    Start();
    std::thread other([this] { game->Shutdown(); });
    other.join();
    EXPECT_FALSE(game->IsShuttingDown());
    game->mPassState = 1;
    game->TimedStep(true);
    EXPECT_TRUE(game->IsShuttingDown());
    EXPECT_FALSE(game->LoopStep());
}

TEST_F(AppFixture, MuteCountsAndVolumesSent) {
    struct Case {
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
        uint32_t muted = 9;
        ASSERT_TRUE(w.settings.Dword("Veltrane Studio\\Zelq", "Muted", muted));
        EXPECT_EQ(muted, c.savedMuted);
    }
}

TEST_F(AppFixture, FocusLossMutesAndTellsTheWidgetsInOrder) {
    Start();
    world.log.Clear();
    game->mActive = false;
    game->RefreshFocusState();
    EXPECT_EQ(world.log.Events(),
              (std::vector<std::string>{"FocusLost", "LostFocus", "ReleaseCapture", "ReleasePressedButtons"}));
    EXPECT_DOUBLE_EQ(world.music->volumes.back(), 0.0);
    game->RefreshFocusState();  // unchanged: nothing happens
    EXPECT_EQ(world.log.Events().size(), 4u);

    game->mActive = true;
    game->RefreshFocusState();
    EXPECT_TRUE(world.log.Has("GotFocus"));
    EXPECT_EQ(game->mMuteCount, 0);
    EXPECT_DOUBLE_EQ(world.music->volumes.back(), 0.85);
}

TEST_F(AppFixture, DialogsArePlacedReplacedAndRemoved) {
    Start();
    int deletions = 0;
    auto* first = new FakeDialog(7, false, 0, &deletions);
    game->AttachDialog(first);
    // Width 0: half the screen wide, centred, at one fifth of its height.
    EXPECT_EQ(first->x, 200);
    EXPECT_EQ(first->y, 120);
    EXPECT_EQ(first->w, 400);
    EXPECT_EQ(first->h, 100);
    EXPECT_EQ(game->FindDialog(7), first);

    game->AttachDialog(first);  // the same dialog again stays as it is
    game->ProcessSafeDeletes();
    EXPECT_EQ(deletions, 0);

    auto* second = new FakeDialog(7, true, 300, &deletions);
    game->AttachDialog(second);
    EXPECT_EQ(game->CountDialogs(), 1);
    EXPECT_EQ(first->result, 0);  // -1 becomes 0 when killed
    EXPECT_EQ(second->w, 0);      // a sized dialog is not placed
    EXPECT_EQ(deletions, 0);      // the replaced one waits for the deferred deletion
    game->ProcessSafeDeletes();
    EXPECT_EQ(deletions, 1);
    EXPECT_LT(world.log.IndexOf("PushModal"), world.log.IndexOf("ModalDialogShown"));

    EXPECT_FALSE(game->RemoveDialog(99));
    second->result = 2;
    EXPECT_TRUE(game->RemoveDialog(7));
    EXPECT_EQ(second->result, 2);
    EXPECT_LT(world.log.IndexOf("ModalDialogRemoved"), world.log.IndexOf("PopModal"));
    EXPECT_TRUE(world.widgets->children.empty());
    EXPECT_TRUE(world.widgets->modal.empty());
    game->ProcessSafeDeletes();
    EXPECT_EQ(deletions, 2);

    // Dialogs still shown at exit are deleted with the application.
    game->AttachDialog(new FakeDialog(8, false, 10, &deletions));
    game.reset();
    EXPECT_EQ(deletions, 3);
}

TEST_F(AppFixture, SafeDeletesWaitUntilTheLoopIsBackAtTheirDepth) {
    Make();
    int deletions[4] = {0, 0, 0, 0};
    for (int depth = 1; depth <= 3; ++depth) {
        game->mLoopDepth = depth;
        game->DeferWidgetDeletion(new FakeDialog(depth, false, 1, &deletions[depth]));
    }
    game->mLoopDepth = 2;
    game->ProcessSafeDeletes();
    EXPECT_EQ(deletions[1], 0);
    EXPECT_EQ(deletions[2], 1);
    EXPECT_EQ(deletions[3], 1);
    game->mLoopDepth = 0;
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
    EXPECT_TRUE(game->OpenInBrowser("https://example.org/scores", false));  // pending: not opened again
    EXPECT_EQ(world.openedUrls.size(), 1u);
    EXPECT_TRUE(game->mOpeningUrl);

    for (const char* bad : {"file:///etc/passwd", "/usr/bin/xterm", "--help", "http://", "http://a\nb", "javascript:x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(game->OpenInBrowser(bad, false));
        EXPECT_FALSE(game->mOpeningUrl);
    }
    EXPECT_EQ(world.openedUrls.size(), 1u);

    world.urlOpenerWorks = false;
    EXPECT_FALSE(game->OpenInBrowser("http://example.org", false));
    EXPECT_FALSE(game->mOpeningUrl);

    world.urlOpenerWorks = true;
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
            w.settings.values.clear();
            if (c.stored) w.settings.SetDword("Veltrane Studio\\Zelq", "Is3D", 1);
            w.display->threeD = c.threeD;
            w.display->hasTest = c.testGood;
            g.m3DChanged = c.changed;
            g.mScreensaverMode = c.screensaver;
            g.mSettingsLoaded = false;  // only the questions write settings
            Brisk::gSceneBeginFailed = c.sceneFailed;
        }
        Brisk::gSceneBeginFailed = false;
        ASSERT_EQ(recorder.Count(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(recorder.Boxes()[i].caption, " Hardware Acceleration Confirmation");
            EXPECT_EQ(recorder.Boxes()[i].buttons, platform::BoxButtons::YesNo);
            EXPECT_EQ(recorder.Boxes()[i].text.rfind(c.texts[i], 0), 0u);
        }
        uint32_t is3D = 0;
        const bool written = w.settings.Dword("Veltrane Studio\\Zelq", "Is3D", is3D);
        if (c.is3D < 0) EXPECT_TRUE(!written || c.stored);
        else EXPECT_EQ(int(is3D), c.is3D);
    }
}

TEST(TintPixel, WhiteKeepsThePixelAndBrighterComponentsSaturate) {
    struct Case {
        uint32_t pixel;
        Brisk::Color color;
        uint32_t expect;
    };
    const Case cases[] = {
        {0xFFFFFFFF, Brisk::Color(255, 255, 255, 255), 0xFFFFFFFF},
        {0x80C01040, Brisk::Color(255, 255, 255, 255), 0x80C01040},
        {0xFFFFFFFF, Brisk::Color(0, 0, 0, 0), 0x00000000},
        {0xFF808080, Brisk::Color(255, 0, 128, 255), 0xFF800040},
        {0xFF102040, Brisk::Color(510, 510, 510, 255), 0xFF204080},
        {0xFFC0C0C0, Brisk::Color(510, 510, 510, 510), 0xFFFFFFFF},
        {0xFF808080, Brisk::Color(-5, 255, 255, 255), 0xFF008080},
    };
    for (const Case& c : cases) EXPECT_EQ(Brisk::TintPixel(c.pixel, c.color), c.expect) << std::hex << c.pixel;
}

namespace {
struct TestSource : Brisk::SourceImage {
    bool memory = true;
    int w = 2, h = 2;
    std::vector<uint32_t> pixels{0xFF808080, 0xFFFFFFFF, 0x00000000, 0x80402010};
    std::vector<uint8_t> indices;
    std::vector<uint32_t> table;
    bool IsMemoryImage() const override { return memory; }
    int Width() const override { return w; }
    int Height() const override { return h; }
    const uint32_t* Pixels() const override { return pixels.data(); }
    const std::vector<uint8_t>& ColorIndices() const override { return indices; }
    const std::vector<uint32_t>& ColorTable() const override { return table; }
};
}  // namespace

TEST_F(AppFixture, ImageCopiesTintPixelsOrTheColourTable) {
    Start();
    TestSource source;
    auto copy = game->CloneToDisplayImage(source, Brisk::Color(255, 255, 255, 255));
    ASSERT_TRUE(copy);
    auto* image = static_cast<MemoryImageCopy*>(copy.get());
    EXPECT_EQ(image->pixels, source.pixels);
    EXPECT_TRUE(image->changed);

    source.indices = {0, 1, 1, 0};
    source.table.assign(256, 0xFF808080);
    copy = game->CloneToDisplayImage(source, Brisk::Color(510, 510, 510, 255));
    image = static_cast<MemoryImageCopy*>(copy.get());
    EXPECT_EQ(image->indices, source.indices);
    ASSERT_EQ(image->table.size(), 256u);
    EXPECT_EQ(image->table[0], 0xFFFFFFFFu);

    source.memory = false;
    EXPECT_FALSE(game->CloneToDisplayImage(source, Brisk::Color::White));

    copy = game->CopyToDisplayImage(source, Brisk::Rect(1, 2, 30, 40));
    image = static_cast<MemoryImageCopy*>(copy.get());
    EXPECT_EQ(image->w, 30);
    EXPECT_EQ(image->h, 40);
    EXPECT_EQ(image->drawX, -1);
    EXPECT_EQ(image->drawY, -2);
    EXPECT_TRUE(image->celsCopied);
}

TEST_F(AppFixture, CrashInfoText) {
    Make();
    world.clock.Advance((3600 + 2 * 60 + 3) * 1000 + 999);
    const std::string text = game->CrashInfoText();
    EXPECT_NE(text.find("Product: Zelq\r\nVersion: 1.02\r\nTime Loaded: 01:02:03\r\nFullscreen: Yes\r\n"), std::string::npos)
        << text;
    const size_t id = text.find("Primary ThreadId: ");
    ASSERT_NE(id, std::string::npos);
    const std::string hex = text.substr(id + 18);
    EXPECT_GT(hex.size(), 2u);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), hex.size() - 2) << text;
    EXPECT_EQ(hex.substr(hex.size() - 2), "\r\n");
    game->mIsWindowed = true;
    EXPECT_NE(game->CrashInfoText().find("Fullscreen: No\r\n"), std::string::npos);
}

TEST_F(AppFixture, ScreensaverModeWritesMessagesToTheErrorLogInstead) {
    Make();
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("ScrError-" + std::to_string(::getpid()) + ".txt")).string();
    game->mErrorLogFile = file;
    game->mScreensaverMode = true;
    EXPECT_EQ(game->ShowMessageBox("first", "Caption"), platform::BoxAnswer::Ok);
    game->ShowFatalError("second");
    EXPECT_EQ(boxes.Count(), 0u);

    std::ifstream in(file);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    std::filesystem::remove(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(IsErrorLogLine(lines[0], "first")) << lines[0];
    EXPECT_TRUE(IsErrorLogLine(lines[1], "second")) << lines[1];
}

TEST_F(AppFixture, FatalErrorOffTheMainThreadIsShownByTheMainThread) {
    Start();
    std::thread worker([this] { game->ShowFatalError("Failed to load image \"gods\""); });
    worker.join();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(game->UpdateStep());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes.Boxes()[0].text, "Failed to load image \"gods\"");
}

TEST_F(AppFixture, ClipboardIsLeftAloneDuringPlayback) {
    Start();
    game->SetClipboardText("crash");
    world.demo->playing = true;
    game->SetClipboardText("replayed");
    EXPECT_TRUE(world.log.Has("Clipboard crash"));
    EXPECT_FALSE(world.log.Has("Clipboard replayed"));
}

TEST_F(AppFixture, GlobalPointerFollowsTheObject) {
    Make();
    EXPECT_EQ(Brisk::gBriskApp.load(), game.get());
    game.reset();
    EXPECT_EQ(Brisk::gBriskApp.load(), nullptr);
}
