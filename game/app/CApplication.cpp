#include "game/app/CApplication.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/app/DeveloperTools.h"
#include "engine/app/WidgetManager.h"
#include "engine/base/KeptRandomSequence.h"
#include "framework/data/CStringTable.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "framework/gui/widgets/WidgetOutlines.h"
#include "framework/lua/CFileWatcher.h"
#include "framework/lua/CScriptBudget.h"
#include "framework/lua/CallLuaFunction.h"
#include "framework/lua/Persistence.h"
#include "game/app/AppArchive.h"
#include "game/app/CAppState.h"
#include "game/app/DataFileCheck.h"
#include "game/app/GameWidgetCreators.h"
#include "game/app/StateFile.h"
#include "game/board/CBonus.h"
#include "game/board/CFillShape.h"
#include "game/board/CShape.h"
#include "game/board/CShapeLoader.h"
#include "game/board/CStripe.h"
#include "game/core/ArchiveFile.h"
#include "game/core/CConstantsStore.h"
#include "game/core/CProfileManager.h"
#include "game/core/DamagedFile.h"
#include "game/progress/CAmulet.h"
#include "game/records/CRecords.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DataPath.h"
#include "platform/IniFile.h"
#include "platform/TerminationSignals.h"

namespace k7 {

const char* const CApplication::kLuaMachineId = "general lua machine";
const char* const CApplication::kProductVersion = "1.02";
const char* const CApplication::kRegistryKey = "Veltrane Studio\\Zelq";
const char* const CApplication::kGameIni = "game.ini";
const char* const CApplication::kScoreServerSection = "online";
const char* const CApplication::kScoreServerSetting = "ScoreServerURL";
const char* const CApplication::kSignatureFile = "xml.sig";
const char* const CApplication::kConstantsFile = "properties/constants.xml";

namespace {

// The custom cursor pictures by cursor kind. They must live in a group that
// stays loaded ("PreGeneral" or "General"): "Init" is freed once loading
// has finished.
const struct {
    int kind;
    const char* image;
} kCursorImages[] = {
    {0, "IMAGE_GUI_CURSOR_NORMAL"},
    {3, "IMAGE_GUI_CURSOR_TEXT"},
    {2, "IMAGE_GUI_CURSOR_DRAG"},
    {1, "IMAGE_GUI_CURSOR_HAND"},
};

// The loading screen's picture (group "Init"): the window's first frame.
const char* const kLoadingBackImage = "IMAGE_LOADING_BACK";

}  // namespace

CApplication::CApplication(std::unique_ptr<Brisk::AppFactory> factory, LuaInterface luaInterface)
    : BriskAppBase(std::move(factory)),
      mLua(kLuaMachineId, true, Clock()),
      mLuaInterface(std::move(luaInterface)),
      mCursorApplication(GetWidgetManager()) {
    if (!mLuaInterface) throw std::invalid_argument("The game's application needs the scripts' interface.");
}

CApplication::~CApplication() {
    // The loading thread runs this object's loading work: it stops first.
    StopWorkerThreads();
    wv::gui::CCursorManager& cursors = wv::gui::CCursorManager::Instance();
    if (cursors.GetApplication() == &mCursorApplication) cursors.SetApplication(nullptr);
    if (wv::graphics::GetGameServices() == &mGameServices) wv::graphics::SetGameServices(nullptr);
    CProfileManager::Instance().SetChangeListener(nullptr);
    CRecords::Instance().SetChangeListener(nullptr);
    CRecords::Instance().UseDemo(nullptr);
    if (mRootAgent) {
        mRootAgent->ClearWidgets();
        mRootAgent->ClearWidgetManager();
        mRootAgent.reset();
    }
    mCurrentState.reset();
    // What the scripts still hold goes with their state, before the pictures.
    mLua.Close();
    if (wv::gui::g_ResourceManager == mResourceManager.get()) wv::gui::g_ResourceManager = nullptr;
    mResourceManager->FreeGroup("");
}

CApplication* CApplication::Get() { return dynamic_cast<CApplication*>(Brisk::gBriskApp.load()); }

template <typename... Args>
void CApplication::FireLuaEvent(const char* name, const Args&... args) {
    OnLuaEvent(name);
    wv::lua::CallLuaFunction(mLua, name, args...);
}

template <typename... Args>
void CApplication::FireLuaEventOrThrow(const char* name, const Args&... args) {
    OnLuaEvent(name);
    wv::lua::CallLuaFunctionOrThrow(&mLua, name, args...);
}

// ---------------------------------------------------------------- start-up

void CApplication::Configure() {
    mIsWindowed = false;
    mProductName = wv::gui::CStringTable::Instance().GetString(kProductNameString);
    mProductVersion = kProductVersion;
    mTitle = mProductName + " " + mProductVersion;
    mRegistryKey = kRegistryKey;
    wv::gui::CCursorManager::Instance().SetApplication(&mCursorApplication);

    mWidth = kScreenWidth;
    mHeight = kScreenHeight;
    mAutoD3D = true;
    mColorDepth = 16;
    mSingleInstance = true;
    mPaceByRefresh = true;

    // A desktop no larger than the game's screen gets the game full screen.
    // Without a window system there is no desktop to ask: the engine's
    // start-up then ends the program with its message.
    if (Factory().PlatformAvailable()) {
        int desktopWidth = 0, desktopHeight = 0;
        GetWindows()->DesktopSize(desktopWidth, desktopHeight);
        mForceFullscreen = desktopWidth <= kScreenWidth || desktopHeight <= kScreenHeight;
    }

    wv::gui::CCursorManager::Instance().SetCursor(5, false);
    LoadProfiles(kStateFile);
    // From now on every change of the profiles and records is written at once.
    CProfileManager::Instance().SetChangeListener([this] { SaveProfiles(kStateFile); });
    ConfigureRecords();
    ReadDebugSwitches();
    // The strings were read above, before watching could be on.
    wv::gui::CStringTable::Instance().WatchLoadedFiles();
    if (mCheckDataFiles) CheckDataFiles(kSignatureFile);
}

void CApplication::ConfigureRecords() {
    CRecords& records = CRecords::Instance();
    uint32_t scramble = CRecords::kDefaultScrambleByte;
    ReadSettingDword(CRecords::kScrambleSetting, scramble);
    records.SetScrambleByte(uint8_t(scramble));
    records.UseDemo(GetDemo());
    ConfigureScoreServer(records);
    records.SetChangeListener([this] { SaveProfiles(kStateFile); });
}

void CApplication::ConfigureScoreServer(CRecords& records) {
    // The setting, when it is there, takes the place of game.ini's value; an
    // empty address (the shipped one) turns online scores off.
    platform::IniFile ini;
    ini.Load(kGameIni);
    std::string url = ini.GetString(kScoreServerSection, kScoreServerSetting, "");
    Brisk::SettingsBackend::Value value;
    if (ReadSettingValue(kScoreServerSetting, value) && value.type == platform::SettingsStore::Type::String)
        url = value.text;
    try {
        records.SetUrl(url);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "Online scores are off: %s\n", e.what());
        records.SetUrl("");
    }
}

