#include "engine/app/BriskAppBase.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/base/MersenneTwister.h"
#include "engine/graphics/D3DTester.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/app/WindowProc.h"
#include "platform/AtomicFileWriter.h"
#include "platform/AsciiText.h"
#include "platform/DataPath.h"
#include "platform/FaultSignals.h"

namespace Brisk {

std::atomic<BriskAppBase*> gBriskApp{nullptr};
std::atomic<bool> gSceneBeginFailed{false};

namespace {

// The self-test's cache under "<application key>\Test3D", read and written
// outside the demo: only the test's outcome passes through the demo.
class SettingsTestStore : public D3DTestStore {
public:
    SettingsTestStore(SettingsBackend* settings, std::string key) : mSettings(settings), mKey(std::move(key)) {}
    bool Read(const std::string& name, Value& out) override { return mSettings->Read(mKey, name, out); }
    void Write(const std::string& name, const Value& value) override { mSettings->Write(mKey, name, value); }

private:
    SettingsBackend* mSettings;
    std::string mKey;
};

}  // namespace

namespace {

// Where the player can get what the program needs to show a picture and play sound.
const char* const kRuntimeAddress = "https://www.libsdl.org/";

const char* const k3DCaption = " Hardware Acceleration Confirmation";
const char* const k3DSwitchedOnQuestion =
    "Hardware Acceleration was switched on during this session.\r\n"
    "If this resulted in slower performance, it should be switched off.\r\n"
    "Would you like to keep Hardware Acceleration switched on?";
const char* const k3DFailedQuestion =
    "Hardware Acceleration may not have been working correctly during this session.\r\n"
    "If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
    "Would you like to keep Hardware Acceleration switched on?";

uint32_t CurrentThreadNumber() { return uint32_t(::syscall(SYS_gettid)); }

// Only web addresses are handed to the desktop's opener: anything else (a
// local file, a program, a text with control characters) could make the
// opener do more than show a page.
bool IsWebAddress(const std::string& url) {
    const std::string lower = platform::AsciiLower(url.substr(0, 8));
    size_t schemeLength = 0;
    if (lower.compare(0, 7, "http://") == 0) schemeLength = 7;
    else if (lower.compare(0, 8, "https://") == 0) schemeLength = 8;
    if (schemeLength == 0 || url.size() <= schemeLength) return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

uint32_t TintPixel(uint32_t pixel, const Color& color) {
    // Components up to 255 scale a channel by component / 256 (a shift by 8,
    // so white takes every channel above 0 one step down); when any component
    // exceeds 255, every channel becomes channel x component / 255, limited
    // to 255. Negative components give 0.
    const bool brighten = color.red > 255 || color.green > 255 || color.blue > 255 || color.alpha > 255;
    auto tint = [brighten](uint32_t channel, int component) -> uint32_t {
        if (component <= 0) return 0;
        const uint64_t product = uint64_t(channel) * uint64_t(component);
        if (!brighten) return uint32_t(product >> 8);
        return uint32_t(std::min<uint64_t>(product / 255u, 255u));
    };
    uint32_t a = tint(pixel >> 24, color.alpha);
    uint32_t r = tint((pixel >> 16) & 0xFF, color.red);
    uint32_t g = tint((pixel >> 8) & 0xFF, color.green);
    uint32_t b = tint(pixel & 0xFF, color.blue);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// ---------------------------------------------------------------- lifecycle

BriskAppBase::BriskAppBase(std::unique_ptr<AppFactory> factory)
    : mFactory(std::move(factory)), mWindowHost(*this, mDeferredMessages), mDemoHost(*this) {
    mClock = &mFactory->Clock();
    // A write past the file-size limit fails (and is reported) instead of
    // ending the program.
    platform::IgnoreFileSizeSignal();
    // Until StartUp records the thread that runs the program, the thread
    // that made the object counts as the main thread.
    mMainThread = std::this_thread::get_id();
    mMainThreadNumber = CurrentThreadNumber();
    const uint32_t now = mClock->Milliseconds();
    mConstructionTick = now;
    mLastPresentTime = now;
    mNextPresentTime = now;
    mProductVersion = ReadProductVersion(mFactory->ProgramFolder());
    mWidgetManager = mFactory->MakeWidgetManager(*this);
    mResourceManager = mFactory->MakeResourceManager(*this);
    // The windows hand their messages to the window procedure, which passes
    // input to the widget manager and everything else to this object.
    platform::WindowSystem& windows = mFactory->Backend().GetWindowSystem();
    mInput = std::make_unique<InputReceiverFor<WidgetManager>>(*mWidgetManager);
    mWindowProc = std::make_unique<WindowProc>(mWindowHost, *mInput, windows);
    mWindows = std::make_unique<SystemWindows>(windows, mWindowProc.get());
    mDemo = std::make_unique<Demo>(mDemoHost);
    mDeveloperTools = std::make_unique<DeveloperTools>(*this);
    // From here on images made anywhere join this application's live set,
    // and a crash reaches this object.
    gBriskApp = this;
    SetAppImageRegistry(this);
    gCrashHost = this;
    PrepareCrashInfo();
}

BriskAppBase::~BriskAppBase() {
    Shutdown();
    // The worker threads use the objects deleted below: they stop first.
    StopWorkerThreads();
    Exit3DQuestions();

    for (Dialog* dialog : mDialogList) {
        mWidgetManager->DetachChild(dialog);
        delete dialog;
    }
    mDialogList.clear();
    mDialogMap.clear();
    for (auto& entry : mSafeDeleteList) delete entry.second;
    mSafeDeleteList.clear();
    // Its overlay pictures belong to the display that goes below.
    mDeveloperTools.reset();

    // The window procedure reaches the widget manager: the windows and the
    // procedure go with it, and no input arrives any more.
    mWindows->DestroyWindows();
    mWindows.reset();
    mWindowProc.reset();
    mInput.reset();
    mWidgetManager.reset();
    mDisplay.reset();
    mMusicInterface.reset();
    mSoundManager.reset();
    mResourceManager.reset();

    // Images still alive belong to nobody now: deleting them later reaches
    // no application.
    mLiveImages.ForgetAll();
    if (AppImageRegistry() == this) SetAppImageRegistry(nullptr);
    BriskAppBase* self = this;
    gBriskApp.compare_exchange_strong(self, nullptr);
    CrashHost* host = this;
    gCrashHost.compare_exchange_strong(host, nullptr);
    // Only a run that got past the start-up checks records (StartDemo).
    if (mDemo->IsRecording() && !mDemo->SaveDemoFile())
        mFactory->DebugOutput("The demo was not saved: " + mDemo->SaveError() + "\r\n");
    mInstance.reset();
}

bool BriskAppBase::IsMainThread() const { return std::this_thread::get_id() == mMainThread; }

void BriskAppBase::ParseCommandLine() {
    mCommandLineParsed = true;
    ParseCommandParams(mFactory->CommandArguments());
}

void BriskAppBase::ParseCommandParams(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        const CommandOption option = CommandLine::ParseArgument(argument);
        ApplyCommandOption(option.name, option.value);
        if (mShuttingDown) return;
    }
}

void BriskAppBase::ApplyCommandOption(const std::string& name, const std::string& value) {
    if (!mCommandLine.Apply({name, value})) {
        ShowFatalError(mCommandLine.ErrorText());
        ExitProgram(0);
        return;
    }
    if (mCommandLine.screensaver) mScreensaverMode = true;
    if (mCommandLine.crash) platform::FaultNow();
}

bool BriskAppBase::AcquireSingleInstance() {
    mInstance = std::make_unique<platform::SingleInstance>(mFactory->InstanceFolder(mRegistryKey), mProductName);
    switch (mInstance->Acquire()) {
    case platform::SingleInstance::Result::First: return true;
    case platform::SingleInstance::Result::HandedOver:
        // The first copy comes to the front; this one ends without a word.
        mInstance.reset();
        return false;
    case platform::SingleInstance::Result::Failed: break;
    }
    // Without a lock file the program still runs; only the check is lost.
    mFactory->DebugOutput("Single-instance check skipped: " + mInstance->Error() + "\r\n");
    mInstance.reset();
    return true;
}

void BriskAppBase::StartUp() {
    if (mShuttingDown) return;
    mMainThread = std::this_thread::get_id();
    mMainThreadNumber = CurrentThreadNumber();
    PrepareCrashInfo();

    if (!mFactory->PlatformAvailable()) {
        platform::BoxRequest box;
        box.caption = "You need DirectX";
        box.text = std::string("This application requires DirectX to run.  You can get DirectX at ") + kRuntimeAddress;
        box.icon = platform::BoxIcon::Error;
        platform::ShowMessageBox(box);
        ExitProgram(0);
        return;
    }

    if (!mCommandLineParsed) {
        ParseCommandLine();
        if (mShuttingDown) return;
    }
    // The check comes before anything that leaves a trace: a second copy
    // neither rotates numbered demos nor writes one.
    if (mScreensaverMode) mSingleInstance = false;
    if (mSingleInstance && !AcquireSingleInstance()) {
        ExitProgram(0);
        return;
    }

    const std::string folder = mFactory->ProgramFolder();
    if (!KeepWorkingDirectory(folder)) mFactory->ChangeDirectory(folder);

    if (!StartDemo()) return;
    if (!mDemo->IsPlaying()) OfferPendingCrashReport();
    // The engine's generator and the C library's get the run's seed, so that
    // a replayed demo draws the same numbers as the recorded run.
    EngineRandom().Seed(mRandomSeed);

    {
        // The settings are read once, and the mark that the game runs
        // reaches the file as soon as they are: a game killed while its
        // window and the 3D self-test are set up is still known to have run.
        SettingsBatch settingsBatch(*this);
        PreLoadSettings();
        std::srand(mRandomSeed);
        LoadSettings();
    }
    {
        // What the display's set-up keeps (the 3D self-test's outcome)
        // reaches the file in one save.
        SettingsBatch settingsBatch(*this);
        mWindows->CreateInvisibleWindow(mTitle);
        PreDisplayInit();
        mWidgetManager->SetScreenSize(mWidth, mHeight);

        if (mIsWindowed) {
            int desktopWidth = 0, desktopHeight = 0;
            mWindows->DesktopSize(desktopWidth, desktopHeight);
            if (mWidth >= desktopWidth || mHeight >= desktopHeight) mIsWindowed = false;
        }

        CreateMainWindow();
    }
    if (mShuttingDown) return;

    if (mDemo->IsPlaying()) {
        bool windowed = mIsWindowed;
        int rate = mRefreshRate;
        mDemo->ReadDisplayRecord(windowed, rate);
        mIsWindowed = windowed;
        mRefreshRate = rate;
    }

    if (!mSoundManager) mSoundManager = mFactory->MakeSoundManager(*this);
    SetSfxVolume(mSfxVolume);
    mMusicInterface = MakeMusicInterface();
    SetMusicVolume(mMusicVolume);

    if (mScreensaverMode) {
        mCursorKind = 5;
        RefreshCursor();
    }
    StartUpHook();
    mInitialized = true;
}

std::unique_ptr<MusicInterface> BriskAppBase::MakeMusicInterface() { return mFactory->MakeMusicInterface(*this); }

void BriskAppBase::Shutdown() {
    if (!IsMainThread()) {
        mQuitRequest = true;
        return;
    }
    if (mShuttingDown) return;
    mLeaveLoop = true;
    mShuttingDown = true;
    {
        std::lock_guard<std::mutex> lock(mWakeLock);
    }
    mWake.notify_all();
    PreShutdown();

    if (mDemo && mDemo->IsPlaying()) {
        mMusicVolume = mSavedMusicVolume;
        mSfxVolume = mSavedSfxVolume;
    }
    if (mCursorThread.joinable() && mCursorThread.get_id() != std::this_thread::get_id()) mCursorThread.join();

    // An early exit comes here before the music or the display exist.
    if (mMusicInterface) mMusicInterface->StopAllMusic();
    if (!mWindowedNow && mDisplay) RestoreDisplayMode();
    mWindows->HideMainWindow();
    if (mSettingsLoaded) SaveSettings();
}

void BriskAppBase::StopWorkerThreads() {
    mShuttingDown = true;
    {
        std::lock_guard<std::mutex> lock(mWakeLock);
    }
    mWake.notify_all();
    for (std::thread* worker : {&mLoadingThread, &mCursorThread}) {
        if (!worker->joinable()) continue;
        if (worker->get_id() == std::this_thread::get_id())
            worker->detach();  // the process ends from this very thread
        else
            worker->join();
    }
}

void BriskAppBase::ExitProgram(int code) {
    if (!IsMainThread()) {
        // Ending the process here would destroy the application under the
        // main thread's feet: the main thread ends it at its next timed step.
        mPendingExitCode = code;
        mQuitRequest = true;
        return;
    }
    StopWorkerThreads();
    CloseSettingsBatch();
    mFactory->TerminateProcess(code);
}

void BriskAppBase::Exit3DQuestions() {
    if (!mDisplay) return;
    auto ask = [this](const char* text) {
        if (mScreensaverMode) return true;
        platform::BoxRequest box;
        box.text = text;
        box.caption = k3DCaption;
        box.buttons = platform::BoxButtons::YesNo;
        box.icon = platform::BoxIcon::Question;
        return platform::ShowMessageBox(box) == platform::BoxAnswer::Yes;
    };
    if (m3DChanged) {
        uint32_t stored = 0;
        const bool hasStored = ReadSettingDword("Is3D", stored);
        const bool testGood = Is3DAccelerationRecommended();
        if (hasStored || testGood) {
            WriteSettingDword("Is3D", mDisplay->Is3D() ? 1 : 0);
        } else if (mDisplay->Is3D()) {
            const bool keep = ask(k3DSwitchedOnQuestion);
            mDisplay->Set3D(keep);
            if (keep) WriteSettingDword("Is3D", 1);
            return;
        }
    }
    if (gSceneBeginFailed && !mScreensaverMode) {
        if (!ask(k3DFailedQuestion)) WriteSettingDword("Is3D", 0);
    }
}

// ---------------------------------------------------------------- display and windows

void BriskAppBase::CreateMainWindow() {
    mWidgetManager->SetScreenImage(nullptr);
    const bool framed = mDemo->IsPlaying() || mIsWindowed;
    if (!mWindows->CreateMainWindow(framed, mWidth, mHeight, mPreferredX, mPreferredY)) {
        // Without a window there is nothing to show the game in.
        ShowFatalError("Failed to create the main window.");
        ExitProgram(1);
        return;
    }
    mWindowedNow = framed;

    if (!mDisplay) {
        mDisplay = mFactory->MakeDisplay(*this);
        if (SettingsBackend* settings = Settings(); settings && !mSettingsKey.empty())
            mTestStore = std::make_unique<SettingsTestStore>(settings, mSettingsKey + "\\Test3D");
        Demo* demo = mDemo.get();
        mDisplay->UseDeviceTester(
            mTestStore.get(), [demo] { return demo->IsPlaying(); },
            [demo](std::string& text) { demo->RecordOrReplayString(text); },
            [demo](bool& flag) { demo->RecordOrReplayBool(flag); });
        uint32_t stored = 0;
        if (ReadSettingDword("Is3D", stored)) {
            if (mAutoD3D) {
                mAutoD3D = false;
                mRunD3DTest = true;
            }
            if (stored != 0) mRunD3DTest = true;
            mDisplay->Set3D(stored != 0);
        }
    }

    PreDisplayReset();
    ReleaseImageSurfaces();
    const bool hadTestResult = mDisplay->HasD3DTestResult();
    int result = mDisplay->Init(mWindowedNow);
    m3DTestFresh = !hadTestResult && mDisplay->HasD3DTestResult() && mDisplay->GetD3DTestOutcome().fresh;
    AfterDisplayInit();
    if (m3DTestFresh) EraseSettingValue("Is3D");

    if (mIsWindowed && result == RESULT_INVALID_COLORDEPTH) {
        if (mFullscreenFailed) {
            ShowFatalError("Please set your desktop color depth to 16 bit.");
            ExitProgram(1);
            return;
        }
        mForceFullscreen = true;
        SwitchScreenModeTo(false);
        return;
    }
    if (!mIsWindowed && (result == RESULT_EXCLUSIVE_FAIL || result == RESULT_DISPCHANGE_FAIL)) {
        mFullscreenFailed = true;
        // A window is the one mode left, also where full screen was forced:
        // kept full screen, the game would go on with a display that failed.
        // A window whose colour depth is refused then ends the game with its
        // message.
        mForceFullscreen = false;
        SwitchScreenModeTo(true);
    } else if (result == RESULT_3D_FAIL) {
        InitDirectDraw(false, true);
        return;
    } else if (result != RESULT_OK) {
        if (mDisplay->Is3D()) {
            InitDirectDraw(false, true);
        } else {
            ShowFatalError(std::string("Failed to initialize DirectDraw: ") + DisplayResultName(result) + " " +
                           mDisplay->GetLastError());
            ExitProgram(1);
        }
        return;
    }

    if (mMinimized) {
        Unmute(true);
        mMinimized = false;
        RefreshFocusState();
    }
    RestoreImages();
    mWidgetManager->SetScreenImage(mDisplay->GetScreenImage());
    mWidgetManager->InvalidateAll();
}

void BriskAppBase::SwitchScreenMode(bool windowed, bool threeD, bool force) {
    if (mForceFullscreen) windowed = false;
    if (windowed == mIsWindowed && !force) {
        InitDirectDraw(threeD, true);
        return;
    }
    InitDirectDraw(threeD, false);
    mIsWindowed = windowed;
    CreateMainWindow();
    if (mShuttingDown) return;
    mWindows->ShowMainWindow(!mOpeningUrl);
    // The output needs no window; the sound manager only hears about the mode.
    if (mSoundManager) mSoundManager->SetCooperativeWindow(nullptr, mWindowedNow);
}

void BriskAppBase::ShowFirstFrame(Image* picture) {
    if (!picture || !mDisplay || mShuttingDown) return;
    Image* screen = mDisplay->GetScreenImage();
    if (!screen) return;
    {
        Graphics g(screen);
        g.DrawImage(picture, 0, 0);
    }
    mWindows->ShowMainWindow(true);
    Redraw();
}

void BriskAppBase::SwitchScreenModeTo(bool windowed) { SwitchScreenMode(windowed, Is3DAccelerated(), false); }

void BriskAppBase::ReapplyScreenMode() { SwitchScreenMode(mIsWindowed, Is3DAccelerated(), true); }

void BriskAppBase::InitDirectDraw(bool threeD, bool rebuild) {
    if (!mDisplay || mDisplay->Is3D() == threeD) return;
    m3DChanged = true;
    mDisplay->Set3D(threeD);
    if (!rebuild) return;
    PreDisplayReset();
    ReleaseImageTextures();
    int result = mDisplay->Init(mWindowedNow);
    AfterDisplayInit();
    if (result != RESULT_OK) {
        if (threeD) {
            InitDirectDraw(false, rebuild);
        } else {
            ShowFatalError(std::string("Failed to initialize DirectDraw: ") + DisplayResultName(result) + " " +
                           mDisplay->GetLastError());
            ExitProgram(1);
        }
        return;
    }
    RestoreImages();
    mWidgetManager->SetScreenImage(mDisplay->GetScreenImage());
    mWidgetManager->InvalidateAll();
}

void BriskAppBase::AfterDisplayInit() {
    if (!mDisplay) return;
    // Refresh pacing works for 60..100 Hz only; an unreadable or other rate
    // is limited to that range and vertical-sync pacing is given up.
    int rate = mDisplay->GetRefreshRate();
    if (rate < 60 || rate > 100) {
        rate = rate < 60 ? 60 : 100;
        mRefreshUnusable = true;
    }
    mRefreshRate = rate;
    if (mDemo->IsRecording()) mDemo->RecordDisplay(mIsWindowed, rate);
}

void BriskAppBase::RefreshCursor() { mWindowProc->RefreshCursor(); }

void BriskAppBase::SetCursorKind(int kind) {
    mCursorKind = kind;
    RefreshCursor();
}

void BriskAppBase::SetCustomCursorImage(int kind, MemoryImage* image) { mWindowProc->SetCustomCursorImage(kind, image); }

void BriskAppBase::EnableCustomCursors(bool enabled) {
    mCustomCursorsEnabled = enabled;
    RefreshCursor();
}

void BriskAppBase::RestoreImages() { mLiveImages.DisplayRebuilt(); }

void BriskAppBase::ReleaseImageSurfaces() { mLiveImages.DisplayReleasing(); }

void BriskAppBase::ReleaseImageTextures() { mLiveImages.DropTextures(); }

void BriskAppBase::RegisterImage(MemoryImage* image) { mLiveImages.Add(image); }

void BriskAppBase::UnregisterImage(MemoryImage* image) {
    platform::ScopedLock lock(mLiveImages.Lock());
    mLiveImages.Remove(image);
    DropImageTexture(image);
}

void BriskAppBase::DropImageTexture(MemoryImage* image) {
    if (mDisplay) mDisplay->ForgetImageTexture(image);
}

void BriskAppBase::StoreRuntimeError(const std::string& text) {
    // Through the demo like every other setting: a replay meets the write
    // where its recording made it.
    WriteSettingString("Test3D\\RuntimeError", text);
}

PixelFormat BriskAppBase::GetDisplayFormat() const {
    // Asked from any thread (the loading thread builds image caches) while a
    // mode switch on the main thread may be changing the layout.
    DDInterface* display = mDisplay.get();
    if (!display) return PixelFormat::X8R8G8B8();
    platform::ScopedLock guard(display->Lock());
    if (display->mRGBBits == 16 || display->mRGBBits == 32) return display->GetPixelFormat();
    return PixelFormat::X8R8G8B8();
}

bool BriskAppBase::ReadTextureBits(MemoryImage* image, uint32_t* bits) {
    return mDisplay && mDisplay->ReadTextureBits(image, bits);
}

bool BriskAppBase::Is3DAccelerationSupported() const {
    return mDisplay && mDisplay->HasD3DTestResult() && mDisplay->GetD3DTestOutcome().failureReason.empty();
}

bool BriskAppBase::Is3DAccelerationRecommended() const {
    return Is3DAccelerationSupported() && mDisplay->GetD3DTestOutcome().warning.empty();
}

bool BriskAppBase::Is3DAccelerated() const { return mDisplay && mDisplay->Is3D(); }

void BriskAppBase::RestoreDisplayMode() {
    platform::ScopedLock guard(mDisplay->Lock());
    mDisplay->PlatformDisplay()->SetWindowedMode();
}

void BriskAppBase::RefreshFocusState() {
    const bool focus = mActive && !mMinimized;
    if (focus == mHasFocus) return;
    mHasFocus = focus;
    if (focus) {
        if (mMuteWhenInactive) Unmute(true);
        mWidgetManager->OnAppFocusGained();
        GotFocus();
    } else {
        if (mMuteWhenInactive) Mute(true);
        mWidgetManager->OnAppFocusLost();
        LostFocus();
        mWindows->ReleaseCapture();
        mWidgetManager->ReleasePressedButtons();
    }
}

void BriskAppBase::HideForCrash() {
    // On the faulting thread, in signal context: a flag, nothing more. The
    // window procedure paints nothing and leaves the cursor alone from now
    // on, and the process ends right after the report.
    mHiddenForCrash = true;
}

void BriskAppBase::PrepareCrashInfo() {
    mCrashInfo = CrashInfo();
    CrashInfo::Set(mCrashInfo.productName, mProductName.c_str());
    CrashInfo::Set(mCrashInfo.productVersion, mProductVersion.c_str());
    CrashInfo::Set(mCrashInfo.libraryVersions, mFactory->Backend().LibraryVersions().c_str());
    mCrashInfo.primaryThreadId = int(mMainThreadNumber);
}

bool BriskAppBase::FillCrashInfo(CrashInfo& info) {
    // Prepared fields and plain reads only: this runs in signal context.
    info = mCrashInfo;
    info.secondsLoaded = (long long)((mClock->Milliseconds() - mConstructionTick) / 1000);
    info.fullscreen = !mIsWindowed;
    return true;
}

void BriskAppBase::OfferPendingCrashReport() {
    std::string report;
    if (!TakePendingCrashReport(".", report)) return;
    const std::string question = std::string(kCrashText) +
                                 "\r\n\r\nThe last run of the program ended with an error. Its report was saved "
                                 "as \"" + kCrashReportFile + "\" in the program's folder.\r\n\r\nShow the report now?";
    if (ShowMessageBox(question, kCrashTitle, platform::BoxButtons::YesNo, platform::BoxIcon::Error) !=
        platform::BoxAnswer::Yes)
        return;
    // The report opens in the desktop's viewer for text files; without one
    // it is shown in a box.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(kCrashReportFile, ec);
    if (ec || !mFactory->OpenUrl(file.string())) ShowMessageBox(report, kCrashTitle);
}

std::string BriskAppBase::CrashInfoText() {
    const uint32_t seconds = (mClock->Milliseconds() - mConstructionTick) / 1000;
    char loaded[64];
    std::snprintf(loaded, sizeof loaded, "%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                  int(seconds % 60));
    char thread[32];
    std::snprintf(thread, sizeof thread, "%X", mMainThreadNumber);
    return "Product: " + mProductName + "\r\n" + "Version: " + mProductVersion + "\r\n" + "Time Loaded: " + loaded +
           "\r\n" + "Fullscreen: " + (mIsWindowed ? "No" : "Yes") + "\r\n" + "Primary ThreadId: " + thread + "\r\n";
}

void BriskAppBase::SetClipboardText(const std::string& text) {
    if (mDemo->IsPlaying()) return;
    mWindows->SetClipboardText(text);
}

// ---------------------------------------------------------------- image copies

std::unique_ptr<DDImage> BriskAppBase::GetImage(const std::string& path) {
    std::unique_ptr<ImageLib::Image> picture(ImageLib::LoadImageFile(path, true));
    if (!picture) return nullptr;
    auto image = std::make_unique<DDImage>(mDisplay.get());
    if (!image->SetBits(picture->GetBits(), picture->GetWidth(), picture->GetHeight())) return nullptr;
    return image;
}

std::unique_ptr<DDImage> BriskAppBase::CloneToDisplayImage(Image* image, const Color& color) {
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (!source) return nullptr;
    auto copy = std::make_unique<DDImage>(mDisplay.get());
    const int width = source->mWidth, height = source->mHeight;
    if (source->ColorIndices() && source->ColorTable()) {
        uint32_t table[256];
        for (int i = 0; i < 256; ++i) table[i] = TintPixel(source->ColorTable()[i], color);
        if (!copy->SetIndexedBits(source->ColorIndices(), table, width, height)) return nullptr;
    } else {
        const uint32_t* bits = source->PixelData();
        if (!bits) return nullptr;
        std::vector<uint32_t> tinted(size_t(width) * size_t(height));
        for (size_t i = 0; i < tinted.size(); ++i) tinted[i] = TintPixel(bits[i], color);
        if (!copy->SetBits(tinted.data(), width, height)) return nullptr;
    }
    copy->BitsChanged();
    return copy;
}

std::unique_ptr<DDImage> BriskAppBase::CopyToDisplayImage(Image* image, const Rect& rect) {
    if (!image) return nullptr;
    auto copy = std::make_unique<DDImage>(mDisplay.get());
    if (!copy->Create(rect.width, rect.height)) return nullptr;
    {
        Graphics g(copy.get());
        g.DrawImage(image, -rect.x, -rect.y);
    }
    copy->CopyPictureSettings(image);
    return copy;
}

std::unique_ptr<DDImage> BriskAppBase::CloneWholeToDisplayImage(Image* image) {
    if (!image) return nullptr;
    return CopyToDisplayImage(image, Rect(0, 0, image->mWidth, image->mHeight));
}

// ---------------------------------------------------------------- volumes

void BriskAppBase::PlaySoundEffect(int soundId, int pan) {
    // A playing copy of the sound, released by the manager when it has finished.
    SoundInstance* instance = mSoundManager ? mSoundManager->AcquireInstance(soundId) : nullptr;
    if (!instance) return;
    instance->SetPlayPan(pan);
    instance->Start(false, true);
}

void BriskAppBase::PlaySoundEffect(int soundId) {
    SoundInstance* instance = mSoundManager ? mSoundManager->AcquireInstance(soundId) : nullptr;
    if (instance) instance->Start(false, true);
}

double BriskAppBase::GetSystemVolume() { return mSoundManager ? mSoundManager->GetWaveOutVolume() : 1.0; }

void BriskAppBase::SetSystemVolume(double volume) {
    mSfxVolume = volume;
    if (mSoundManager) mSoundManager->SetWaveOutVolume(volume);
}

void BriskAppBase::SetMusicVolume(double volume) {
    mMusicVolume = volume;
    if (mMusicInterface) mMusicInterface->SetVolume(mMuteCount > 0 ? 0.0 : volume);
}

void BriskAppBase::SetSfxVolume(double volume) {
    mSfxVolume = volume;
    if (mSoundManager) mSoundManager->SetOverallVolume(mMuteCount > 0 ? 0.0 : volume);
}

void BriskAppBase::ApplyVolumes() {
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void BriskAppBase::Mute(bool automatic) {
    ++mMuteCount;
    if (automatic) ++mAutoMuteCount;
    ApplyVolumes();
}

void BriskAppBase::Unmute(bool automatic) {
    if (mMuteCount > 0) {
        --mMuteCount;
        if (automatic && mAutoMuteCount > 0) --mAutoMuteCount;
    }
    ApplyVolumes();
}

// ---------------------------------------------------------------- dialogs

Dialog* BriskAppBase::BuildDialog(int id, bool modal, const std::string& header, const std::string& lines,
                                  const std::string& footer, int buttonMode) {
    return new Dialog(nullptr, nullptr, id, modal, header, lines, footer, buttonMode);
}

Dialog* BriskAppBase::ShowNewDialog(int id, bool modal, const std::string& header, const std::string& lines,
                                    const std::string& footer, int buttonMode) {
    RemoveDialog(id);
    Dialog* dialog = BuildDialog(id, modal, header, lines, footer, buttonMode);
    if (dialog) AttachDialog(id, dialog);
    return dialog;
}

Dialog* BriskAppBase::FindDialog(int id) {
    auto it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

void BriskAppBase::AttachDialog(Dialog* dialog) {
    if (dialog) AttachDialog(dialog->GetDialogId(), dialog);
}

void BriskAppBase::AttachDialog(int id, Dialog* dialog) {
    if (!dialog) return;
    // Attaching the dialog that is already shown under this id leaves it as
    // it is; removing it first would hand it to the deferred deletion.
    if (FindDialog(id) == dialog) return;
    RemoveDialog(id);
    if (dialog->GetWidth() == 0) {
        const int width = mWidth / 2;
        const int height = dialog->PreferredHeight(width);
        dialog->Reposition((mWidth - width) / 2, mHeight / 5, width, height);
    }
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AppendChild(dialog);
    if (dialog->IsModal()) {
        mWidgetManager->PushModal(dialog);
        ModalDialogShown();
    }
}

bool BriskAppBase::RemoveDialog(Dialog* dialog) { return dialog ? RemoveDialog(dialog->GetDialogId()) : false; }

bool BriskAppBase::RemoveDialog(int id) {
    auto it = mDialogMap.find(id);
    if (it == mDialogMap.end()) return false;
    Dialog* dialog = it->second;
    if (dialog->GetResult() == -1) dialog->SetResult(0);
    mDialogList.remove(dialog);
    mDialogMap.erase(it);
    mWidgetManager->DetachChild(dialog);
    if (dialog->IsModal()) {
        ModalDialogRemoved();
        mWidgetManager->PopModal(dialog);
    }
    DeferWidgetDeletion(dialog);
    return true;
}

void BriskAppBase::DeferWidgetDeletion(Widget* widget) {
    if (!widget) return;
    for (auto& entry : mSafeDeleteList)
        if (entry.second == widget) return;  // deleted once only
    mSafeDeleteList.emplace_back(mLoopDepth, widget);
}

void BriskAppBase::ProcessSafeDeletes() {
    std::vector<Widget*> due;
    for (auto it = mSafeDeleteList.begin(); it != mSafeDeleteList.end();) {
        if (it->first >= mLoopDepth) {
            due.push_back(it->second);
            it = mSafeDeleteList.erase(it);
        } else {
            ++it;
        }
    }
    for (Widget* widget : due) delete widget;
}

void BriskAppBase::DialogButtonPress(int dialogId, int buttonId) {
    if (buttonId == 1000) ButtonPress(dialogId + 2000);
    else if (buttonId == 1001) ButtonPress(dialogId + 3000);
}

void BriskAppBase::DialogButtonDepress(int dialogId, int buttonId) {
    if (buttonId == 1000) ButtonDepress(dialogId + 2000);
    else if (buttonId == 1001) ButtonDepress(dialogId + 3000);
}

// ---------------------------------------------------------------- message boxes

void BriskAppBase::EnterMessageBoxMode() {
    // Full screen is a desktop-sized window here: a system box shows over it
    // as it is, and presents go by a single blit while it is up.
    if (!mWindowedNow && mDisplay) mPopupShowing = true;
}

void BriskAppBase::LeaveMessageBoxMode() {
    if (!mWindowedNow) mPopupShowing = false;
    // The time a box was up is not game time.
    RestartElapsed();
    mWidgetManager->ClearKeyTable();
}

platform::BoxAnswer BriskAppBase::ShowMessageBox(const std::string& text, const std::string& caption,
                                                 platform::BoxButtons buttons, platform::BoxIcon icon) {
    if (mScreensaverMode) {
        AppendErrorLog(text);
        return platform::BoxAnswer::Ok;
    }
    EnterMessageBoxMode();
    platform::BoxRequest box;
    box.text = text;
    box.caption = caption;
    box.buttons = buttons;
    box.icon = icon;
    platform::BoxAnswer answer = platform::ShowMessageBox(box);
    LeaveMessageBoxMode();
    return answer;
}

void BriskAppBase::ShowFatalError(const std::string& text) {
    if (!IsMainThread()) {
        // Boxes and the display belong to the main thread: it shows the text
        // at its next update.
        std::lock_guard<std::mutex> lock(mPendingErrorsLock);
        mPendingErrors.push_back(text);
        mHasPendingErrors = true;
        return;
    }
    if (mScreensaverMode) {
        AppendErrorLog(text);
        return;
    }
    EnterMessageBoxMode();
    if (!mShuttingDown) {
        platform::BoxRequest box;
        box.text = text;
        box.caption = "FATAL ERROR";
        box.icon = platform::BoxIcon::Error;
        platform::ShowMessageBox(box);
    }
    LeaveMessageBoxMode();
}

void BriskAppBase::ShowPendingErrors() {
    if (!mHasPendingErrors || !IsMainThread()) return;
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(mPendingErrorsLock);
        texts.swap(mPendingErrors);
        mHasPendingErrors = false;
    }
    for (const std::string& text : texts) ShowFatalError(text);
}

void BriskAppBase::AppendErrorLog(const std::string& text) {
    // The first line of the process starts the file afresh.
    static std::atomic<bool> first{true};
    const char* mode = first.exchange(false) ? "w" : "a+";
    FILE* file = platform::OpenFile(mErrorLogFile, mode);
    if (!file) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    std::fprintf(file, "%s %s %u\n", text.c_str(), clock, unsigned(mClock->Milliseconds()));
    std::fclose(file);
}

void BriskAppBase::ReportResourceError(bool quit) {
    ShowFatalError(mResourceManager ? mResourceManager->ErrorText() : std::string());
    if (quit) ExitProgram(0);
}

void BriskAppBase::LoadResourceManifest() {
    if (mResourceManager->ParseResourcesFile("properties\\resources.xml")) return;
    ShowFatalError(mResourceManager->ErrorText());
    ExitProgram(0);
}

// ---------------------------------------------------------------- the resource manager's host

std::unique_ptr<MemoryImage> BriskAppBase::CreateImage() { return std::make_unique<DDImage>(mDisplay.get()); }

bool BriskAppBase::LoadSound(int id, const std::string& fileName) {
    return mSoundManager && mSoundManager->LoadSoundFile(id, fileName);
}

void BriskAppBase::FreeSound(int id) {
    if (mSoundManager) mSoundManager->FreeSound(id);
}

void BriskAppBase::SetSoundDefaults(int id, double volume, int pan) {
    if (!mSoundManager) return;
    mSoundManager->SetDefaultVolume(id, volume);
    mSoundManager->SetDefaultPan(id, pan);
}

bool BriskAppBase::UseSurface(MemoryImage& image) {
    auto* surfaceImage = dynamic_cast<DDImage*>(&image);
    return surfaceImage && surfaceImage->EnsureSurface();
}

bool BriskAppBase::PalettizeLater(MemoryImage& image) {
    auto* surfaceImage = dynamic_cast<DDImage*>(&image);
    return surfaceImage && surfaceImage->HasSurface();
}

// ---------------------------------------------------------------- opening a URL

bool BriskAppBase::OpenInBrowser(const std::string& url, bool quitAfter) {
    if (mOpeningUrl && url == mUrl) return true;
    mQuitAfterUrl = quitAfter;
    mOpeningUrl = true;
    mUrl = url;
    mUrlTick = mClock->Milliseconds();
    if (IsWebAddress(url) && mFactory->OpenUrl(url)) return true;
    if (!IsWebAddress(url)) mFactory->DebugOutput("Refused to open \"" + url + "\": not a web address\r\n");
    OnUrlOpenFailed(url);
    return false;
}

void BriskAppBase::OnUrlOpenFailed(const std::string& /*url*/) { mOpeningUrl = false; }

void BriskAppBase::OnUrlOpened(const std::string& /*url*/) {
    mOpeningUrl = false;
    if (mQuitAfterUrl) Shutdown();
}

std::string BriskAppBase::ReadProductVersion(const std::string& /*path*/) {
#ifdef BRISK_PRODUCT_VERSION
    return BRISK_PRODUCT_VERSION;
#else
    return std::string();
#endif
}

// ---------------------------------------------------------------- engine strings

std::string BriskAppBase::GetEngineString(const std::string& id, const std::string& def) const {
    auto it = mEngineStrings.find(id);
    return it == mEngineStrings.end() ? def : it->second;
}

void BriskAppBase::SetString(const std::string& id, const std::string& text) { mEngineStrings[id] = text; }

}  // namespace Brisk
