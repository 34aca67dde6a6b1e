#pragma once
// The engine's application object: one per process, reached through
// gBriskApp. It owns the windows, the display, the widget manager, the
// resource manager, the sound manager and the music interface, all built by
// its factory on the platform backend; keeps the player's settings and the
// set of live images; runs start-up, the fixed-tick main loop and shutdown;
// and offers message boxes, dialogs, image copies, volumes and a set of hooks
// to the game that derives from it.
//
// It is also the host of what it owns: the display asks it for the wanted
// mode (DisplayHost), images register with it (ImageRegistry), the resource
// manager makes its images on its display and loads its sounds through it
// (ResourceHost), the widget manager hands it cursor requests
// (WidgetManagerHost), its demo replays input through it (AppDemoHost), and
// the crash handler asks it to hide and to save its demo (CrashHost).
//
// It owns the demo recorder (Demo), the parsed command line and the
// single-instance lock. Every value from outside the program that start-up
// and the loop read (settings, window messages, pointer positions, loading
// completion, the display set-up, file reads through GetDemo()) passes
// through the demo, so that a recorded run replays exactly.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app/AppDemoHost.h"
#include "engine/app/AppFactory.h"
#include "engine/app/AppWindowHost.h"
#include "engine/app/ButtonListener.h"
#include "engine/app/CommandLine.h"
#include "engine/app/CrashHost.h"
#include "engine/app/Demo.h"
#include "engine/app/DeferredMessages.h"
#include "engine/app/DeveloperTools.h"
#include "engine/app/Dialog.h"
#include "engine/app/SettingsBackend.h"
#include "engine/app/SystemWindows.h"
#include "engine/app/WidgetManager.h"
#include "engine/app/WindowProc.h"
#include "engine/audio/MusicInterface.h"
#include "engine/audio/SoundManager.h"
#include "engine/base/Color.h"
#include "engine/base/TRect.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/DisplayHost.h"
#include "engine/graphics/ImageRegistry.h"
#include "engine/graphics/LiveImages.h"
#include "engine/graphics/ResourceManager.h"
#include "platform/Lock.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"

