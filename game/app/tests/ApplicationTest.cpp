// The game's application on the fake backend, in a small game folder of the
// test's own: configuration from "game.ini" and the desktop, the start-up
// steps and what they leave behind, the scripts' calls, focus, pending saves
// and loads, screen states, failures at each stage, sounds and the shell.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/graphics/ImageFiles.h"
#include "framework/data/CLocalString.h"
#include "framework/data/CStringTable.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/widgets/CLuaWindow.h"
#include "framework/gui/widgets/WidgetOutlines.h"
#include "framework/lua/CFileWatcher.h"
#include "game/app/AppArchive.h"
#include "game/app/CAppState.h"
#include "game/app/CGame.h"
#include "game/app/CLuaLayerWidget.h"
#include "game/app/DataFileCheck.h"
#include "game/app/ProgramEntry.h"
#include "game/app/ShellExecute.h"
#include "game/app/StateFile.h"
#include "game/app/tests/GameTestSupport.h"
#include "game/core/ArchiveFile.h"
#include "game/core/CPlayer.h"
#include "game/core/CProfileManager.h"
#include "platform/UrlOpener.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/FakeBackend.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace gametest {
namespace {

std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Le16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

// A short 16-bit mono WAV file.
std::string Wav() {
    const int16_t samples[4] = {0, 1000, -1000, 0};
    const std::string data(reinterpret_cast<const char*>(samples), sizeof samples);
    return "RIFF" + Le32(uint32_t(36 + data.size())) + "WAVE" + "fmt " + Le32(16) + Le16(1) + Le16(1) + Le32(44100) +
           Le32(88200) + Le16(2) + Le16(16) + "data" + Le32(uint32_t(data.size())) + data;
}

// Scripts that note every call the program makes, with what it passed.
const char kInitLua[] = R"(
calls = {}
function note(text) calls[#calls + 1] = text end
function args(app, root, lua)
    return (app and app.IsCheatsEnabled and "app" or "-") .. "," .. (root and root.Pause and "root" or "-") ..
           "," .. (lua and lua.LoadScript and "lua" or "-")
end
function init(app, root, lua) application = app note("init.lua init " .. args(app, root, lua)) end
function shutdown() note("shutdown") end
function on_switch_screen_mode() note("on_switch_screen_mode") end
function lua_save(file) note("lua_save " .. file) end
function lua_load(file, root) note("lua_load " .. file) end
)";
const char kLoadingLua[] = R"(function init_loading(app, root, lua) note("init_loading " .. args(app, root, lua)) end)";
const char kMainLua[] = R"(function init(app, root, lua) note("main.lua init " .. args(app, root, lua)) end)";

// Pictures in every group (a cursor among them in "Init"), a sound, a group
// nothing loads, a string table, the scripts above and the signature file.
const char kResources[] = R"(<ResourceManifest>
  <Resources id="Init">
    <SetDefaults path="images" idprefix=""/>
    <Image id="init_picture" path="dot"/>
    <Image id="IMAGE_GUI_CURSOR_DRAG" path="dot"/>
  </Resources>
  <Resources id="PreGeneral"><Image id="IMAGE_GUI_CURSOR_NORMAL" path="dot"/></Resources>
  <Resources id="General">
    <Image id="general_a" path="dot"/>
    <Image id="general_b" path="dot"/>
    <SetDefaults path="sounds" idprefix=""/>
    <Sound id="SOUND_X" path="x"/>
  </Resources>
  <Resources id="MainMenu"><SetDefaults path="images" idprefix=""/><Image id="menu_picture" path="dot"/></Resources>
</ResourceManifest>)";

void WriteSignature(const GameFolder& folder) {
    std::string text, error;
    ASSERT_TRUE(k7::MakeSignatureText(folder.Text() + "/", text, error)) << error;
    folder.Write("xml.sig", text);
}

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.Path() / "images");
        ImageLib::Image dot;
        ASSERT_TRUE(dot.Allocate(2, 2));
        ASSERT_TRUE(ImageLib::WritePngFile((folder.Path() / "images" / "dot.png").string(), &dot));
        folder.Write("sounds/x.wav", Wav());
        folder.Write("properties/resources.xml", kResources);
        folder.Write("properties/strings.xml", R"(<data><string id="45" text="Mini"/></data>)");
        // The process-wide table may have been read from another folder already.
        wv::gui::CStringTable::Instance().Load("properties/strings.xml");
        folder.Write("properties/constants.xml", R"(<data><constant group="g" name="n" value="7"/></data>)");
        folder.Write("properties/shapes.xml", "<data/>");
        folder.Write("properties/bonuses.xml", "<data/>");
        folder.Write("properties/amulets.xml", "<data/>");
        folder.Write("properties/stripes.xml",
                     R"(<data><stripe_hyeroglyphics image="general_a" split="1" number="1" offset="0"/></data>)");
        folder.Write("scripts/init.lua", kInitLua);
        folder.Write("scripts/loading.lua", kLoadingLua);
        folder.Write("scripts/main.lua", kMainLua);
        std::filesystem::create_directories(folder.Path() / "saves");
        WriteSignature(folder);
    }
    void TearDown() override { app.reset(); }

    void Configure() {
        app = std::make_unique<TestApplication>(std::make_unique<GameFactory>(backend, folder.Text()));
        app->Configure();
        app->mSingleInstance = false;
    }
    void Start() {
        Configure();
        app->StartUp();
        ASSERT_TRUE(app->mInitialized);
    }
    // The loading thread runs to its end, then one update starts the game.
    void FinishLoading() {
        app->LaunchLoadingThread();
        app->JoinLoadingThread();
        ASSERT_TRUE(app->UpdateStep());
    }
    std::string Calls() {
        EXPECT_EQ(app->Run("joined = table.concat(calls, '|')"), "");
        return app->Global("joined");
    }

    platform::MessageBoxRecorder boxes;
    GameFolder folder;
    platform::FakeBackend backend;
    std::unique_ptr<TestApplication> app;
};