void CApplication::ReadDebugSwitches() {
    platform::IniFile ini;
    ini.Load(kGameIni);  // a missing file reads as every switch 0
    mCheatsEnabled = ini.GetInt("debug", "cheats", 0) != 0;
    mCheckDataFiles = ini.GetInt("debug", "no_check", 0) == 0;
    const bool showRect = ini.GetInt("debug", "show_rect", 0) != 0;
    wv::gui::g_ShowLabelOutlines = showRect;
    wv::gui::g_ShowHyperlinkOutlines = showRect;
    wv::CFileWatcher::ReadSwitch(ini);
    mShowFrameRate = ini.GetInt("debug", "fps", 0) != 0;
}

bool CApplication::CheckDataFiles(const std::string& signatureFile) {
    return k7::CheckDataFiles(signatureFile, [this] {
        // Before loading has finished no script hears of it; on the main
        // thread the engine is shut down at once, so that its start-up does
        // nothing and the window never opens.
        Shutdown();
    });
}

void CApplication::InitGame() {
    mRootAgent = std::make_shared<wv::gui::CBriskWidgetAgent>(GetWidgetManager());

    // [debug] "fps" turns on the engine's frame-rate display by its developer key.
    if (mShowFrameRate) GetDeveloperTools()->HandleDeveloperKey(Brisk::DeveloperTools::KEY_F3);

    LoadResourceManifest();
    for (const char* group : {"Init", "PreGeneral"}) {
        if (!mResourceManager->LoadResources(group)) {
            mQuitRequest = true;
            ReportResourceError(true);
            return;
        }
        // The loading screen's picture shows before anything else is loaded
        // or set up (the scripts' machine, the constants, the templates).
        if (std::string(group) == "Init") ShowFirstFrame(mResourceManager->GetImage(kLoadingBackImage));
    }
    ApplyCursorImages();

    // Only "General" is loaded by the loading thread: the progress reaches 1
    // when it is done.
    SetLoadingTotal(mResourceManager->CountResources("General"));
    // The music library takes 0..1 and holds the value to that range; the
    // player's music volume is applied once loading has finished.
    if (mMusicInterface) mMusicInterface->SetVolume(100.0);
    wv::gui::g_ResourceManager = mResourceManager.get();
    wv::graphics::SetGameServices(&mGameServices);
    CConstantsStore::Instance().Load(kConstantsFile);

    mLuaInterface(mLua);
    RegisterWidgetKeywords();
    wv::lua::OpenPersistenceLib(mLua.GetState());

    mLua.LoadScript("scripts\\init.lua");
    FireLuaEvent("init", static_cast<CApplication*>(this), mRootAgent, &mLua);
    mLua.LoadScript("scripts\\loading.lua");
    FireLuaEvent("init_loading", static_cast<CApplication*>(this), mRootAgent, &mLua);
}