namespace Brisk {

class BriskAppBase;
class Image;

// The one application object; null before it is made and after it is gone.
extern std::atomic<BriskAppBase*> gBriskApp;

// Set by the 3D drawing path when a scene could not be begun; cleared when a
// present fails. Read at exit to ask whether 3D should stay on.
extern std::atomic<bool> gSceneBeginFailed;

// Tints one 0xAARRGGBB pixel with a colour: while no component exceeds 255,
// each channel becomes channel x component / 256 (opaque white lowers every
// channel above 0 by one step); when one does, channel x component / 255,
// limited to 255.
uint32_t TintPixel(uint32_t pixel, const Color& color);

class BriskAppBase : public ButtonListener,
                     public DialogListener,
                     public CrashHost,
                     public DisplayHost,
                     public ImageRegistry,
                     public ResourceHost,
                     public WidgetManagerHost {
public:
    // `factory` (not null) makes the owned objects on its platform backend.
    explicit BriskAppBase(std::unique_ptr<AppFactory> factory);
    ~BriskAppBase() override;
    BriskAppBase(const BriskAppBase&) = delete;
    BriskAppBase& operator=(const BriskAppBase&) = delete;

    // ---- Lifecycle
    virtual void StartUp();
    virtual void RunMainLoop();
    virtual void Shutdown();
    // Ends the process: stops the worker threads, then exits with the code.
    // Called on another thread it returns, and the main thread ends the
    // process at its next timed step.
    virtual void ExitProgram(int code);
    // Takes the options from the factory's arguments (CommandLine.h) and
    // hands them to ParseCommandParams. The demo options act later in
    // StartUp, after the single-instance check.
    virtual void ParseCommandLine();
    // Splits the arguments into options (each argument one option: a name,
    // optionally "=" and a value) and gives each, in order, to
    // ApplyCommandOption; stops once the program is ending.
    virtual void ParseCommandParams(const std::vector<std::string>& arguments);
    // Applies one option: sets screensaver mode, faults at once for
    // "-crash", and ends the program with "Invalid Command Line Param:
    // <name>" for an unknown option. A game that takes options of its own
    // handles them here and passes the others on.
    virtual void ApplyCommandOption(const std::string& name, const std::string& value);
    const CommandLine& GetCommandLine() const { return mCommandLine; }
    // The run's random seed: the start time, or the recorded one while a
    // demo plays. StartUp seeds the C library's generator and the engine's
    // with it (Lua's math.random draws from the C library's), so that a
    // replay draws the same numbers everywhere.
    uint32_t RandomSeed() const { return mRandomSeed; }
    // Sets shutting down and joins the loading and the cursor thread. A
    // derived class whose loading work uses its own members calls it from its
    // destructor, before those members go.
    void StopWorkerThreads();
    bool IsShuttingDown() const { return mShuttingDown; }
    bool IsMainThread() const;

    // ---- Hooks for the game (do nothing by default)
    virtual void StartUpHook() {}
    virtual void PreShutdown() {}
    virtual void PostMainLoop() {}
    virtual void LoadingThreadWork() {}
    virtual void LoadingCompleted() {}
    virtual void PreDisplayInit() {}
    virtual void PreDisplayReset() {}
    virtual void PreLoadSettings() {}
    virtual void GotFocus() {}
    virtual void LostFocus() {}
    virtual void ModalDialogShown() {}
    virtual void ModalDialogRemoved() {}
    virtual void CloseRequested() {}
    // The display has just produced a fresh 3D self-test result.
    void On3DTestRun() override {}
    bool IsMinimized() const override { return mMinimized; }
    void SetRenderTargetLost(bool lost) override { gSceneBeginFailed = lost; }
    // Straight to the settings, outside the demo: the run does not depend on it.
    void StoreRuntimeError(const std::string& text) override;
    virtual bool HandleHotKey(int /*key*/, bool /*ctrl*/, bool /*alt*/) { return false; }
    virtual bool IsSystemCharConsumed(int character) { return character == 'r' || character == 'R'; }
    // False: start-up makes the program's folder the working directory.
    virtual bool KeepWorkingDirectory(const std::string& /*folder*/) { return false; }

    // ---- Main loop and timing
    virtual void MainLoop();
    virtual bool LoopStep();
    virtual bool RunLoopPass(bool& updated);
    virtual bool TimedStep(bool maySleep);
    virtual bool UpdateStep();
    virtual void TickUpdate();
    virtual void UpdateFraction(float ticks);
    virtual bool DrawAndPresent();
    virtual void Redraw();
    // Shows the window with a picture as its first frame, before the widgets
    // draw anything: what the start-up does after it takes a while, and the
    // window would stay hidden (or black) meanwhile.
    void ShowFirstFrame(Image* picture);
    void UpdateElapsed();
    void RestartElapsed();
    void LaunchLoadingThread();
    void JoinLoadingThread();
    double GetLoadingThreadProgress() const;
    void SetLoadingTotal(int total) { mLoadingTotal = total; }
    void AddLoadingCount(int n = 1) { mLoadingCount += n; }
    // Asks the window procedure whether the system screen saver is taken to
    // be running; while it is, no updates run and nothing is drawn.
    virtual void ScreensaverIdleCheck(uint32_t now);

    // ---- Deferred input
    // Appends a message as it stands, without the queue's rules (replayed
    // demo input); the window procedure queues live input with the rules.
    void QueueMessage(const DeferredMessage& message);
    bool HandleQueuedMessage(bool onlyOne);
    // Handles one message taken from the queue: live input goes to the
    // window procedure.
    virtual void HandleDeferredMessage(const DeferredMessage& message);
    DeferredMessages& GetDeferredMessages() { return mDeferredMessages; }
    // The window procedure that handles queued input and picks the cursor.
    WindowProc* GetWindowProcedure() { return mWindowProc.get(); }

    // ---- Display and windows
    virtual void CreateMainWindow();
    virtual void SwitchScreenMode(bool windowed, bool threeD, bool force);
    void SwitchScreenModeTo(bool windowed);
    void ReapplyScreenMode();
    void InitDirectDraw(bool threeD, bool rebuild);
    void AfterDisplayInit();
    // Picks the cursor for the requested kind (through the window procedure).
    virtual void RefreshCursor();
    // Stores the requested cursor kind (0 arrow, 1 hand, 2 drag, 3 text,
    // 4 slashed circle, 5 none) and refreshes the cursor.
    void SetCursorKind(int kind) override;
    // The image drawn as the software cursor for a kind 0..5 while custom
    // cursors are enabled (null: the system cursor). Not owned; other kinds
    // are ignored.
    void SetCustomCursorImage(int kind, MemoryImage* image);
    void EnableCustomCursors(bool enabled);
    // Every live image hears that the display was rebuilt, that it is about
    // to be rebuilt, or that the 3D mode changes.
    virtual void RestoreImages();
    virtual void ReleaseImageSurfaces();
    virtual void ReleaseImageTextures();
    size_t LiveImageCount() { return mLiveImages.Count(); }
    // The live images in the set's order; callers that use them hold the display lock.
    std::vector<MemoryImage*> LiveImageList() { return mLiveImages.Snapshot(); }
    bool IsLiveImage(MemoryImage* image) { return mLiveImages.Contains(image); }
    // The display lock, which also guards the set of live images.
    platform::RecursiveLock* DisplayLock() override { return &mLiveImages.Lock(); }
    bool Is3DAccelerationSupported() const;
    bool Is3DAccelerationRecommended() const;
    bool Is3DAccelerated() const override;
    // Full screen: puts the display mode back as the desktop had it.
    void RestoreDisplayMode();
    void RefreshFocusState();
    // ---- The crash handler's host (CrashHost), on the faulting thread
    // Flags only: painting and cursor updates stop.
    void HideForCrash() override;
    bool FillCrashInfo(CrashInfo& info) override;
    void SaveDemoForCrash() override;
    virtual std::string CrashInfoText();
    // At start, unless a demo plays: offers the report of a crash the user
    // has not seen yet ("crash.txt" in the working directory).
    virtual void OfferPendingCrashReport();
    void SetClipboardText(const std::string& text);

    // ---- Image copies, new surface-backed images on the display
    // The picture of the file (alpha companion looked for); null when it
    // cannot be read.
    std::unique_ptr<DDImage> GetImage(const std::string& path);
    // A copy of a memory image (else null) with every pixel, or its colour
    // table, tinted with the colour (TintPixel).
    std::unique_ptr<DDImage> CloneToDisplayImage(Image* image, const Color& color);
    // The rectangle of the image, drawn into a new image of its size, with
    // the image's cel grid and animation.
    std::unique_ptr<DDImage> CopyToDisplayImage(Image* image, const Rect& rect);
    std::unique_ptr<DDImage> CloneWholeToDisplayImage(Image* image);

    // ---- Volumes and muting
    virtual void PlaySoundEffect(int soundId, int pan);
    virtual void PlaySoundEffect(int soundId);
    virtual double GetSystemVolume();
    virtual void SetSystemVolume(double volume);
    virtual double GetMusicVolume() { return mMusicVolume; }
    virtual double GetSfxVolume() { return mSfxVolume; }
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual bool IsMuteActive() { return mMuteCount > 0; }
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);