TEST_F(ApplicationTest, ConfigurationFollowsGameIniAndTheDesktop) {
    struct Case {
        const char* what;
        const char* gameIni;  // null: no game.ini
        int desktopWidth, desktopHeight;
        bool fullScreenForced, cheats, checked, outlines, watching, frameRate;
    } cases[] = {
        {"no game.ini", nullptr, 1024, 768, false, false, true, false, false, false},
        {"every switch on", "[Debug]\nCheats=1\nno_check=1\nshow_rect=1\nmonitor_files=1\nfps=1\n", 1024, 768, false,
         true, false, true, true, true},
        {"switches at 0", "[debug]\ncheats=0\nno_check=0\nshow_rect=0\nmonitor_files=0\nfps=0\n", 1280, 1024, false,
         false, true, false, false, false},
        {"desktop of the game's size", nullptr, 800, 600, true, false, true, false, false, false},
        {"desktop one side small", nullptr, 1024, 600, true, false, true, false, false, false},
    };
    // An unsigned data file: the check fails whenever it runs.
    folder.Write("properties/unsigned.xml", "<data/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder.Path() / "game.ini");
        if (c.gameIni) folder.Write("game.ini", c.gameIni);
        backend.windows.desktopW = c.desktopWidth;
        backend.windows.desktopH = c.desktopHeight;
        const size_t boxesBefore = boxes.Count();
        testing::internal::CaptureStdout();
        Configure();
        const std::string printed = testing::internal::GetCapturedStdout();

        EXPECT_EQ(app->mTitle, "Mini 1.02");
        EXPECT_EQ(app->mProductVersion, "1.02");
        EXPECT_EQ(app->mRegistryKey, "Veltrane Studio\\Zelq");
        EXPECT_FALSE(app->mIsWindowed);
        EXPECT_EQ(app->mWidth, 800);
        EXPECT_EQ(app->mHeight, 600);
        EXPECT_EQ(app->mColorDepth, 16);
        EXPECT_EQ(app->mForceFullscreen, c.fullScreenForced);
        EXPECT_EQ(app->IsCheatsEnabled(), c.cheats);
        EXPECT_EQ(boxes.Count() - boxesBefore, c.checked ? 1u : 0u);
        EXPECT_EQ(app->IsShuttingDown(), c.checked);
        EXPECT_EQ(printed.find("crc: ") != std::string::npos, c.checked) << printed;
        EXPECT_EQ(wv::gui::g_ShowLabelOutlines, c.outlines);
        EXPECT_EQ(wv::gui::g_ShowHyperlinkOutlines, c.outlines);
        EXPECT_EQ(!wv::CFileWatcher::IsDisabled(), c.watching);
        EXPECT_EQ(app->IsFrameRateShown(), c.frameRate);
        app.reset();
    }
}