void CApplication::ApplyCursorImages() {
    for (const auto& cursor : kCursorImages) SetCustomCursorImage(cursor.kind, mResourceManager->GetImage(cursor.image));
}

void CApplication::LoadGeneralResources() {
    mResourceManager->BeginGroupLoad("General");
    while (mResourceManager->LoadOneResource()) {
        AddLoadingCount(1);
        if (mShuttingDown) return;
    }
    if (!mResourceManager->HadError()) return;
    // The box is shown by the main thread; from this thread the shutdown is
    // only requested, and the main loop carries it out (with Lua "shutdown",
    // which is never called from here).
    ReportResourceError(false);
    mQuitRequest = true;
    Shutdown();
}

void CApplication::StartGame() {
    // The player's volumes (kept at 0 while the program is muted).
    SetMusicVolume(GetMusicVolume());
    SetSfxVolume(GetSfxVolume());
    mLua.LoadScript("scripts\\main.lua");

    try {
        LoadGameCatalogues();
    } catch (const char* text) {
        ShowMessageBox(text ? text : "", "Message");
        Shutdown();
        return;
    } catch (const std::exception& error) {
        ShowMessageBox(error.what(), "Message");
        Shutdown();
        return;
    }

    // A script error is reported by the machine; anything else the call
    // throws is shown here, and the start-up goes on.
    try {
        FireLuaEventOrThrow("init", static_cast<CApplication*>(this), mRootAgent, &mLua);
    } catch (const std::exception& error) {
        ShowMessageBox(error.what(), "Message");
    }
    wv::gui::CCursorManager::Instance().SetCursor(0, true);
    if (!mQuitRequest) {
        // The cursors let go of their pictures before "Init" goes (one of them
        // may be from it), then take them again from what stays loaded.
        for (const auto& cursor : kCursorImages) SetCustomCursorImage(cursor.kind, nullptr);
        mResourceManager->FreeGroup("Init");
        ApplyCursorImages();
    }
}

void CApplication::LoadGameCatalogues() {
    ShapeLoader_LoadShapes();
    LoadFillShapeImages();
    CBonus::LoadBonuses();
    CAmulet::LoadAmulets();
    LoadStripeParts();
}