    // ---- Dialogs (the application owns those it shows)
    // A dialog without pictures.
    virtual Dialog* BuildDialog(int id, bool modal, const std::string& header, const std::string& lines,
                                const std::string& footer, int buttonMode);
    Dialog* ShowNewDialog(int id, bool modal, const std::string& header, const std::string& lines,
                          const std::string& footer, int buttonMode);
    Dialog* FindDialog(int id);
    void AttachDialog(Dialog* dialog);
    void AttachDialog(int id, Dialog* dialog);
    bool RemoveDialog(Dialog* dialog);
    bool RemoveDialog(int id);
    int CountDialogs() const { return int(mDialogMap.size()); }
    // The widget is deleted once the loop is back at the depth it was handed over at.
    void DeferWidgetDeletion(Widget* widget);
    void ProcessSafeDeletes();
    void DialogButtonPress(int dialogId, int buttonId) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;

    // ---- Developer tools
    // A key press in developer mode or during demo playback; true: consumed.
    virtual bool HandleDeveloperKey(int key) { return mDeveloperTools->HandleDeveloperKey(key); }
    DeveloperTools* GetDeveloperTools() { return mDeveloperTools.get(); }

    // ---- Message boxes and the error log
    virtual void EnterMessageBoxMode();
    virtual void LeaveMessageBoxMode();
    virtual platform::BoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                               platform::BoxButtons buttons = platform::BoxButtons::Ok,
                                               platform::BoxIcon icon = platform::BoxIcon::None);
    // Off the main thread the text is kept and shown by the main thread at its next update.
    void ShowFatalError(const std::string& text) override;
    virtual void AppendErrorLog(const std::string& text);
    void ReportResourceError(bool quit);
    void LoadResourceManifest();

    // ---- Opening a URL
    virtual bool OpenInBrowser(const std::string& url, bool quitAfter);
    virtual void OnUrlOpenFailed(const std::string& url);
    virtual void OnUrlOpened(const std::string& url);
    virtual std::string ReadProductVersion(const std::string& path);

    // ---- Settings and engine strings
    virtual void LoadSettings();
    virtual void SaveSettings();
    // The player changed one of the settings of the options (a volume, the
    // screen mode, the custom cursors): the values that differ from the file
    // are written at once, so that a killed process keeps them. While changes
    // keep coming (a dragged slider) they are written at most every
    // kKeepSettingsGap updates; the update writes the last of them.
    void KeepSettings();
    static constexpr int kKeepSettingsGap = 25;
    bool WriteSettingValue(const std::string& name, const SettingsBackend::Value& value);
    bool ReadSettingValue(const std::string& name, SettingsBackend::Value& out);
    bool WriteSettingDword(const std::string& name, uint32_t value);
    bool ReadSettingDword(const std::string& name, uint32_t& out);
    bool WriteSettingString(const std::string& name, const std::string& text);
    void EraseSettingValue(const std::string& name);
    std::string GetEngineString(const std::string& id, const std::string& def) const;
    void SetString(const std::string& id, const std::string& text);

    // ---- Access to the owned objects
    AppFactory& Factory() { return *mFactory; }
    platform::Clock& Clock() { return *mClock; }
    WidgetManager* GetWidgetManager() { return mWidgetManager.get(); }
    // Null until the first CreateMainWindow makes it.
    DDInterface* GetDisplay() override { return mDisplay.get(); }
    // Null until StartUp makes it.
    SoundManager* GetSoundManager() { return mSoundManager.get(); }
    SystemWindows* GetWindows() { return mWindows.get(); }
    // The demo recorder; also the funnel for outside values (file reads,
    // buffers, HTTP results) of the game.
    Demo* GetDemo() { return mDemo.get(); }
    // The single-instance lock; null without the check (or before it).
    platform::SingleInstance* GetSingleInstance() { return mInstance.get(); }

    // ---- Demo playback keys (typed characters while a demo plays)
    virtual void PlaybackControl(int character);
    // The marker list and the jump box of the playback keys.
    virtual void ShowMarkerList();
    virtual void ShowJumpDialog();
    // The setting that keeps the jump box's text, and where both dialogs show.
    static constexpr const char* kDemoJumpSetting = "DemoJumpTime";
    static constexpr int kDemoDialogX = 15;
    static constexpr int kDemoDialogY = 16;

    // ---- The application as its display sees it (DisplayHost)
    int WantedWidth() const override { return mWidth; }
    int WantedHeight() const override { return mHeight; }
    int WantedBitsPerPixel() const override { return mColorDepth; }
    bool WantsAuto3D() const override { return mAutoD3D; }
    bool WantsD3DTest() const override { return mRunD3DTest; }
    int MinVidMemory() const override { return mMinVidMemory; }
    int RecommendedVidMemory() const override { return mRecommendedVidMemory; }
    void SetRefreshUnusable() override { mRefreshUnusable = true; }
    bool FlippedToSystemSurface() const override { return mPopupShowing; }
    ImageRegistry* Registry() override { return this; }

    // ---- ... as images see it (ImageRegistry): the live-image set, under the display lock
    void RegisterImage(MemoryImage* image) override;
    void UnregisterImage(MemoryImage* image) override;
    // The display's 3D device forgets the textures it made of the image.
    void DropImageTexture(MemoryImage* image) override;
    // The primary's layout once the display is set up; X8R8G8B8 before.
    PixelFormat GetDisplayFormat() const override;
    bool ReadTextureBits(MemoryImage* image, uint32_t* bits) override;

    // ---- ... as the resource manager sees it (ResourceHost)
    // A surface-backed image on the display.
    std::unique_ptr<MemoryImage> CreateImage() override;
    // Through the sound manager (made after the resource manager); loads
    // fail while there is none.
    bool LoadSound(int id, const std::string& fileName) override;
    void FreeSound(int id) override;
    void SetSoundDefaults(int id, double volume, int pan) override;
    // A surface-backed image gets its display surface (made now when the
    // display is up, else when it is next set up).
    bool UseSurface(MemoryImage& image) override;
    // An image held in a surface is left as it is: the surface holds the
    // picture, and reducing the colours would give the surface up again.
    bool PalettizeLater(MemoryImage& image) override;

    // ---- ... as the widget manager sees it (WidgetManagerHost)
    bool Is3DMode() const override { return Is3DAccelerated(); }

    // ---- Fields (defaults as the constructor sets them; the game configures
    // some of them before StartUp)
    std::string mProductName = "Product";
    std::string mTitle = "BriskApp";
    std::string mRegistryKey;
    uint32_t mRandomSeed = 0;
    int mPreferredX = -1;
    int mPreferredY = -1;
    int mWidth = 640;
    int mHeight = 480;
    int mColorDepth = 16;
    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    double mSavedMusicVolume = 0.0;
    double mSavedSfxVolume = 0.0;
    bool mCommandLineParsed = false;
    bool mSingleInstance = true;
    std::atomic<bool> mHiddenForCrash{false};
    std::atomic<bool> mShuttingDown{false};
    std::atomic<bool> mLeaveLoop{false};
    bool mIsWindowed = true;
    bool mWindowedNow = true;
    bool mForceFullscreen = false;
    bool mFullscreenFailed = false;
    bool mInitialized = false;
    uint32_t mConstructionTick = 0;
    bool mScreensaverMode = false;
    bool mPopupShowing = false;
    bool mSettingsLoaded = false;
    std::string mProductVersion;
    bool mOpeningUrl = false;
    bool mQuitAfterUrl = false;
    std::string mUrl;
    uint32_t mUrlTick = 0;
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
    bool mFastForwardMuted = false;
    bool mMuteWhenInactive = true;
    bool mMouseInside = false;
    bool mInMainLoop = false;
    bool mActive = true;
    bool mMinimized = false;
    bool mHasFocus = true;
    int mCursorKind = 0;
    bool mCustomCursorsEnabled = false;
    bool mCursorChanged = false;
    bool mDeveloperMode = false;
    bool mWaitForVSync = false;
    bool m3DChanged = false;
    bool mAutoD3D = false;
    bool mRunD3DTest = false;
    int mMinVidMemory = 6;
    int mRecommendedVidMemory = 14;
    bool mScreensaverRunning = false;  // the system screen saver is taken to be running
    std::string mErrorLogFile = "ScrError.txt";

    // Timing
    int mUpdateInterval = 10;
    int mUpdatesSinceDraw = 0;
    bool mDrawing = false;
    bool mLastDrawSkipped = false;
    bool mUpdatedSinceDraw = true;
    double mUpdateCarry = 0.0;
    double mAccumulatedTime = 0.0;
    uint32_t mLastTime = 0;
    int mSleepCount = 0;
    std::atomic<int> mDrawCount{0};
    int mUpdateCount = 0;
    // Where the next pass of the loop goes: one pass never both handles input
    // and times a step, and after each update or draw input is pumped again.
    enum class PassState {
        PumpMessages,  // pump window messages and handle one deferred input
        TimedStep,     // time the next update or draw
        AfterUpdate,   // an update ran: carry extra updates and the fraction
        Finished,      // the pass is over; the next one pumps messages
    };
    PassState mPassState = PassState::PumpMessages;
    int mLoopDepth = 0;
    double mSpeed = 1.0;
    bool mPaused = false;
    // The marker list or the jump box is up: the demo holds, live input is handled.
    std::atomic<bool> mDemoDialogShowing{false};
    int mFastForwardTarget = 0;
    bool mFastForwardToEnd = false;
    bool mStepAndDraw = false;
    uint32_t mLastPresentTime = 0;
    std::atomic<uint32_t> mNextPresentTime{0};
    // The loading progress the last present showed (-1: none yet).
    double mProgressAtPresent = -1.0;
    // Single stepping (a developer key): one update and draw, then the loop
    // waits until the next step is asked for.
    enum class SingleStep {
        Off,
        RunOne,   // run one update and draw on the next pass
        Stepped,  // stepped: wait for the next request
    };
    SingleStep mSingleStepMode = SingleStep::Off;
    int64_t mDrawTimeTotal = 0;
    int64_t mScreenBlitTotal = 0;
    std::atomic<int> mRefreshRate{100};
    bool mPaceByRefresh = false;
    bool mRefreshUnusable = false;
    int mStallRunCount = 0;
    uint32_t mStallCheckTime = 0;
    uint32_t mStallUpdates = 0;

    // Loading and threads
    bool mStartLoadingAutomatically = true;
    std::atomic<bool> mLoadingStarted{false};
    std::atomic<bool> mLoadingDone{false};
    std::atomic<bool> mLoadingHandled{false};
    std::atomic<bool> mLoadingRunning{false};
    std::atomic<bool> mQuitRequest{false};
    std::atomic<bool> mCursorThreadRunning{false};
    std::atomic<int> mLoadingTotal{0};
    std::atomic<int> mLoadingCount{0};

    // Owned objects that scripts see
    std::unique_ptr<ResourceManager> mResourceManager;
    std::unique_ptr<MusicInterface> mMusicInterface;