// The strings are read before game.ini says whether files are watched; with
// "monitor_files" on, the strings file is watched all the same, and a script
// asking the table for changes gets an edited file read again, with the texts
// that refer to it expanded anew.
TEST_F(ApplicationTest, WithMonitorFilesAnEditedStringsFileIsReadAgain) {
    folder.Write("game.ini", "[debug]\nmonitor_files=1\n");
    Start();
    wv::gui::CStringTable& table = wv::gui::CStringTable::Instance();
    ASSERT_EQ(table.GetWatcher().GetFileCount(), 1u) << "the strings file is not watched";
    wv::gui::CLocalString title("$45!");
    ASSERT_EQ(title.GetText(), "Mini!");

    folder.Write("properties/strings.xml", R"(<data><string id="45" text="Maxi"/></data>)");
    const timespec later[2] = {{2000000000, 0}, {2000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "properties/strings.xml", later, 0), 0);
    // The watcher looks once a second; the limit only guards against a hang.
    for (int i = 0; i < 1000 && !table.GetWatcher().HasChanges(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(table.GetWatcher().HasChanges());
    EXPECT_EQ(app->Run("string_table():CheckChanges()"), "");
    EXPECT_EQ(table.GetString(45), "Maxi");
    EXPECT_TRUE(title.IsChanged());
    EXPECT_EQ(title.GetText(), "Maxi!");
    EXPECT_FALSE(table.GetWatcher().HasChanges());
    wv::CFileWatcher::SetDisabled(true);
}

// A failed check shows the box and shuts the engine down at once: start-up
// and the main loop do nothing, no window is made, and the game's own
// shutdown still writes "saves\state".
TEST_F(ApplicationTest, FailedDataCheckEndsBeforeTheWindowOpens) {
    std::vector<std::string> windowCalls;
    backend.windows.onCall = [&](const std::string& call) { windowCalls.push_back(call); };
    folder.Write("properties/constants.xml", R"(<data><constant group="g" name="n" value="8"/></data>)");

    testing::internal::CaptureStdout();
    Configure();
    const std::string printed = testing::internal::GetCapturedStdout();
    ExpectDataCheckFailed(printed, boxes, "properties\\constants.xml");
    EXPECT_TRUE(app->IsShuttingDown());

    app->StartUp();
    app->RunMainLoop();
    app->ShutdownGame();
    EXPECT_FALSE(app->mInitialized);
    for (const std::string& call : windowCalls) EXPECT_EQ(call.find("Create"), std::string::npos) << call;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "saves" / "state"));
    EXPECT_TRUE(app->Steps().empty()) << "no script ran";
    backend.windows.onCall = nullptr;
}

// The program entry's one handler: what is thrown while the application is
// made or started is shown captioned "Message" and the run ends with 0
// (without the game's shutdown); a run stopped by the data-file check ends
// through the game's shutdown without a window.
TEST_F(ApplicationTest, ProgramEntryShowsWhatIsThrownAndEndsWithZero) {
    auto make = [this](std::function<void()> beforeStartUp) {
        return [this, beforeStartUp]() -> std::unique_ptr<k7::CApplication> {
            auto made = std::make_unique<TestApplication>(std::make_unique<GameFactory>(backend, folder.Text()));
            made->beforeStartUp = beforeStartUp;
            return made;
        };
    };
    EXPECT_EQ(k7::RunGame([]() -> std::unique_ptr<k7::CApplication> { throw "no room for the game"; }), 0);
    EXPECT_EQ(k7::RunGame(make([] { throw std::runtime_error("the display is gone"); })), 0);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Message");
    EXPECT_EQ(boxes.Boxes()[0].text, "no room for the game");
    EXPECT_EQ(boxes.Boxes()[1].caption, "Message");
    EXPECT_EQ(boxes.Boxes()[1].text, "the display is gone");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "saves" / "state"));

    std::vector<std::string> windowCalls;
    backend.windows.onCall = [&](const std::string& call) { windowCalls.push_back(call); };
    folder.Write("properties/unsigned.xml", "<data/>");
    testing::internal::CaptureStdout();
    EXPECT_EQ(k7::RunGame(make(nullptr)), 0);
    testing::internal::GetCapturedStdout();
    backend.windows.onCall = nullptr;
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Boxes()[2].caption, "Error!");
    for (const std::string& call : windowCalls) EXPECT_EQ(call.find("Create"), std::string::npos) << call;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "saves" / "state"));
}

