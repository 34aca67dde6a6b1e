#pragma once
// The game's application object: the engine's application with the game's
// start-up, its general Lua machine, the root of the framework's widget tree
// and the screen state shown now.
//
// A run goes: Configure (before the window exists: names, screen size, the
// profiles from "saves\state", the "game.ini" switches, the data-file check),
// the engine's StartUp, which ends in InitGame (resources "Init" and
// "PreGeneral", cursors, constants, the Lua interface, "scripts\init.lua" and
// "scripts\loading.lua"), the main loop with LoadGeneralResources on the
// loading thread and StartGame once it has finished ("scripts\main.lua", the
// game's catalogues), then ShutdownGame after the loop.
//
// The scripts hear of it through global Lua functions called by name: "init"
// (after init.lua, and again after main.lua), "init_loading", "shutdown",
// "on_switch_screen_mode", "lua_save" and "lua_load", and "lua_load_refused"
// (file, root agent) when the scripts' "lua_load" refused a saved game or
// its scripts ran past their bound, after the game before the load was put
// back. None of them runs before loading has finished, except the first
// "init" and "init_loading".
//
// One application exists per process at a time; Get() finds it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/BriskAppBase.h"
#include "engine/base/ScreenSize.h"
#include "framework/gui/CCursorManager.h"
#include "framework/lua/CLua.h"
#include "game/app/GameServices.h"

namespace wv {
namespace gui {
class CBriskWidgetAgent;
}
}  // namespace wv

namespace k7 {

class CAppState;
class CRecords;
struct SavedGame;

class CApplication : public Brisk::BriskAppBase {
public:
    static const char* const kLuaMachineId;   // "general lua machine"
    static const char* const kProductVersion;  // "1.02"
    static const char* const kRegistryKey;     // "Veltrane Studio\Zelq"
    static const char* const kGameIni;         // "game.ini"
    // The score server's address: the setting, else game.ini's value in
    // that section ("[online]"); empty turns online scores off.
    static const char* const kScoreServerSection;  // "online"
    static const char* const kScoreServerSetting;  // "ScoreServerURL"
    static const char* const kSignatureFile;   // "xml.sig"
    static const char* const kConstantsFile;   // "properties/constants.xml"
    static constexpr int kProductNameString = 45;
    // The game's screen; full screen or windowed, it shows this many pixels.
    static constexpr int kScreenWidth = Brisk::kScreenWidth;
    static constexpr int kScreenHeight = Brisk::kScreenHeight;
    // Milliseconds each update sleeps while the main window has no focus.
    static constexpr int kUnfocusedSleepMs = 100;
    // The most Lua instructions the scripts may run while a saved game is
    // taken in (its "init_game" and "lua_load"): an honest load runs a few
    // thousand, and this many take a fifth of a second; a file that makes
    // them loop is refused at this bound.
    static constexpr int64_t kLoadScriptBudget = 50000000;

    // Registers the scripts' interface (the game's, the framework's and the
    // engine's) on the general Lua machine; InitGame runs it before the
    // first script. It lies in a layer above the application, so the program
    // entry hands it over; an empty one throws std::invalid_argument.
    using LuaInterface = std::function<void(wv::lua::CLua&)>;

    CApplication(std::unique_ptr<Brisk::AppFactory> factory, LuaInterface luaInterface);
    ~CApplication() override;

    // The live application; null when there is none.
    static CApplication* Get();

    // ---- Start-up and shutdown, in the order of a run
    // The engine settings, the profiles, the "game.ini" switches and the
    // data-file check. A failed check shuts the engine down, so that StartUp
    // does nothing and the window never opens.
    void Configure();
    void InitGame();
    // On the loading thread: loads resource group "General" one resource at a
    // time, counting each against the progress total.
    void LoadGeneralResources();
    // On the main thread, once the loading thread has finished.
    void StartGame();
    // After the main loop: writes "saves\state", leaves the current state,
    // takes the widget tree down and closes the Lua machine.
    void ShutdownGame();

    // ---- The engine's hooks
    void StartUpHook() override { InitGame(); }
    void LoadingThreadWork() override { LoadGeneralResources(); }
    void LoadingCompleted() override { StartGame(); }
    void TickUpdate() override { Update(); }
    void GotFocus() override;
    void LostFocus() override;
    // The engine's switch, then (once loading has finished) Lua "on_switch_screen_mode".
    void SwitchScreenMode(bool windowed, bool threeD, bool force) override;
    // Once loading has finished, Lua "shutdown" (on the first call, on the
    // main thread); then the engine's shutdown. At a termination signal the
    // game in play and "saves\state" are written first, and ShutdownGame
    // does not write them again.
    void Shutdown() override;

    // One update tick: a 100 ms sleep while the window has no focus (once
    // loading has finished), the engine's update, then the pending save and
    // the pending load, in that order.
    void Update();

    // ---- What the scripts ask for
    // Makes `state` (may be empty) the current state: a current state that
    // needs saving is written to the current profile's saved game first, then
    // it leaves the root agent and the new one joins it.
    void ChangeState(std::shared_ptr<CAppState> state);
    // The current state's SetPause; nothing without one.
    void PauseState(bool pause);
    // What lies under the pointer changed without a change of state (a
    // dialog came or went): the next update lets the widgets there take the
    // pointer where it is, so that the hover follows without a move.
    void RefreshPointer() { mPointerStale = true; }
    // Remember the file; the next update saves / loads it.
    void Save(const std::string& file) { mPendingSaveFile = file; }
    void Load(const std::string& file) { mPendingLoadFile = file; }
    void Minimize();
    bool IsCheatsEnabled() const { return mCheatsEnabled; }
    // The numeric id of a sound resource; -1 when there is none.
    int GetSoundId(const std::string& name) const;
    // Plays a sound once by its numeric id; nothing for -1 or an unloaded id.
    void PlaySound(int soundId) { PlaySoundEffect(soundId); }