// ---------------------------------------------------------------- running

void CApplication::Update() {
    if (!mHasFocus && mLoadingDone) Clock().Sleep(kUnfocusedSleepMs);
    BriskAppBase::TickUpdate();
    if (mPointerStale && mRootAgent) {
        // The cursor and the hover follow the new screen at once, not at the
        // next move of the mouse (a hand over the button that changed the
        // screen would stay until then).
        mPointerStale = false;
        mRootAgent->MouseMove(GetWidgetManager()->GetLastPointerX(), GetWidgetManager()->GetLastPointerY());
    }
    if (!mPendingSaveFile.empty()) {
        const std::string file = std::exchange(mPendingSaveFile, std::string());
        SaveState(file);
    }
    if (!mPendingLoadFile.empty()) {
        const std::string file = std::exchange(mPendingLoadFile, std::string());
        LoadState(file);
    }
}

void CApplication::GotFocus() {
    if (mCurrentState) mCurrentState->GotFocus();
    if (mLoadingDone && mRootAgent) mRootAgent->Pause(false);
}

void CApplication::LostFocus() {
    if (mCurrentState) mCurrentState->LostFocus();
    if (mLoadingDone && mRootAgent) mRootAgent->Pause(true);
}

void CApplication::SwitchScreenMode(bool windowed, bool threeD, bool force) {
    BriskAppBase::SwitchScreenMode(windowed, threeD, force);
    if (mLoadingDone) FireLuaEvent("on_switch_screen_mode");
}

void CApplication::Shutdown() {
    if (mLoadingDone && IsMainThread() && !mShuttingDown) {
        // A signal's shutdown has a watchdog that ends the process when it
        // takes too long: the game in play and the players, all that a kill
        // would lose, are written before anything else (the scripts' close,
        // the music, the display, the settings file) can hold it up.
        if (platform::TerminationRequested()) {
            SaveCurrentState();
            SaveProfiles(kStateFile);
            mSavedForShutdown = true;
        }
        FireLuaEvent("shutdown");
    }
    BriskAppBase::Shutdown();
}

void CApplication::SaveCurrentState() {
    if (!mCurrentState || !mCurrentState->NeedsSaving()) return;
    // Without a current profile there is no file to save under.
    if (std::shared_ptr<CProfile> profile = CProfileManager::Instance().GetCurrentProfile())
        SaveState("saves\\" + std::to_string(profile->GetSaveFileNum()));
}

void CApplication::ChangeState(std::shared_ptr<CAppState> state) {
    if (mCurrentState) {
        // Once the shutdown has saved it, the state is not written again:
        // nothing has run since.
        if (!mSavedForShutdown) SaveCurrentState();
        if (mRootAgent) mRootAgent->RemoveWidget(mCurrentState.get());
        // Scripts that kept the state it replaces get an error when they
        // use it again; the same state shown again stays theirs.
        if (mCurrentState != state) mCurrentState->EndLifetime();
    }
    mCurrentState = std::move(state);
    if (mCurrentState && mRootAgent) mRootAgent->AddWidget(mCurrentState);
    mPointerStale = true;
}

void CApplication::PauseState(bool pause) {
    if (mCurrentState) mCurrentState->SetPause(pause);
}

void CApplication::Minimize() { GetWindows()->MinimizeMainWindow(); }

int CApplication::GetSoundId(const std::string& name) const { return mResourceManager->GetSound(name); }

// ---------------------------------------------------------------- files

namespace {

// Whether the folder that holds `path` (a file-system path) is there.
bool FolderOfExists(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    return std::filesystem::is_directory(parent.empty() ? std::filesystem::path(".") : parent, ec);
}

// Makes the companion at `path` hold `text`, unless it does already.
bool RestoreCompanion(const std::string& path, const std::string& text, std::string& error) {
    std::string current;
    if (platform::ReadRegularFile(path, text.size(), current) == platform::FileRead::Read && current == text)
        return true;
    return platform::WriteFileAtomically(path, text, &error);
}

}  // namespace