// The scripts' interface is handed over by the program entry: an application
// made without it is refused with a clear message instead of running every
// script on an empty machine.
TEST_F(ApplicationTest, ApplicationWithoutTheScriptsInterfaceIsRefused) {
    EXPECT_EQ(k7::RunGame([this] {
                  return std::make_unique<k7::CApplication>(std::make_unique<GameFactory>(backend, folder.Text()),
                                                            nullptr);
              }),
              0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Message");
    EXPECT_EQ(boxes.Boxes()[0].text, "The game's application needs the scripts' interface.");
}

// Only "General" counts toward the progress (a group nothing loads does
// not hold the bar back); "Init" is freed once the game has started, and a
// cursor picture from it is dropped with it instead of being drawn from
// freed memory.
TEST_F(ApplicationTest, StartUpLoadsGroupsCountsProgressAndFreesInit) {
    Start();
    Brisk::ResourceManager& resources = *app->mResourceManager;
    EXPECT_NE(resources.GetImage("init_picture"), nullptr);
    EXPECT_NE(resources.GetImage("IMAGE_GUI_CURSOR_NORMAL"), nullptr);
    EXPECT_EQ(resources.GetImage("general_a"), nullptr);
    EXPECT_EQ(app->mLoadingTotal.load(), 3);

    app->mMouseInside = true;
    app->EnableCustomCursors(true);
    app->SetCursorKind(2);
    EXPECT_EQ(app->GetDisplay()->GetSoftwareCursorImage(), resources.GetImage("IMAGE_GUI_CURSOR_DRAG"));

    app->LaunchLoadingThread();
    app->JoinLoadingThread();
    EXPECT_EQ(app->GetLoadingThreadProgress(), 1.0);
    EXPECT_NE(resources.GetImage("general_b"), nullptr);
    EXPECT_EQ(resources.GetImage("menu_picture"), nullptr);
    ASSERT_TRUE(app->UpdateStep());

    EXPECT_EQ(resources.GetImage("init_picture"), nullptr);
    EXPECT_EQ(resources.GetImage("IMAGE_GUI_CURSOR_DRAG"), nullptr);
    EXPECT_EQ(app->GetDisplay()->GetSoftwareCursorImage(), nullptr);
    app->SetCursorKind(0);
    EXPECT_EQ(app->GetDisplay()->GetSoftwareCursorImage(), resources.GetImage("IMAGE_GUI_CURSOR_NORMAL"));
    EXPECT_EQ(boxes.Count(), 0u);
}

// The scripts get the application, the root agent and the machine; "shutdown"
// and "on_switch_screen_mode" wait for the end of loading, and "shutdown" is
// heard once.
TEST_F(ApplicationTest, ScriptsHearTheEventsInOrderAndOnlyOnceLoaded) {
    Start();
    app->SwitchScreenMode(true, false, false);
    EXPECT_EQ(Calls(), "init.lua init app,root,lua|init_loading app,root,lua");

    FinishLoading();
    EXPECT_EQ(Calls(), "init.lua init app,root,lua|init_loading app,root,lua|main.lua init app,root,lua");
    app->SwitchScreenMode(false, false, false);
    app->Shutdown();
    app->Shutdown();
    EXPECT_EQ(Calls(),
              "init.lua init app,root,lua|init_loading app,root,lua|main.lua init app,root,lua|"
              "on_switch_screen_mode|shutdown");
    const std::vector<std::string> expected = {"lua:init",  "lua:init_loading", "loading", "StartGame",
                                               "catalogues", "lua:init", "lua:on_switch_screen_mode",
                                               "lua:shutdown"};
    EXPECT_EQ(app->Steps(), expected);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ApplicationTest, BeforeLoadingHasFinishedScriptsMinimizeButShutdownFiresNothing) {
    Start();
    std::vector<std::string> windowCalls;
    backend.windows.onCall = [&](const std::string& call) { windowCalls.push_back(call); };
    ASSERT_EQ(app->Run("application:Minimize()"), "");
    backend.windows.onCall = nullptr;
    EXPECT_EQ(windowCalls, std::vector<std::string>{"Minimize"});
    app->Shutdown();
    EXPECT_TRUE(app->IsShuttingDown());
    EXPECT_EQ(Calls(), "init.lua init app,root,lua|init_loading app,root,lua");
}

// Focus changes reach the current state at once and the root agent's pause
// counter only once loading has finished; the counter never goes below 0.
// Without the focus every update sleeps, once loading has finished.
TEST_F(ApplicationTest, FocusPausesTheTreeOnceLoaded) {
    struct CountingState : k7::CAppState {
        int gained = 0, lost = 0;
        void GotFocus() override { ++gained; }
        void LostFocus() override { ++lost; }
    };
    Start();
    auto state = std::make_shared<CountingState>();
    app->ChangeState(state);
    const auto& root = app->GetRootAgent();

    app->LostFocus();
    EXPECT_EQ(root->GetPauseCounter(), 0);
    EXPECT_EQ(state->lost, 1);
    app->GotFocus();

    FinishLoading();
    app->LostFocus();
    app->LostFocus();
    app->GotFocus();
    EXPECT_TRUE(root->IsPaused());
    app->GotFocus();
    app->GotFocus();
    EXPECT_EQ(root->GetPauseCounter(), 0);
    EXPECT_EQ(state->gained, 4);
    EXPECT_EQ(state->lost, 3);

    // The update of an unfocused window sleeps 100 ms of the (fake) clock.
    const uint32_t before = backend.clock.Milliseconds();
    app->mHasFocus = false;
    app->TickUpdate();
    EXPECT_EQ(backend.clock.Milliseconds() - before, 100u);
    app->mHasFocus = true;
    app->TickUpdate();
    EXPECT_EQ(backend.clock.Milliseconds() - before, 100u);
}

// Saves and loads asked for by scripts run after the next update, the save
// first; asked for before loading has finished, they are forgotten.
TEST_F(ApplicationTest, PendingSaveAndLoadRunAfterTheNextUpdate) {
    Start();
    ASSERT_EQ(app->Run("application:Save('saves\\\\early')"), "");
    app->TickUpdate();
    EXPECT_EQ(app->GetPendingSaveFile(), "");
    EXPECT_EQ(Calls().find("lua_save"), std::string::npos);

    FinishLoading();
    ASSERT_EQ(app->Run("application:Load('b') application:Save('a')"), "");
    EXPECT_EQ(app->GetPendingSaveFile(), "a");
    EXPECT_EQ(app->GetPendingLoadFile(), "b");
    app->TickUpdate();
    // The saved game's own Lua event ("lua_save") comes between the two.
    std::vector<std::string> steps = app->Steps();
    steps.erase(std::remove_if(steps.begin(), steps.end(), [](const std::string& s) { return s.rfind("lua:", 0) == 0; }),
                steps.end());
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[steps.size() - 2], "SaveState a");
    EXPECT_EQ(steps.back(), "LoadState b");
    EXPECT_EQ(app->GetPendingSaveFile(), "");
    EXPECT_EQ(app->GetPendingLoadFile(), "");
}