    // ---- Files
    // Saved games: nothing before loading has finished, and nothing at all
    // (not a word either) without the folder of the file. A saved game and
    // the scripts' companion "<file>.lua" are one unit: the text that
    // "lua_save" answers with is written beside it and kept inside the
    // saved game too, and loading puts that copy back when the companion on
    // disk differs (a save cut off between the two files), so the scripts
    // always read the state saved with the game. A save that fails keeps the
    // previous pair and is told in one box (once while the same failure
    // repeats: until a save works); so is a saved game that cannot be read,
    // which is set aside as "<file>.damaged" while the game in play stays.
    // A saved game whose scripts refuse it ("lua_load" answers with the
    // reason, a text) or run past kLoadScriptBudget goes the same way with
    // its companion, once the game before the load has been put back.
    // Every save is read back first (SavedGameRefusal): one that loading
    // would refuse is not written, and is told like a failed save.
    virtual void SaveState(const std::string& file);
    virtual void LoadState(const std::string& file);
    // "saves\state": the profiles and the high scores. A save that fails is
    // told in one box (once while its reason stays the same); without the
    // folder nothing is written or said. Loading first removes what writers
    // killed in the folder left behind.
    void SaveProfiles(const std::string& file);
    void LoadProfiles(const std::string& file);
    // The data-file check against the signature file; false (after the box
    // and the shutdown) when a file failed.
    bool CheckDataFiles(const std::string& signatureFile);

    // ---- What the scripts and the tests reach
    wv::lua::CLua& GetLua() { return mLua; }
    const std::shared_ptr<wv::gui::CBriskWidgetAgent>& GetRootAgent() const { return mRootAgent; }
    const std::shared_ptr<CAppState>& GetCurrentState() const { return mCurrentState; }
    const std::string& GetPendingSaveFile() const { return mPendingSaveFile; }
    const std::string& GetPendingLoadFile() const { return mPendingLoadFile; }
    bool GetArchiveFlag() const { return mArchiveFlag; }
    bool IsFrameRateShown() const { return mShowFrameRate; }

protected:
    // Every Lua event passes here first, on the main thread, with its name.
    virtual void OnLuaEvent(const std::string& /*name*/) {}
    // Why loading would refuse the saved game a save is about to write (its
    // archive and the companion text "lua_save" gave), as LoadState judges
    // it; empty when it would be taken. Runs on temporaries only.
    virtual std::string SavedGameRefusal(const std::string& archive, const std::optional<std::string>& companion);
    // The game's catalogues (shapes, bonuses, amulets, stripe parts), read
    // once the scripts of main.lua are known. A text or exception thrown here
    // is shown and ends the game through its own shutdown.
    virtual void LoadGameCatalogues();

private:
    template <typename... Args>
    void FireLuaEvent(const char* name, const Args&... args);
    // The same, but an exception that is not a script error is thrown on.
    template <typename... Args>
    void FireLuaEventOrThrow(const char* name, const Args&... args);
    // The four custom cursor pictures, looked up again by id: a picture whose
    // group was freed leaves its cursor to the system.
    void ApplyCursorImages();
    void ReadDebugSwitches();
    // The records' scramble byte (a setting), their demo, their score
    // server and their saving.
    void ConfigureRecords();
    // An address that is not usable turns online scores off, with a line on
    // standard error.
    void ConfigureScoreServer(CRecords& records);
    // Writes the current state to the current profile's saved game when it
    // needs saving and there is a current profile.
    void SaveCurrentState();
    // Shows the box of a failed saved game unless it was the last one shown.
    void TellGameSaveFailed(const std::string& message);
    // LoadState's last step: the saved game read becomes the one in play and
    // the scripts take it in, within kLoadScriptBudget; when they refuse it
    // or run past the bound, the game before the load comes back and the
    // pair is set aside with one box.
    void TakeLoadedGame(const std::string& file, const SavedGame& game);

    wv::lua::CLua mLua;
    LuaInterface mLuaInterface;
    std::shared_ptr<wv::gui::CBriskWidgetAgent> mRootAgent;
    std::shared_ptr<CAppState> mCurrentState;
    bool mCheatsEnabled = false;
    bool mArchiveFlag = false;  // the first item of every saved game
    std::string mPendingSaveFile;
    std::string mPendingLoadFile;
    // The reason last told of a failed save of "saves\state"; empty once one worked.
    std::string mStateSaveError;
    // The last save of "saves\state" failed: the players on disk are not those in play.
    bool mProfilesUnsaved = false;
    // The message last told of a failed saved game; empty once one worked.
    std::string mGameSaveError;
    // The shutdown has written the game in play and "saves\state".
    bool mSavedForShutdown = false;

    bool mShowFrameRate = false;  // [debug] "fps"
    // A new screen came under the pointer: the next update lets it take the
    // pointer where it is.
    bool mPointerStale = false;
    bool mCheckDataFiles = true;  // [debug] "no_check" is 0
    wv::gui::CCursorManager::CManagerApplication mCursorApplication;
    // What the particles ask of the game, registered from InitGame on.
    CGameServices mGameServices;
};

}  // namespace k7