// The archive is made first; then the scripts give their companion text
// ("lua_save" answers with it). Both are read back by the reader's own rules
// before anything is written: a save the game would refuse does not take
// the place of the previous one. Then the companion is written beside the
// saved game and synced, the saved game (with the companion's text inside)
// replaces the old one, and only then does the companion take its name: a
// save that fails on the way leaves the previous pair as it was. A kill
// between the two renames leaves the new saved game beside the old
// companion, which LoadState puts right from the copy inside. A script that
// writes its companion itself and answers nothing leaves the saved game
// without a copy.
void CApplication::SaveState(const std::string& file) {
    if (!mLoadingDone) return;
    if (!FolderOfExists(platform::FilePath(file))) return;
    SavedGame game{false, mRootAgent, mCurrentState};
    std::string archive, error;
    if (!BuildArchive([&game](Brisk::ArchiveWriter& ar) { WriteSavedGame(ar, game); }, archive, &error)) {
        TellGameSaveFailed("The game could not be saved (" + error + ").");
        return;
    }
    // What stands under the name now is what a failed save leaves: the box
    // claims a previous saved game only when there is one (the name may be
    // free, or taken by a folder).
    std::error_code ec;
    const bool hadSave = std::filesystem::is_regular_file(platform::FilePath(file), ec);
    auto failed = [this, hadSave](const std::string& error) {
        TellGameSaveFailed("The game could not be saved: " + error +
                           (hadSave ? ". The previous saved game is kept."
                                    : ". There is no earlier saved game to go back to."));
    };
    std::optional<std::string> companion;
    OnLuaEvent("lua_save");
    wv::lua::CallLuaFunctionForText(mLua, companion, "lua_save", file + ".lua");
    const std::string refusal = SavedGameRefusal(archive, companion);
    if (!refusal.empty()) {
        failed("it would be refused when it is read back (" + refusal + ")");
        return;
    }
    // The players' file names the player each saved game belongs to. While
    // it could not be written, a saved game would stand under a number that
    // no player on disk owns; the players go first, and without them the
    // saved game is not written either.
    if (mProfilesUnsaved) SaveProfiles(kStateFile);
    if (mProfilesUnsaved) {
        failed("the players could not be saved, so no player would own it");
        return;
    }
    // The companion's last step, its rename, comes after the saved game is
    // replaced: a folder in its place, which no rename replaces, fails the
    // save before then.
    const std::string companionPath = platform::FilePath(file + ".lua");
    if (companion && std::filesystem::is_directory(std::filesystem::symlink_status(companionPath, ec))) {
        failed("cannot replace \"" + companionPath + "\": " + std::strerror(EISDIR));
        return;
    }
    platform::AtomicFileWriter companionWriter;
    if (companion &&
        !(companionWriter.Open(companionPath) && companionWriter.Write(*companion) && companionWriter.Sync())) {
        failed(companionWriter.Error());
        return;
    }
    if (!WriteSealedFile(file, archive, companion, &error)) {
        failed(error);
        return;
    }
    // The saved game is in place and holds the companion's text: a companion
    // that then cannot take its name is put back from there at the next load.
    if (companion && !companionWriter.Commit())
        std::fprintf(stderr, "The script state of the saved game \"%s\" was not written beside it (%s); it is "
                     "kept inside the saved game and put back when the game is continued.\n",
                     platform::FilePath(file).c_str(), companionWriter.Error().c_str());
    mGameSaveError.clear();
}