protected:
    virtual std::unique_ptr<MusicInterface> MakeMusicInterface();
    void HandleLoadingCompleted();
    void ShowPendingErrors();
    void Exit3DQuestions();
    // StartUp's steps around the command line, after the instance check.
    bool AcquireSingleInstance();
    void PrepareCrashInfo();
    bool StartDemo();
    // A later copy of the program asked this one to come to the front.
    void TakeActivationRequest();
    // While the update waits for a demo record that the program should have
    // asked for: after kDemoWaitLimitMs of waiting (pauses left out) the
    // playback stops as out of sync, instead of waiting for ever.
    void WatchWaitingDemo();
    static constexpr uint32_t kDemoWaitLimitMs = 10000;
    uint32_t mDemoWaitedMs = 0;
    uint32_t mDemoWaitCheck = 0;
    void ApplyVolumes();
    std::atomic<bool> mHasPendingErrors{false};
    std::atomic<int> mPendingExitCode{-1};

private:
    // The pacing of one timed step, taken once at its start.
    struct StepPacing {
        bool playing = false;  // a demo is being played
        bool vsync = false;    // the present waits for the refresh
        double msPerDraw = 0.0;
        double updatesPerDraw = 1.0;
    };
    // What a timed step does after its pacing is known.
    enum class TimedAction { Update, AfterUpdate, Draw };
    // The parts of `TimedStep`, in their order.
    bool TimedStepHeld(bool maySleep);
    StepPacing TimedStepPacing() const;
    bool DemoFastForward(const StepPacing& pacing);
    TimedAction ChooseTimedAction(const StepPacing& pacing);
    bool TimedUpdate(const StepPacing& pacing, uint32_t start, bool maySleep, int& slept);
    void CheckRefreshStall(uint32_t start);
    void TimedAfterUpdate(const StepPacing& pacing);
    bool TimedDraw(const StepPacing& pacing, bool maySleep, int& slept);
    bool TimedStepEnd(uint32_t start, int slept, bool maySleep);
    bool FastForwardStep(double updatesPerDraw);
    void AfterUpdateCarry(double updatesPerDraw, bool countUpdates);
    void CursorThreadMain();
    void LoadingThreadMain();
    void IdleSleep(bool maySleep);
    SettingsBackend* Settings();
    // While one lives, the settings' saves are held back: what is written
    // meanwhile goes to the file once, when the outermost one ends, so that a
    // start and an end of the game each write the file once.
    class SettingsBatch {
    public:
        explicit SettingsBatch(BriskAppBase& app) : mApp(app) { ++mApp.mSettingsBatchDepth; }
        ~SettingsBatch();
        SettingsBatch(const SettingsBatch&) = delete;
        SettingsBatch& operator=(const SettingsBatch&) = delete;

    private:
        BriskAppBase& mApp;
    };
    // Saves what an open batch holds back now (the process is about to end).
    void CloseSettingsBatch();
    void WriteKeptSettings();
    void KeepPendingSettings();
    // Shows a modal demo dialog with the focus on `focus` until it has a result.
    int RunDemoDialog(Dialog* dialog, Widget* focus);
    void SplitSettingName(const std::string& name, std::string& key, std::string& value) const;

    std::unique_ptr<AppFactory> mFactory;
    platform::Clock* mClock = nullptr;
    LiveImages mLiveImages;
    std::unique_ptr<WidgetManager> mWidgetManager;
    AppWindowHost mWindowHost;
    std::unique_ptr<InputReceiver> mInput;
    std::unique_ptr<WindowProc> mWindowProc;
    std::unique_ptr<SystemWindows> mWindows;
    std::unique_ptr<DDInterface> mDisplay;
    bool m3DTestFresh = false;  // the last display set-up ran the 3D self-test for the first time
    std::unique_ptr<SoundManager> mSoundManager;
    AppDemoHost mDemoHost;
    std::unique_ptr<Demo> mDemo;
    CommandLine mCommandLine;
    std::unique_ptr<platform::SingleInstance> mInstance;
    CrashInfo mCrashInfo;  // what FillCrashInfo copies, prepared by StartUp
    std::unique_ptr<SettingsBackend> mSettings;
    int mSettingsBatchDepth = 0;
    bool mSettingsBatchOpen = false;  // mSettings holds a batch open for the depth above
    std::unique_ptr<class D3DTestStore> mTestStore;
    std::string mSettingsKey;
    // The player's settings as the file holds them (read or written), by name.
    std::map<std::string, uint32_t> mStoredSettings;
    bool mSettingsToKeep = false;
    int mSettingsKeptAt = 0;
    bool mSettingsChanged = false;
    int mSettingsChangedAt = 0;

    std::thread::id mMainThread;
    uint32_t mMainThreadNumber = 0;
    std::map<int, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList;
    std::list<std::pair<int, Widget*>> mSafeDeleteList;
    std::unique_ptr<DeveloperTools> mDeveloperTools;
    DeferredMessages mDeferredMessages;
    std::map<std::string, std::string> mEngineStrings;
    std::mutex mPendingErrorsLock;
    std::vector<std::string> mPendingErrors;

    std::thread mLoadingThread;
    std::thread mCursorThread;
    std::mutex mWakeLock;
    std::condition_variable mWake;

    uint32_t mFastForwardFirstTick = 0;
    bool mFastForwardFirstTickTaken = false;
    uint32_t mLastIdleCheck = 0;
    uint32_t mLastRebuildTime = 0;
    bool mDisplayLost = false;
};

}  // namespace Brisk
