// libFuzzer target: a saved game's ".lua" companion (the scripts' state
// beside it) on arbitrary text, taken in as Continue takes it and played.
//
// The game as it ships runs once per process: the real application on the
// fake backend, in a copy of the content folder (the shipped scripts, data
// files and templates; stand-ins for the pictures, fonts and sounds the build
// generates). A game is started, played a little and saved without a copy of
// its companion inside, so that the text beside it is what the scripts read.
// Each input is written as that companion and the saved game is loaded
// (CApplication::LoadState: "init_game", then "lua_load" with all it calls).
// A game it takes is played for a while, so that the scripts use what they
// read (the timers, the satisfaction, a pending life scene, the hints), then
// left for the menu, which saves it, and loaded again.
//
// A file refused with one box, whose reason on standard error tells what its
// script state holds, is fine.
// A fault: any other box (a script error, "Lua Error!"; the scripts stopped
// at their bound, which means they would have hung), a box while a taken
// game plays, or a game the game saved itself being refused.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/AppFactory.h"
#include "engine/audio/MusicInterface.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "game/app/CApplication.h"
#include "game/app/CGame.h"
#include "game/core/CProfileManager.h"
#include "game/fuzz/FuzzGameData.h"
#include "game/lua/GameLuaApi.h"
#include "platform/MessageBox.h"
#include "platform/testing/FakeBackend.h"

namespace {

namespace fs = std::filesystem;

class CompanionFactory : public Brisk::AppFactory {
public:
    CompanionFactory(platform::Backend& backend, std::string folder) : AppFactory(backend), mFolder(std::move(folder)) {}
    std::string ProgramFolder() override { return mFolder; }
    void DebugOutput(const std::string&) override {}
    std::unique_ptr<Brisk::ResourceManager> MakeResourceManager(Brisk::BriskAppBase&) override {
        return fuzzgame::MakeStandInResources();
    }
    // No music: the build generates it, and each missing piece would be
    // reported at every input.
    std::unique_ptr<Brisk::MusicInterface> MakeMusicInterface(Brisk::BriskAppBase&) override { return nullptr; }

private:
    std::string mFolder;
};

// Kept until the process ends: the application goes with the process.
k7::CApplication* gApp = nullptr;
std::vector<platform::BoxRequest> gBoxes;
fs::path gFolder;
std::string gSave;       // "saves\<n>"
std::string gSavePath;   // "saves/<n>"
std::string gSavedGame;  // its archive, without a copy of its companion

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz_companion: %s\n", what.c_str());
    for (const platform::BoxRequest& box : gBoxes) std::fprintf(stderr, "  box %s: %s\n", box.caption.c_str(), box.text.c_str());
    __builtin_trap();
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) Fault("cannot write " + path.string());
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Run(const std::string& chunk) {
    if (!gApp->GetLua().RunString(chunk)) Fault("the harness's chunk failed: " + chunk);
}

void Steps(int count) {
    for (int i = 0; i < count; ++i) {
        if (!gApp->UpdateStep()) Fault("the game stopped");
        gApp->UpdateFraction(1.0f);
    }
}

std::shared_ptr<k7::CGame> Game() { return std::dynamic_pointer_cast<k7::CGame>(gApp->GetCurrentState()); }

bool MenuShows() { return gApp->GetRootAgent()->FindWidget("main_menu") && !Game(); }

void RemoveSetAside() {
    for (const auto& entry : fs::directory_iterator(gFolder / "saves"))
        if (entry.path().filename().string().find(".damaged") != std::string::npos) fs::remove(entry.path());
}