// The checks LoadState makes, on what a save would write: the archive is read
// into temporaries by the reader (its ranges, budget, links and way-out
// rules) and let go; nothing of the game in play changes, no script hears of
// it, and the random sequence play draws from stays where it was. Then the
// scripts judge the companion as "lua_load" would, within the bound of a load.
std::string CApplication::SavedGameRefusal(const std::string& archive, const std::optional<std::string>& companion) {
    const size_t bytes = SealArchive(archive, companion).size();
    if (bytes > kMaxSavedGameBytes)
        return "it would be " + std::to_string(bytes) + " bytes, more than the " +
               std::to_string(kMaxSavedGameBytes) + " a saved game is read within";
    {
        const Brisk::KeptRandomSequence keep;
        SavedGame read;
        std::string error;
        if (!ReadArchiveBytes(archive, [&read](Brisk::ArchiveReader& ar) { ReadSavedGame(ar, read); }, &error))
            return error;
        if (read.root) read.root->ClearWidgets();
    }
    if (!companion || !wv::lua::IsGlobalFunction(&mLua, "saved_text_fault")) return std::string();
    wv::lua::CScriptBudget budget(mLua, kLoadScriptBudget);
    std::optional<std::string> fault;
    wv::lua::CallLuaFunctionForText(mLua, fault, "saved_text_fault", *companion);
    if (budget.Exceeded())
        return "its scripts were stopped after " + std::to_string(budget.Limit()) +
               " steps without judging its script state";
    return fault ? "its script state holds " + *fault : std::string();
}

// The game is saved at every level's start as well as when it is left: a
// folder that cannot be written would otherwise say so at every level.
void CApplication::TellGameSaveFailed(const std::string& message) {
    if (message == mGameSaveError) return;
    mGameSaveError = message;
    ShowFileMessage(message);
}

// The saved game is read into temporaries: a damaged or foreign file leaves
// the game as it is, is set aside under another name and is told in one box.
void CApplication::LoadState(const std::string& file) {
    if (!mLoadingDone) return;
    const std::string path = platform::FilePath(file);
    const std::string companionPath = platform::FilePath(file + ".lua");
    platform::RemoveStaleTemporaryFiles(path);
    platform::RemoveStaleTemporaryFiles(companionPath);
    SavedGame game;
    std::string error;
    std::optional<std::string> companion;
    FileFault fault = FileFault::Damaged;
    const ArchiveReadResult result = ReadArchiveFile(
        file, kMaxSavedGameBytes, [&game](Brisk::ArchiveReader& ar) { ReadSavedGame(ar, game); }, &error,
        &companion, &fault);
    if (result == ArchiveReadResult::Missing) return;
    if (result == ArchiveReadResult::Damaged) {
        ReportDamagedFile("The saved game", path, error, fault);
        return;
    }
    // A saved game without a copy of its companion (one without the header,
    // or one whose scripts wrote the companion otherwise) leaves the file
    // beside it as it is.
    if (companion && !RestoreCompanion(companionPath, *companion, error)) {
        if (game.root) game.root->ClearWidgets();
        ShowFileMessage("The saved game \"" + path + "\" cannot be loaded: its script state \"" + companionPath +
                        "\" could not be put back (" + error + ").");
        return;
    }
    TakeLoadedGame(file, game);
}