// A state joins the root agent; one that asks to be saved is saved under the
// current profile's number when it is left; PauseState steers its counter.
TEST_F(ApplicationTest, ChangeStateSwapsTheStateAndSavesTheOneLeft) {
    struct SavedState : k7::CAppState {
        bool NeedsSaving() const override { return true; }
    };
    Start();
    FinishLoading();
    app->PauseState(true);  // no state: nothing
    auto first = std::make_shared<SavedState>();
    app->ChangeState(first);
    EXPECT_EQ(first->GetParent(), app->GetRootAgent().get());
    app->PauseState(true);
    app->PauseState(false);
    app->PauseState(false);
    EXPECT_EQ(first->GetPauseCounter(), -1);

    // Without a current profile there is nothing to save under.
    auto second = std::make_shared<k7::CAppState>();
    app->ChangeState(second);
    k7::CProfileManager& profiles = k7::CProfileManager::Instance();
    profiles.CreateProfile("Ann");
    profiles.SetCurrentProfile("Ann");
    app->ChangeState(first);
    app->ChangeState(nullptr);  // from the saved state: saved under the profile's number
    const std::vector<std::string> steps = app->Steps();
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const std::string& s) { return s.rfind("SaveState", 0) == 0; }),
              1);
    EXPECT_EQ(steps.back(), "SaveState saves\\" + std::to_string(profiles.GetCurrentProfile()->GetSaveFileNum()));
    EXPECT_EQ(app->GetCurrentState(), nullptr);

    // From a script: nil leaves no state.
    app->ChangeState(second);
    ASSERT_EQ(app->Run("application:ChangeState(nil)"), "");
    EXPECT_EQ(app->GetCurrentState(), nullptr);
}

TEST_F(ApplicationTest, FailingCatalogueShowsItsTextAndEndsThroughTheGamesShutdown) {
    Start();
    app->catalogues = [] { throw "Cannot read properties\\shapes.xml"; };
    FinishLoading();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Message");
    EXPECT_EQ(boxes.Boxes()[0].text, "Cannot read properties\\shapes.xml");
    EXPECT_TRUE(app->IsShuttingDown());
    EXPECT_EQ(Calls(), "init.lua init app,root,lua|init_loading app,root,lua|shutdown");
    EXPECT_NE(app->mResourceManager->GetImage("init_picture"), nullptr) << "nothing more of the start-up ran";

    std::filesystem::remove(folder.Path() / "saves" / "state");
    app->ShutdownGame();
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "saves" / "state"));
    EXPECT_EQ(app->GetLua().GetState(), nullptr);
    EXPECT_EQ(app->GetRootAgent(), nullptr);
}

// A failure of the second "init" call that is not a script error (here an
// argument of a class the machine, opened afresh, does not know) is shown
// in a box captioned "Message", and the start-up goes on.
TEST_F(ApplicationTest, AnExceptionOutOfTheSecondInitIsShownAndStartUpGoesOn) {
    Start();
    app->GetLua().Open();
    FinishLoading();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Message");
    EXPECT_EQ(boxes.Boxes()[0].text, "Trying to use unregistered class");
    EXPECT_FALSE(app->IsShuttingDown());
    EXPECT_EQ(app->mResourceManager->GetImage("init_picture"), nullptr) << "group Init freed";
    lua_State* L = app->GetLua().GetState();
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ApplicationTest, ResourceFailures) {
    // "Init" cannot load: the engine's box, then the process ends with 0.
    folder.Write("properties/resources.xml",
                 "<ResourceManifest><Resources id=\"Init\"><Image id=\"x\" path=\"images/missing\"/></Resources>"
                 "<Resources id=\"General\"><Image id=\"y\" path=\"images/missing\"/></Resources>"
                 "</ResourceManifest>");
    WriteSignature(folder);
    Configure();
    try {
        app->StartUp();
        ADD_FAILURE() << "the start-up went on";
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "FATAL ERROR");
    EXPECT_NE(boxes.Boxes()[0].text.find("images/missing"), std::string::npos) << boxes.Boxes()[0].text;
    app.reset();

    // "General" cannot load: the box comes from the main thread, the game
    // never starts and the loop ends through the normal shutdown.
    folder.Write("properties/resources.xml",
                 "<ResourceManifest><Resources id=\"General\"><Image id=\"y\" path=\"images/missing\"/></Resources>"
                 "</ResourceManifest>");
    WriteSignature(folder);
    Start();
    app->LaunchLoadingThread();
    app->JoinLoadingThread();
    EXPECT_EQ(boxes.Count(), 1u) << "no box from the loading thread";
    app->TimedStep(false);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].caption, "FATAL ERROR");
    EXPECT_TRUE(app->IsShuttingDown());
    const std::vector<std::string> steps = app->Steps();
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "StartGame"), steps.end());
}

