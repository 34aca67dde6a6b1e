#pragma once
// The game's application in tests: the real application class and the real
// factory, on the fake backend or on SDL's dummy drivers, in a game folder
// of its own (the working directory while the test runs), with the end of
// the process turned into an exception, sound plays recorded, and the Lua
// events and start-up steps noted in order.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/AppFactory.h"
#include "engine/audio/DSoundManager.h"
#include "engine/graphics/ImageFiles.h"
#include "game/app/CApplication.h"
#include "game/demo/DemoSession.h"
#include "game/lua/GameLuaApi.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace gametest {

// Thrown in place of ending the process.
struct ProcessExit {
    int code;
};

// Sound plays by id, in order: every id asked for, and those that got a
// playing copy of a sound.
class RecordingSounds : public Brisk::DSoundManager {
public:
    using DSoundManager::DSoundManager;
    Brisk::SoundInstance* AcquireInstance(int id) override {
        acquired.push_back(id);
        Brisk::SoundInstance* instance = DSoundManager::AcquireInstance(id);
        if (instance) played.push_back(id);
        return instance;
    }
    std::vector<int> acquired;
    std::vector<int> played;
};

// The real factory, in the test's game folder; the end of the process throws.
class GameFactory : public Brisk::AppFactory {
public:
    GameFactory(platform::Backend& backend, std::string folder) : AppFactory(backend), mFolder(std::move(folder)) {}
    std::string ProgramFolder() override { return mFolder; }
    void DebugOutput(const std::string&) override {}
    void TerminateProcess(int code) override { throw ProcessExit{code}; }
    std::unique_ptr<Brisk::SoundManager> MakeSoundManager(Brisk::BriskAppBase& app) override {
        platform::Clock* clock = &app.Clock();
        auto sounds = std::make_unique<RecordingSounds>(Audio().HasOutput() ? &Audio().Mixer() : nullptr,
                                                        [clock] { return clock->Milliseconds(); });
        recordingSounds = sounds.get();
        return sounds;
    }
    RecordingSounds* recordingSounds = nullptr;

private:
    std::string mFolder;
};

// The application with its Lua events and start-up steps noted in order
// ("lua:init", "loading", "StartGame", "catalogues", ...), a hook run after
// every update, and a start-up and catalogues a test can make fail.
class TestApplication : public k7::CApplication {
public:
    explicit TestApplication(std::unique_ptr<GameFactory> factory)
        : CApplication(std::move(factory), &k7::RegisterGameLuaApi), factory(static_cast<GameFactory*>(&Factory())) {}
    ~TestApplication() override { ReleaseLoading(); }

    std::vector<std::string> Steps() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSteps;
    }
    void Note(const std::string& step) {
        std::lock_guard<std::mutex> lock(mMutex);
        mSteps.push_back(step);
    }

    // The loading thread waits for ReleaseLoading before it loads anything.
    void HoldLoading() { mHeld = true; }
    void ReleaseLoading() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mHeld = false;
        }
        mRelease.notify_all();
    }

    void StartUp() override {
        if (beforeStartUp) beforeStartUp();
        CApplication::StartUp();
    }
    void LoadingThreadWork() override {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mRelease.wait(lock, [this] { return !mHeld || mShuttingDown; });
        }
        Note("loading");
        CApplication::LoadingThreadWork();
    }
    void LoadingCompleted() override {
        Note("StartGame");
        CApplication::LoadingCompleted();
    }
    void TickUpdate() override {
        CApplication::TickUpdate();
        ++updates;
        if (afterUpdate) afterUpdate();
    }
    void SaveState(const std::string& file) override {
        Note("SaveState " + file);
        if (aroundSave) aroundSave(true);
        CApplication::SaveState(file);
        if (aroundSave) aroundSave(false);
    }
    void LoadState(const std::string& file) override {
        Note("LoadState " + file);
        CApplication::LoadState(file);
    }
    void SaveSettings() override {
        if (beforeSaveSettings) beforeSaveSettings();
        CApplication::SaveSettings();
    }

    // Saves as the game does, but without reading the save back first: the
    // game's own writer makes a file that loading must refuse.
    void SaveUnchecked(const std::string& file) {
        mCheckSaves = false;
        SaveState(file);
        mCheckSaves = true;
    }

    // Runs a chunk on the general machine; Lua's message, empty on success.
    std::string Run(const std::string& chunk) {
        lua_State* L = GetLua().GetState();
        if (!L) return "no Lua state";
        const int top = lua_gettop(L);
        std::string error;
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK)
            error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, top);
        return error;
    }
    // The value of a global as text ("nil" when unset).
    std::string Global(const std::string& name) {
        lua_State* L = GetLua().GetState();
        if (!L) return "no Lua state";
        lua_getglobal(L, name.c_str());
        const std::string text = lua_isnil(L, -1) ? "nil" : (luaL_tolstring(L, -1, nullptr), lua_tostring(L, -1));
        lua_settop(L, 0);
        return text;
    }

    GameFactory* factory;
    std::function<void()> beforeStartUp;
    std::function<void()> afterUpdate;
    std::function<void()> catalogues;
    // Called with true as a saved game starts being written, with false once it is.
    std::function<void(bool starting)> aroundSave;
    // Called before every save of the settings.
    std::function<void()> beforeSaveSettings;
    int updates = 0;

