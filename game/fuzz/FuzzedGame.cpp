#include "game/fuzz/FuzzedGame.h"

#include <unistd.h>

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/app/AppFactory.h"
#include "engine/app/WindowProc.h"
#include "engine/audio/MusicInterface.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "game/app/CApplication.h"
#include "game/app/CGame.h"
#include "game/core/CProfileManager.h"
#include "game/fuzz/FuzzGameData.h"
#include "game/lua/GameLuaApi.h"
#include "platform/WindowMessages.h"
#include "platform/testing/FakeBackend.h"

namespace fuzzgame {
namespace {

namespace fs = std::filesystem;

class FuzzedGameFactory : public Brisk::AppFactory {
public:
    FuzzedGameFactory(platform::Backend& backend, std::string folder)
        : AppFactory(backend), mFolder(std::move(folder)) {}
    std::string ProgramFolder() override { return mFolder; }
    void DebugOutput(const std::string&) override {}
    std::unique_ptr<Brisk::ResourceManager> MakeResourceManager(Brisk::BriskAppBase&) override {
        return MakeStandInResources();
    }
    // No music: the build generates it, and each missing piece would be
    // reported at every input.
    std::unique_ptr<Brisk::MusicInterface> MakeMusicInterface(Brisk::BriskAppBase&) override { return nullptr; }

private:
    std::string mFolder;
};

// The copy of the content folder, removed when the process ends.
fs::path gFolder;
// Kept until the process ends: the application goes with the process.
platform::FakeBackend* gBackend = nullptr;

}  // namespace

FuzzedGame::FuzzedGame(const std::string& name) : mName(name) {
    std::error_code error;
    // In memory where there is such a folder: the game writes its saves
    // through to the disk, which would take most of the time of an input.
    const fs::path memory = "/dev/shm";
    // The process id keeps parallel fuzz processes apart: the name "saves" in process 4242 gives
    // "/dev/shm/saves_4242".
    gFolder = (fs::is_directory(memory, error) ? memory : fs::temp_directory_path()) /
              (mName + "_" + std::to_string(::getpid()));
    // Removing first means a folder left under the same name by an earlier run cannot mix with the
    // fresh copy.
    fs::remove_all(gFolder, error);
    fs::copy(BRISK_CONTENT_DIR, gFolder, fs::copy_options::recursive, error);
    if (error) Fault("cannot copy the content: " + error.message());
    // The lambda captures nothing, so it reads the global gFolder when the process exits.
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(gFolder, ignored);
    });
    Write(gFolder / "game.ini", "[debug]\nno_check=1\n");
    fs::create_directories(gFolder / "config");
    // Programs that follow the XDG convention write their per-user config under the copy, not into
    // the real home.
    setenv("XDG_CONFIG_HOME", (gFolder / "config").c_str(), 1);
    fs::current_path(gFolder);
    // Boxes are kept for Fault and for the check after start-up, and answered with the default
    // button at once so nothing waits for a person.
    platform::SetMessageBoxSink([this](const platform::BoxRequest& box) {
        mBoxes.push_back(box);
        return platform::DefaultAnswer(box.buttons);
    });

    gBackend = new platform::FakeBackend();
    // The frames shown are not looked at: kept, they would fill the memory
    // within a few inputs.
    gBackend->display.keepFrames = false;
    mApp = new k7::CApplication(std::make_unique<FuzzedGameFactory>(*gBackend, gFolder.string()),
                                &k7::RegisterGameLuaApi);
    // Configure runs before the flags are set, so the flags it reads are overridden for a windowed
    // game that tolerates other instances.
    mApp->Configure();
    mApp->mSingleInstance = false;
    mApp->mIsWindowed = true;
    mApp->StartUp();
    if (!mApp->mInitialized) Fault("the game did not start");
    // Launching and then joining at once makes loading finish before the first update.
    mApp->LaunchLoadingThread();
    mApp->JoinLoadingThread();
    // At most 100 updates are given for the menu to appear.
    for (int i = 0; i < 100 && !MenuShows(); ++i) Steps(1);
    if (!MenuShows()) Fault("no menu");

    // Play is started through the menu's Lua handler rather than a click, then 300 updates are
    // given for the game state to become current.
    Run("on_menu_play(main_menu, 'pressed', nil)");
    Steps(300);
    if (!Game()) Fault("Play did not start a game");
    // The same save number gives two forms, e.g. 3 gives "saves\\3" as the game names it and
    // "saves/3" as a path on this disk.
    const std::string number =
        std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
    mSave = "saves\\" + number;
    mSavePath = "saves/" + number;
    if (!mBoxes.empty()) Fault("a box while the game started");
}

