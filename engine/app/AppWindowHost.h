#pragma once
// The window procedure's view of the engine's application object.
#include "engine/app/BriskAppBase.h"
#include "engine/app/DeferredMessages.h"
#include "engine/app/WindowProc.h"

namespace Brisk {

class AppWindowHost : public WindowProcHost {
public:
    // `queue` is the application's deferred input queue.
    AppWindowHost(BriskAppBase& app, DeferredMessages& queue) : mApp(app), mQueue(queue) {}

    DeferredMessages& Queue() override { return mQueue; }
    uint32_t Now() override { return mApp.Clock().Milliseconds(); }

    bool ScreensaverMode() const override { return mApp.mScreensaverMode; }
    bool Initialized() const override { return mApp.mInitialized; }
    bool HiddenForCrash() const override { return mApp.mHiddenForCrash; }
    bool InMainLoop() const override { return mApp.mInMainLoop; }
    bool ShuttingDown() const override { return mApp.IsShuttingDown(); }
    bool LoadingHandled() const override { return mApp.mLoadingHandled; }
    bool PopupShowing() const override { return mApp.mPopupShowing; }
    bool WindowedWanted() const override { return mApp.mIsWindowed; }
    bool WindowedNow() const override { return mApp.mWindowedNow; }
    bool ForceFullscreen() const override { return mApp.mForceFullscreen; }
    bool FullscreenFailed() const override { return mApp.mFullscreenFailed; }
    bool Active() const override { return mApp.mActive; }
    void SetActive(bool active) override { mApp.mActive = active; }
    bool Minimized() const override { return mApp.mMinimized; }
    void SetMinimized(bool minimized) override { mApp.mMinimized = minimized; }
    bool MouseInside() const override { return mApp.mMouseInside; }
    void SetMouseInside(bool inside) override { mApp.mMouseInside = inside; }
    void SetPreferredPosition(int x, int y) override {
        mApp.mPreferredX = x;
        mApp.mPreferredY = y;
    }
    bool DeveloperMode() const override { return mApp.mDeveloperMode; }
    void SetDeveloperMode(bool on) override { mApp.mDeveloperMode = on; }

    int CursorKind() const override { return mApp.mCursorKind; }
    void SetCursorKind(int kind) override { mApp.mCursorKind = kind; }
    bool CustomCursorsEnabled() const override { return mApp.mCustomCursorsEnabled; }
    bool HasDisplay() const override { return mApp.GetDisplay() != nullptr; }
    bool SetSoftwareCursorImage(LiveImage* image) override {
        DisplayPort* display = mApp.GetDisplay();
        return display && display->SetSoftwareCursorImage(image);
    }
    void SetCursorChanged() override { mApp.mCursorChanged = true; }

    bool OpeningUrl() const override { return mApp.mOpeningUrl; }
    std::string Url() const override { return mApp.mUrl; }
    uint32_t UrlTick() const override { return mApp.mUrlTick; }
    void OnUrlOpened(const std::string& url) override { mApp.OnUrlOpened(url); }
    void OnUrlOpenFailed(const std::string& url) override { mApp.OnUrlOpenFailed(url); }

    bool DemoPlaying() const override { return mApp.GetDemo() && mApp.GetDemo()->IsPlaying(); }
    bool DemoRecording() const override { return mApp.GetDemo() && mApp.GetDemo()->IsRecording(); }
    void RecordMessage(const DeferredMessage& message) override {
        if (mApp.GetDemo()) mApp.GetDemo()->RecordMessage(message);
    }
    // The demo recorder keeps no separate enter and leave records yet.
    void RecordPointerInside(bool /*inside*/) override {}
    void PlaybackControl(int /*character*/) override {}
    void SetClosedDuringPlayback() override {
        if (mApp.GetDemo()) mApp.GetDemo()->SetClosedDuringPlayback();
    }

    void Shutdown() override { mApp.Shutdown(); }
    void Redraw() override { mApp.Redraw(); }
    void RestartElapsed() override { mApp.RestartElapsed(); }
    void Mute(bool automatic) override { mApp.Mute(automatic); }
    void Unmute(bool automatic) override { mApp.Unmute(automatic); }
    void RefreshFocusState() override { mApp.RefreshFocusState(); }
    void InvalidateAll() override {
        if (mApp.GetWidgetManager()) mApp.GetWidgetManager()->InvalidateAll();
    }
    void SwitchScreenModeTo(bool windowed) override { mApp.SwitchScreenModeTo(windowed); }
    void CloseRequested() override { mApp.CloseRequested(); }
    bool HandleHotKey(int key, bool ctrl, bool alt) override { return mApp.HandleHotKey(key, ctrl, alt); }
    bool IsSystemCharConsumed(int character) override { return mApp.IsSystemCharConsumed(character); }
    // Developer keys come with the developer tools.
    bool HandleDeveloperKey(int /*key*/) override { return false; }
    // No system sound stands in for the chime: the toggle is silent.
    void PlayDeveloperChime() override {}

private:
    BriskAppBase& mApp;
    DeferredMessages& mQueue;
};

}  // namespace Brisk