void StartGame() {
    std::error_code error;
    // In memory where there is such a folder: the game writes its saves
    // through to the disk, which would take most of the time of an input.
    const fs::path memory = "/dev/shm";
    gFolder = (fs::is_directory(memory, error) ? memory : fs::temp_directory_path()) /
              ("fuzz_companion_" + std::to_string(::getpid()));
    fs::remove_all(gFolder, error);
    fs::copy(BRISK_CONTENT_DIR, gFolder, fs::copy_options::recursive, error);
    if (error) Fault("cannot copy the content: " + error.message());
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(gFolder, ignored);
    });
    Write(gFolder / "game.ini", "[debug]\nno_check=1\n");
    fs::create_directories(gFolder / "config");
    setenv("XDG_CONFIG_HOME", (gFolder / "config").c_str(), 1);
    fs::current_path(gFolder);
    platform::SetMessageBoxSink([](const platform::BoxRequest& box) {
        gBoxes.push_back(box);
        return platform::DefaultAnswer(box.buttons);
    });

    static platform::FakeBackend backend;
    gApp = new k7::CApplication(std::make_unique<CompanionFactory>(backend, gFolder.string()), &k7::RegisterGameLuaApi);
    gApp->Configure();
    gApp->mSingleInstance = false;
    gApp->mIsWindowed = true;
    gApp->StartUp();
    if (!gApp->mInitialized) Fault("the game did not start");
    gApp->LaunchLoadingThread();
    gApp->JoinLoadingThread();
    for (int i = 0; i < 100 && !MenuShows(); ++i) Steps(1);
    if (!MenuShows()) Fault("no menu");

    // A game played for three seconds, saved without its companion inside.
    Run("on_menu_play(main_menu, 'pressed', nil)");
    Steps(300);
    if (!Game()) Fault("Play did not start a game");
    gSave = "saves\\" + std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
    gSavePath = "saves/" + gSave.substr(6);
    Run("shipped_lua_save = lua_save  function lua_save(file) end");
    gApp->SaveState(gSave);
    Run("lua_save = shipped_lua_save  g_game:SetNeedSaving(false)  show_menu()");
    Steps(3);
    gSavedGame = Read(gSavePath);
    if (gSavedGame.empty() || !MenuShows() || !gBoxes.empty()) Fault("the game could not be saved");
}

// What `body` writes on standard error (the reasons of refused files go
// there; the box only tells what became of the file).
template <typename Body>
std::string StandardErrorOf(Body&& body) {
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE* capture = std::tmpfile();
    if (saved < 0 || !capture) {
        body();
        return "";
    }
    dup2(fileno(capture), 2);
    body();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string said;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) said += char(c);
    std::fclose(capture);
    return said;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string companion(reinterpret_cast<const char*>(data), size);
    std::srand(1);
    std::error_code ignored;
    fs::remove("saves/hints.txt", ignored);
    Write(gSavePath, gSavedGame);
    Write(gSavePath + ".lua", companion);
    gBoxes.clear();

    const std::string said = StandardErrorOf([] { gApp->LoadState(gSave); });
    if (!Game()) {
        if (gBoxes.size() != 1 || gBoxes[0].caption != "Message" ||
            gBoxes[0].text.find("The saved game \"" + gSavePath + "\" is damaged.") != 0 ||
            said.find("its script state \"" + gSavePath + ".lua\" holds ") == std::string::npos)
            Fault("the saved game was not taken, and not refused for what its script state holds");
        if (fs::exists(gSavePath) || !MenuShows()) Fault("a refused saved game stayed, or the menu did not come back");
        RemoveSetAside();
        Steps(2);
        if (gBoxes.size() != 1) Fault("a box after the refusal");
        return 0;
    }
    if (!gBoxes.empty()) Fault("a box while the saved game was taken");

    // The scripts use what they read; Menu saves the game.
    Steps(60);
    Run("show_menu()");
    Steps(2);
    if (!gBoxes.empty() || !MenuShows()) Fault("a box while the game played or was saved");

    // What the game saved itself reads back.
    gApp->LoadState(gSave);
    if (!Game() || !gBoxes.empty()) Fault("the game's own save of what it took was refused");
    Steps(5);
    Run("g_game:SetNeedSaving(false)  show_menu()");
    Steps(2);
    if (!gBoxes.empty() || !MenuShows()) Fault("a box after the game's own save was taken");
    return 0;
}