protected:
    void OnLuaEvent(const std::string& name) override { Note("lua:" + name); }
    std::string SavedGameRefusal(const std::string& archive, const std::optional<std::string>& companion) override {
        return mCheckSaves ? CApplication::SavedGameRefusal(archive, companion) : std::string();
    }
    void LoadGameCatalogues() override {
        Note("catalogues");
        if (catalogues) catalogues();
        CApplication::LoadGameCatalogues();
    }

private:
    mutable std::mutex mMutex;
    std::condition_variable mRelease;
    bool mHeld = false;
    bool mCheckSaves = true;
    std::vector<std::string> mSteps;
};

// Lua checks for test scripts: eq(actual, expected, what) and fails(fn,
// text), which expects fn to raise an error whose message holds the text.
inline const char kLuaChecks[] = R"(
function eq(actual, expected, what)
    if actual ~= expected then
        error(string.format("%s: expected %s, got %s", what or "value", tostring(expected), tostring(actual)), 2)
    end
end
function fails(fn, text)
    local ok, message = pcall(fn)
    if ok then error("expected an error holding '" .. text .. "'", 2) end
    if not string.find(tostring(message), text, 1, true) then
        error("expected an error holding '" .. text .. "', got: " .. tostring(message), 2)
    end
end
)";

// A Lua machine of a test's own (unnamed, no file watching) that collects
// what it reports instead of showing it.
class ScriptMachine : public wv::lua::CLua {
public:
    explicit ScriptMachine(const std::string& id = "") : CLua(id, false) {}
    void OnError(lua_State*, const std::exception* e) override {
        errors += HasErrorMessage() ? GetErrorMessage() : (e ? e->what() : "?");
    }
    // Runs a chunk; what it reported, empty when nothing went wrong.
    std::string Run(const std::string& chunk) {
        errors.clear();
        RunString(chunk);
        return errors;
    }
    std::string errors;
};

// What a failed data-file check leaves: the line of the one file it
// stopped at, and its box as the only one.
inline void ExpectDataCheckFailed(const std::string& printed, const platform::MessageBoxRecorder& boxes,
                                  const std::string& file) {
    EXPECT_EQ(printed, "crc: \"" + file + "\" file crc is not valid");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error!");
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Some files are modified or missing. Game will not run. Try to re-install the game.");
}

#ifdef BRISK_SCREENSHOT_DIR
// Writes a presented frame (X8R8G8B8 pixels) as an opaque picture into the
// build folder, for a person to look at.
inline void WriteScreenshot(const std::vector<uint32_t>& pixels, int width, int height, const std::string& name) {
    ImageLib::Image image;
    ASSERT_TRUE(image.Allocate(width, height));
    for (size_t i = 0; i < pixels.size(); ++i) image.GetBits()[i] = 0xFF000000u | pixels[i];
    const std::string file = std::string(BRISK_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(ImageLib::WritePngFile(file, &image)) << file;
}
#endif

// A game folder as the working directory, with the player's settings in a
// folder of its own inside it.
class GameFolder : public platform::TempFolder {
public:
    GameFolder() : TempFolder("zelq-game-", kEnter) {
        const std::filesystem::path config = Path() / "config";
        std::filesystem::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
#ifdef BRISK_GAME_DIR
    // The content of the staged game folder of this build (which may share
    // its folder with build files).
    void CopyStagedGame() { k7demo::CopyGameContent(BRISK_GAME_DIR, Path()); }
#endif
};

}  // namespace gametest