void FuzzedGame::Fault(const std::string& what) const {
    std::fprintf(stderr, "%s: %s\n", mName.c_str(), what.c_str());
    for (const platform::BoxRequest& box : mBoxes)
        std::fprintf(stderr, "  box %s: %s\n", box.caption.c_str(), box.text.c_str());
    // Trapping makes the fuzzer record the input as a crash.
    __builtin_trap();
}

void FuzzedGame::Write(const fs::path& path, const std::string& bytes) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) Fault("cannot write " + path.string());
}

std::string FuzzedGame::Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Only files in saves whose name holds ".damaged" are removed; errors are ignored.
void FuzzedGame::RemoveSetAside() const {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(gFolder / "saves", error))
        if (entry.path().filename().string().find(".damaged") != std::string::npos) fs::remove(entry.path(), error);
}

void FuzzedGame::Run(const std::string& chunk) const {
    if (!mApp->GetLua().RunString(chunk)) Fault("the harness's chunk failed: " + chunk);
}

bool FuzzedGame::Holds(const std::string& expression) const {
    lua_State* L = mApp->GetLua().GetState();
    const int top = lua_gettop(L);
    // Fault traps, so the stack is restored only on success; then it goes back to its height
    // before the call whatever the expression left.
    if (luaL_loadstring(L, ("return " + expression).c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
        Fault("the harness's expression failed: " + expression);
    const bool holds = lua_toboolean(L, -1) != 0;
    lua_settop(L, top);
    return holds;
}

void FuzzedGame::Steps(int count) const {
    for (int i = 0; i < count; ++i) {
        // Each update is followed by a full fraction, so every step draws the complete state of
        // that update.
        if (!mApp->UpdateStep()) Fault("the game stopped");
        mApp->UpdateFraction(1.0f);
    }
}

void FuzzedGame::Draw() const {
    mApp->DrawAndPresent();
    // Nor are the display's calls, which grow with every frame.
    gBackend->display.calls.clear();
}

std::shared_ptr<k7::CGame> FuzzedGame::Game() const {
    return std::dynamic_pointer_cast<k7::CGame>(mApp->GetCurrentState());
}

bool FuzzedGame::MenuShows() const { return mApp->GetRootAgent()->FindWidget("main_menu") && !Game(); }

// Send only delivers the message; MoveTo, Click and Key then handle the queue once, so their input
// takes effect before they return.
void FuzzedGame::Send(uint32_t message, uint32_t param1, uint32_t param2) const {
    mApp->GetWindowProcedure()->Procedure(Brisk::AppWindow::Main, message, param1, param2);
}

void FuzzedGame::MoveTo(int x, int y) const {
    Send(platform::msg::kMouseMove, 0, platform::PackWords(x, y));
    mApp->HandleQueuedMessage(false);
}

void FuzzedGame::Click(int x, int y) const {
    const uint32_t at = platform::PackWords(x, y);
    Send(platform::msg::kMouseMove, 0, at);
    Send(platform::msg::kLeftButtonDown, platform::kMouseFlagLeft, at);
    Send(platform::msg::kLeftButtonUp, 0, at);
    mApp->HandleQueuedMessage(false);
}

void FuzzedGame::Key(int key) const {
    Send(platform::msg::kKeyDown, uint32_t(key), 1);
    Send(platform::msg::kKeyUp, uint32_t(key), 0xC0000001u);
    mApp->HandleQueuedMessage(false);
}

std::string StandardErrorOf(const std::function<void()>& body) {
    // Flushing first keeps output buffered before the call out of the capture. If dup or tmpfile
    // fails, the body runs uncaptured and the result is empty.
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE* capture = std::tmpfile();
    if (saved < 0 || !capture) {
        if (saved >= 0) close(saved);
        if (capture) std::fclose(capture);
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

}  // namespace fuzzgame