// play_sound takes a resource name or a numeric id; an unknown name or an
// id without a sound plays nothing.
TEST_F(ApplicationTest, PlaySoundByNameOrId) {
    Start();
    FinishLoading();
    RecordingSounds* sounds = app->factory->recordingSounds;
    ASSERT_NE(sounds, nullptr);
    const int id = app->GetSoundId("SOUND_X");
    ASSERT_GE(id, 0);
    EXPECT_EQ(app->GetSoundId("SOUND_NONE"), -1);
    ASSERT_EQ(app->Run("play_sound('SOUND_X') play_sound('SOUND_NONE') play_sound(" + std::to_string(id) +
                       ") play_sound(" + std::to_string(id + 1) + ")"),
              "");
    EXPECT_EQ(sounds->acquired, (std::vector<int>{id, -1, id, id + 1}));
    EXPECT_EQ(sounds->played, (std::vector<int>{id, id}));
}

// The desktop's handler gets the web address or the file as its one
// argument; scripts compare the result with 32.
TEST_F(ApplicationTest, ShellExecuteHandsOneArgumentToTheDesktopHandler) {
    static std::vector<std::string> spawned;
    static bool spawnWorks = true;
    spawned.clear();
    const platform::UrlSpawner previous = platform::SetUrlSpawner(+[](const std::string& program, const std::string& arg) {
        spawned.push_back(program + " " + arg);
        return spawnWorks;
    });
    folder.Write("docs/Read Me.txt", "hello");

    EXPECT_GT(k7::ShellExecute("http://example.org/a?b=1;c", "ignored"), 32);
    EXPECT_GT(k7::ShellExecute("docs\\read me.txt", ""), 32);
    EXPECT_EQ(k7::ShellExecute("--help", ""), k7::kShellNotAvailable);
    spawnWorks = false;
    EXPECT_EQ(k7::ShellExecute("http://example.org/", ""), k7::kShellNotAvailable);
    spawnWorks = true;
    EXPECT_EQ(spawned, (std::vector<std::string>{"xdg-open http://example.org/a?b=1;c",
                                                 "xdg-open docs/Read Me.txt", "xdg-open http://example.org/"}));

    Start();
    ASSERT_EQ(app->Run("assert(ShellExecute('http://example.org/', '') > 32)"), "");
    platform::SetUrlSpawner(previous);
}


// ---------------------------------------------------------------- saved games