// Scripts hear "init_game" only once the whole tree has been read, then
// "lua_load" once it is attached. The scripts may refuse what the file holds
// ("lua_load" answers with the reason), and their work is bounded: either way
// the pair goes as a damaged file, and the game before the load comes back.
void CApplication::TakeLoadedGame(const std::string& file, const SavedGame& game) {
    const std::string path = platform::FilePath(file);
    const std::string companionPath = platform::FilePath(file + ".lua");
    std::optional<wv::lua::CScriptBudget> budget(std::in_place, mLua, kLoadScriptBudget);
    // The game before the load stays whole until the scripts have taken the new one.
    const std::shared_ptr<wv::gui::CBriskWidgetAgent> previousRoot = std::exchange(mRootAgent, game.root);
    const std::shared_ptr<CAppState> previousState = std::exchange(mCurrentState, game.state);
    if (previousRoot) previousRoot->ClearWidgetManager();
    // The root stands still while the window has no focus: a pause of the
    // window as it is now, not of the window the game was saved from.
    while (mRootAgent->IsPaused()) mRootAgent->Pause(false);
    for (int i = previousRoot ? previousRoot->GetPauseCounter() : 0; i > 0; --i) mRootAgent->Pause(true);
    const std::vector<std::shared_ptr<CGame>> games = GamesReadBack(game);
    for (const std::shared_ptr<CGame>& read : games) read->FireInitGame();
    mRootAgent->SetWidgetManager(GetWidgetManager());
    std::optional<std::string> refusal;
    if (!budget->Exceeded()) {
        OnLuaEvent("lua_load");
        wv::lua::CallLuaFunctionForText(mLua, refusal, "lua_load", file + ".lua", mRootAgent);
    }
    if (budget->Exceeded())
        refusal = "its scripts were stopped after " + std::to_string(budget->Limit()) + " steps without finishing";
    else if (refusal)
        refusal = "its script state \"" + companionPath + "\" holds " + *refusal;
    budget.reset();
    if (!refusal) {
        if (previousRoot) previousRoot->ClearWidgets();
        // Like a state change: scripts that kept the state in play can no longer use it.
        if (previousState && previousState != mCurrentState) previousState->EndLifetime();
        mArchiveFlag = game.archiveFlag;
        return;
    }

    // The refused game goes, and what scripts kept of it can no longer be used.
    mRootAgent->ClearWidgetManager();
    mRootAgent->ClearWidgets();
    for (const std::shared_ptr<CGame>& read : games) read->EndLifetime();
    if (mCurrentState) mCurrentState->EndLifetime();
    mRootAgent = previousRoot;
    mCurrentState = previousState;
    if (mRootAgent) mRootAgent->SetWidgetManager(GetWidgetManager());
    const std::string companionAside = SetDamagedFileAside(companionPath);
    ReportDamagedFile("The saved game", path, *refusal, FileFault::Damaged,
                      companionAside.empty() ? "the game goes on without it"
                                             : "its script state was set aside as \"" + companionAside +
                                                   "\", and the game goes on without them");
    // The scripts let go of the refused game and take up the screen they
    // had; they too are bounded.
    wv::lua::CScriptBudget again(mLua, kLoadScriptBudget);
    FireLuaEvent("lua_load_refused", file + ".lua", mRootAgent);
    mPointerStale = true;
}

void CApplication::SaveProfiles(const std::string& file) {
    std::string error;
    mProfilesUnsaved = false;
    if (SaveStateFile(file, &error)) {
        mStateSaveError.clear();
        return;
    }
    mProfilesUnsaved = true;
    // Profiles change one after the other (a new player is made, then
    // chosen): the same failure is told once.
    if (!FolderOfExists(platform::FilePath(file)) || error == mStateSaveError) return;
    mStateSaveError = error;
    ShowFileMessage("The players and high scores could not be saved: " + error +
                    ". Changes to them will be lost when the game ends.");
}

void CApplication::LoadProfiles(const std::string& file) {
    // What saves killed in the middle left in the folder goes before anything
    // there is read or written.
    const std::string folder = std::filesystem::path(platform::FilePath(file)).parent_path().string();
    platform::RemoveStaleTemporaryFilesIn(folder);
    LoadStateFile(file);
}

// ---------------------------------------------------------------- shutdown

void CApplication::ShutdownGame() {
    if (!mSavedForShutdown) SaveProfiles(kStateFile);
    ChangeState(nullptr);
    mSavedForShutdown = false;
    if (mRootAgent) {
        mRootAgent->ClearWidgets();
        mRootAgent->ClearWidgetManager();
        mRootAgent.reset();
    }
    mLua.Close();
    // The tinted pictures go while the display still exists.
    PurgeShapes();
    ReleaseFillShapeImages();
    CBonus::PurgeBonuses();
    CAmulet::PurgeAmulets();
    PurgeStripeParts();
    // The next game in this process reads the shapes catalogue afresh, and
    // its players and high scores come from its own "saves\state" (none when
    // it has none), not from this game's.
    ShapeLoader_Forget();
    CProfileManager noProfiles;
    CProfileManager::Instance().ReplaceProfiles(noProfiles);
    CRecords noRecords;
    CRecords::Instance().ReplaceRecords(noRecords);
}

}  // namespace k7