// A playing screen on the general machine whose scripts note "init_game",
// paused under a window Escape reaches.
std::shared_ptr<k7::CGame> StartPlaying(TestApplication& app) {
    EXPECT_EQ(app.Run("function init_game(game, player) note('init_game ' .. player:GetCoins()) end "
                      "function init_and_start_game() end "
                      "saved_game_windows = {game = {class = 'CGame', key = 'game_key'}, "
                      "                      veil = {key = 'veil_key', pauses = true}}"),
              "");
    auto game = std::make_shared<k7::CGame>(nullptr, &app.GetLua());
    game->SetId("game");
    game->SetKeyHandler("game_key");
    game->GetPlayer().SetCoins(42);
    game->SetPause(true);
    game->AddWidget(std::make_shared<k7::CLuaLayerWidget>("layer", 2));
    app.ChangeState(game);
    auto veil = std::make_shared<wv::gui::CLuaWindow>(&app.GetLua(), wv::gui::CImage(), "veil", 100);
    veil->SetKeyHandler("veil_key");
    app.GetRootAgent()->AddWidget(veil);
    return game;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Leaving a game writes the profile's saved game; loading it brings back the
// tree and the state as one object, tells "init_game" once the whole tree is
// read and then "lua_load"; the leaving state is not saved again.
TEST_F(ApplicationTest, SavedGameComesBackAsTheTreeAndStateItWasWrittenFrom) {
    Start();
    FinishLoading();
    std::shared_ptr<k7::CGame> game = StartPlaying(*app);
    k7::CProfileManager& profiles = k7::CProfileManager::Instance();
    profiles.CreateProfile("Saver");
    profiles.SetCurrentProfile("Saver");
    profiles.GetCurrentProfile()->PrepareSave();
    const std::string number = std::to_string(profiles.GetCurrentProfile()->GetSaveFileNum());
    app->ChangeState(nullptr);
    EXPECT_NE(Calls().find("lua_save saves\\" + number + ".lua"), std::string::npos);
    const std::string saved = ReadFile(folder.Path() / "saves" / number);
    ASSERT_FALSE(saved.empty());

    const auto oldRoot = app->GetRootAgent();
    ASSERT_EQ(app->Run("calls = {}"), "");
    app->LoadState("saves\\" + number);
    auto read = std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState());
    ASSERT_TRUE(read);
    EXPECT_NE(read, game);
    EXPECT_NE(app->GetRootAgent(), oldRoot);
    EXPECT_EQ(read->GetParent(), app->GetRootAgent().get());
    EXPECT_EQ(read->GetPlayer(), game->GetPlayer());
    EXPECT_EQ(read->GetPauseCounter(), 1);
    EXPECT_TRUE(read->NeedsSaving());
    EXPECT_TRUE(read->FindWidget("layer"));
    EXPECT_EQ(Calls(), "init_game 42|lua_load saves\\" + number + ".lua");
    const std::vector<std::string> steps = app->Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "SaveState saves\\" + number), 1);

    // Written again, the tree read back gives the same file.
    app->SaveState("saves\\again");
    EXPECT_EQ(ReadFile(folder.Path() / "saves" / "again"), saved);
    EXPECT_EQ(boxes.Count(), 0u);
    for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.text;
    profiles.DeleteProfile("Saver");
}

// The companion is the scripts' own data; read without trust, a companion
// that carries code is refused and the scripts go on.
TEST_F(ApplicationTest, CompanionIsReadAsData) {
    Start();
    FinishLoading();
    StartPlaying(*app);
    ASSERT_EQ(app->Run(R"(
        function lua_save(file)
            local f = io.open(file, 'wb') f:write(persistence.persist({}, saved_value)) f:close()
        end
        function lua_load(file, root)
            local f = io.open(file, 'rb') local bytes = f:read('*a') f:close()
            local ok, value = pcall(persistence.unpersist, {}, bytes)
            companion = ok and tostring(value.level) or 'refused'
        end
        saved_value = {level = 3})"),
              "");
    app->SaveState("saves\\1");
    app->LoadState("saves\\1");
    EXPECT_EQ(app->Global("companion"), "3");
    ASSERT_EQ(app->Run("saved_value = {level = function() end}"), "");
    app->SaveState("saves\\1");
    app->LoadState("saves\\1");
    EXPECT_EQ(app->Global("companion"), "refused");
}

// A damaged saved game leaves the game as it is, says so once and is set
// aside; without the saves folder nothing is written, read or said.
TEST_F(ApplicationTest, DamagedOrMissingSavesLeaveTheGameAsItIs) {
    Start();
    FinishLoading();
    StartPlaying(*app);
    app->SaveState("saves\\1");
    const std::string saved = ReadFile(folder.Path() / "saves" / "1");
    const auto root = app->GetRootAgent();
    const auto state = app->GetCurrentState();
    for (const std::string& damaged : {saved.substr(0, saved.size() / 2), std::string("not a saved game")}) {
        folder.Write("saves/2", damaged);
        ASSERT_EQ(app->Run("calls = {}"), "");
        app->LoadState("saves\\2");
        EXPECT_EQ(app->GetRootAgent(), root);
        EXPECT_EQ(app->GetCurrentState(), state);
        EXPECT_EQ(Calls(), "");
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "saves" / "2"));
    }
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Message");
    EXPECT_NE(boxes.Boxes()[0].text.find("saves/2.damaged"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_EQ(ReadFile(folder.Path() / "saves" / "2.damaged-2"), "not a saved game");

    std::filesystem::remove_all(folder.Path() / "saves");
    ASSERT_EQ(app->Run("calls = {}"), "");
    app->SaveState("saves\\1");
    app->LoadState("saves\\1");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "saves"));
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(app->GetCurrentState(), state);
    EXPECT_EQ(boxes.Count(), 2u);
}

// Every kind of file a player owns (a saved game, "saves\state" with the
// players and high scores, a player file) is refused when its last byte was
// changed, and when a file of another kind stands in its place: told, with
// what was in memory kept. The player file is of a player with nothing left
// (no lives, level, score or coins), whose archive starts as that of an
// empty list of players does.
TEST_F(ApplicationTest, PlayerFilesChangedInTheLastByteOrOfAnotherKindAreRefused) {
    Start();
    FinishLoading();
    StartPlaying(*app);
    k7::CProfileManager& profiles = k7::CProfileManager::Instance();
    profiles.CreateProfile("Ann");
    profiles.SetCurrentProfile("Ann");
    app->SaveState("saves\\1");
    ASSERT_TRUE(k7::SaveStateFile("saves\\state"));
    const int players = profiles.EnumProfiles();
    k7::CPlayer player;
    player.SetLives(0);
    player.SetLevel(0);
    ASSERT_TRUE(player.Save("saves\\player"));
    const std::filesystem::path saves = folder.Path() / "saves";

    // Each kind: its file as written, and how a copy of bytes put in its
    // place is read: the reason it was refused, or "" when it was taken.
    struct Kind {
        const char* name;
        std::string bytes;
        std::function<std::string(const std::string&)> read;
    };
    size_t told = 0;
    // The box shown (then what was said on standard error, which has the
    // reason); empty when there was none.
    auto box = [&](const std::string& said) {
        const std::vector<platform::BoxRequest> shown = boxes.Boxes();
        return shown.size() > told ? shown[told++].text + "\n" + said : std::string();
    };
    const Kind kinds[] = {
        {"a saved game", ReadFile(saves / "1"),
         [&](const std::string& bytes) {
             folder.Write("saves/2", bytes);
             const auto before = app->GetCurrentState();
             ::testing::internal::CaptureStderr();
             app->LoadState("saves\\2");
             const std::string text = box(::testing::internal::GetCapturedStderr());
             if (!text.empty()) {
                 EXPECT_EQ(app->GetCurrentState(), before);
             }
             return text;
         }},
        {"the players and high scores", ReadFile(saves / "state"),
         [&](const std::string& bytes) {
             folder.Write("saves/state2", bytes);
             ::testing::internal::CaptureStderr();
             const k7::StateFileLoad loaded = k7::LoadStateFile("saves\\state2");
             const std::string said = ::testing::internal::GetCapturedStderr();
             EXPECT_EQ(profiles.EnumProfiles(), players);
             return loaded == k7::StateFileLoad::Loaded ? std::string() : box(said);
         }},
        {"a player file", ReadFile(saves / "player"),
         [&](const std::string& bytes) {
             folder.Write("saves/player2", bytes);
             k7::CPlayer read;
             read.SetLives(9);
             try {
                 read.Load("saves\\player2");
             } catch (const std::runtime_error& e) {
                 EXPECT_EQ(read.GetLives(), 9);
                 return std::string(e.what());
             }
             return std::string();
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_EQ(kind.read(kind.bytes), "");
        std::string changed = kind.bytes;
        changed.back() = char(changed.back() ^ 0x01);
        const std::string reason = kind.read(changed);
        EXPECT_NE(reason.find("its checksum does not match its content"), std::string::npos)
            << (reason.empty() ? "the file was taken" : reason);
        for (const Kind& other : kinds)
            if (&other != &kind) {
                EXPECT_NE(kind.read(other.bytes), "") << other.name << " was taken";
            }
    }
    EXPECT_EQ(told, boxes.Count());
}

// A save killed at any point leaves the previous save readable: a child
// process writes saves over and over and is killed at a random moment.
TEST_F(ApplicationTest, SaveKilledWhileWritingLeavesAReadableSave) {
    Start();
    FinishLoading();
    std::shared_ptr<k7::CGame> game = StartPlaying(*app);
    // A bigger tree, so that the kill often lands inside a write.
    for (int i = 0; i < 200; ++i) game->AddWidget(std::make_shared<k7::CLuaLayerWidget>("l" + std::to_string(i), 1));
    game->GetPlayer().SetCoins(-1);
    app->SaveState("saves\\1");
    // The children save on after the fork: no other thread may hold a lock then.
    ASSERT_TRUE(platform::OtherThreads().empty()) << "a forked child would inherit their locks";
    std::mt19937 random(20261214);
    for (int run = 0; run < 25; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int coins = run * 1000;; ++coins) {
                game->GetPlayer().SetCoins(coins);
                app->SaveState("saves\\1");
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        k7::SavedGame read;
        std::string error;
        ASSERT_EQ(k7::ReadArchiveFile("saves\\1", k7::kMaxSavedGameBytes,
                                      [&](Brisk::ArchiveReader& ar) { k7::ReadSavedGame(ar, read); }, &error),
                  k7::ArchiveReadResult::Read)
            << "run " << run << ": " << error;
        auto state = std::dynamic_pointer_cast<k7::CGame>(read.state);
        ASSERT_TRUE(state);
        EXPECT_GE(state->GetPlayer().GetCoins(), -1);
    }
    // Loading removes what the killed writers left behind.
    app->LoadState("saves\\1");
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "saves"))
        EXPECT_EQ(entry.path().filename(), "1");
    EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
}  // namespace gametest
