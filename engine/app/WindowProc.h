#pragma once
// The window procedure that the main and the invisible window share, the
// handling of deferred messages, the mouse cursor and the screen-saver rules.
// Input is never handled inside the procedure: it is queued in the deferred
// list and taken out by the main loop one message at a time, which keeps its
// order relative to updates reproducible for demo recordings.
//
// The procedure reaches the application through WindowProcHost, the widget
// manager's input entry points through InputReceiver and the windows through
// platform::WindowSystem, so that all of it runs in tests without a screen.
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/app/DeferredMessages.h"
#include "platform/WindowMessages.h"

namespace Brisk {

class MemoryImage;

// What the window procedure needs of the application object.
class WindowProcHost {
public:
    virtual ~WindowProcHost() = default;

    virtual DeferredMessages& Queue() = 0;
    virtual uint32_t Now() = 0;  // tick count in milliseconds

    // ---- State of the application
    virtual bool ScreensaverMode() const = 0;
    virtual bool Initialized() const = 0;
    virtual bool HiddenForCrash() const = 0;
    virtual bool InMainLoop() const = 0;
    virtual bool ShuttingDown() const = 0;
    virtual bool LoadingHandled() const = 0;
    virtual bool PopupShowing() const = 0;
    virtual bool WindowedWanted() const = 0;
    virtual bool WindowedNow() const = 0;
    virtual bool ForceFullscreen() const = 0;
    virtual bool FullscreenFailed() const = 0;
    virtual bool Active() const = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool Minimized() const = 0;
    virtual void SetMinimized(bool minimized) = 0;
    virtual bool MouseInside() const = 0;
    virtual void SetMouseInside(bool inside) = 0;
    virtual void SetPreferredPosition(int x, int y) = 0;
    virtual bool DeveloperMode() const = 0;
    virtual void SetDeveloperMode(bool on) = 0;

    // ---- Cursor
    virtual int CursorKind() const = 0;
    virtual void SetCursorKind(int kind) = 0;
    virtual bool CustomCursorsEnabled() const = 0;
    virtual bool HasDisplay() const = 0;
    // Gives the display its software cursor image (null: none); true when it changed.
    virtual bool SetSoftwareCursorImage(MemoryImage* image) = 0;
    virtual void SetCursorChanged() = 0;

    // ---- Opening a URL
    virtual bool OpeningUrl() const = 0;
    virtual std::string Url() const = 0;
    virtual uint32_t UrlTick() const = 0;
    virtual void OnUrlOpened(const std::string& url) = 0;
    virtual void OnUrlOpenFailed(const std::string& url) = 0;

    // ---- Demo recording and playback
    virtual bool DemoPlaying() const = 0;
    virtual bool DemoRecording() const = 0;
    virtual void RecordMessage(const DeferredMessage& message) = 0;
    virtual void RecordPointerInside(bool inside) = 0;  // the enter and leave records
    virtual void PlaybackControl(int character) = 0;    // a typed key while a demo plays
    virtual void SetClosedDuringPlayback() = 0;

    // ---- Operations and hooks
    virtual void Shutdown() = 0;
    virtual void Redraw() = 0;
    virtual void RestartElapsed() = 0;
    virtual void Mute(bool automatic) = 0;
    virtual void Unmute(bool automatic) = 0;
    virtual void RefreshFocusState() = 0;
    virtual void InvalidateAll() = 0;
    virtual void SwitchScreenModeTo(bool windowed) = 0;
    virtual void CloseRequested() = 0;
    virtual bool HandleHotKey(int key, bool ctrl, bool alt) = 0;
    virtual bool IsSystemCharConsumed(int character) = 0;
    virtual bool HandleDeveloperKey(int key) = 0;
    // The short click that confirms the developer-mode chord.
    virtual void PlayDeveloperChime() = 0;
};

// The widget manager's input entry points and the state the procedure reads.
class InputReceiver {
public:
    virtual ~InputReceiver() = default;
    virtual void PointerMoved(int x, int y) = 0;
    virtual void PointerPressed(int x, int y, int clickCode) = 0;
    virtual void PointerReleased(int x, int y, int clickCode) = 0;
    virtual void PointerLeftWindow(int x, int y) = 0;
    virtual void PointerWheel(int delta) = 0;
    virtual void CharTyped(char character) = 0;
    virtual void KeyPressed(int keyCode) = 0;
    virtual void KeyReleased(int keyCode) = 0;
    virtual bool IsKeyDown(int keyCode) const = 0;
    virtual int HeldButtons() const = 0;
    virtual void ClearKeyTable() = 0;
};

// InputReceiver over any manager class with the widget manager's entry points.
template <class Manager>
class InputReceiverFor : public InputReceiver {
public:
    explicit InputReceiverFor(Manager& manager) : mManager(manager) {}
    void PointerMoved(int x, int y) override { mManager.PointerMoved(x, y); }
    void PointerPressed(int x, int y, int code) override { mManager.PointerPressed(x, y, code); }
    void PointerReleased(int x, int y, int code) override { mManager.PointerReleased(x, y, code); }
    void PointerLeftWindow(int x, int y) override { mManager.PointerLeftWindow(x, y); }
    void PointerWheel(int delta) override { mManager.PointerWheel(delta); }
    void CharTyped(char character) override { mManager.CharTyped(character); }
    void KeyPressed(int key) override { mManager.KeyPressed(key); }
    void KeyReleased(int key) override { mManager.KeyReleased(key); }
    bool IsKeyDown(int key) const override { return mManager.IsKeyDown(key); }
    int HeldButtons() const override { return mManager.GetHeldButtons(); }
    void ClearKeyTable() override { mManager.ClearKeyTable(); }

private:
    Manager& mManager;
};

// The screen-saver settings of the system. This system offers no portable
// way to read them, so the default source reports no screen saver, and the
// idle check never stops the game.
class ScreensaverSource {
public:
    virtual ~ScreensaverSource() = default;
    virtual int TimeoutSeconds() { return 0; }
    virtual bool Active() { return false; }
    virtual bool Running() { return false; }
    // The system's time of the last input; false when it cannot say.
    virtual bool LastInputTime(uint32_t& /*time*/) { return false; }
};

class WindowProc {
public:
    static constexpr uint32_t kTimerId = 100;
    static constexpr int kKeyD = 0x44;
    static constexpr int kCursorKinds = 6;

    WindowProc(WindowProcHost& host, InputReceiver& input, platform::WindowSystem& windows);

    // The window procedure: returns the procedure's result.
    long Procedure(AppWindow window, uint32_t message, uint32_t param1, uint32_t param2);
    long Procedure(const platform::WindowMessage& message);
    // Whether the last message went to the default handling (for checks).
    bool LastWentToDefault() const { return mWentToDefault; }

    // Handles one message taken from the deferred queue (live input only; the
    // caller records it, skips it during playback and ends the program on close).
    void HandleMessage(const DeferredMessage& message);
    // Takes messages from the front of the queue (one when `onlyOne`, else all),
    // records them, handles live input and ends the program on a close; returns
    // whether messages are left.
    bool HandleQueuedMessage(bool onlyOne);

    // ---- Cursor
    void RefreshCursor();
    void SetCursorKind(int kind);
    // Kinds outside 0..5 are ignored. The image is not owned.
    void SetCustomCursorImage(int kind, MemoryImage* image);
    // A cursor that wins over the kinds while no custom image applies (the
    // Flash host sets it); Arrow with `set` false removes it.
    void SetCursorOverride(bool set, platform::CursorShape shape);
    bool SystemCursorShown() const { return mSystemCursorShown; }

    // ---- Screen saver
    void SetScreensaverSource(ScreensaverSource* source) { mSaverSource = source ? source : &mNoSaver; }
    // The idle check of a windowed game (at most once a second); returns
    // whether the system screen saver is taken to be running (no updates and
    // no drawing meanwhile).
    bool ScreensaverIdleCheck(uint32_t now);
    bool ScreensaverRunning() const { return mSaverRunning; }
    // In screensaver mode: true when the message is consumed.
    bool ScreensaverModeFilter(AppWindow window, uint32_t message, uint32_t param1, uint32_t param2);
    // Messages posted by the procedure itself (the screensaver close), taken
    // before the system's.
    bool TakePosted(platform::WindowMessage& message);

    bool CtrlDown() const { return mCtrlDown; }
    bool AltDown() const { return mAltDown; }
    uint32_t LastInputTime() const { return mLastInputTime; }

private:
    long DefaultHandling(AppWindow window, uint32_t message, uint32_t param1, uint32_t param2);
    long QueuePath(AppWindow window, uint32_t message, uint32_t param1, uint32_t param2);
    void HandleTimer();
    void HandleMouse(const DeferredMessage& message);
    void ScreensaverCloseCheck(AppWindow window);

    WindowProcHost& mHost;
    InputReceiver& mInput;
    platform::WindowSystem& mWindows;
    bool mWentToDefault = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    uint32_t mLastTimerTick = 0;
    uint32_t mTimerRunStart = 0;
    uint32_t mLastInputTime = 0;

    // Cursor
    std::array<MemoryImage*, kCursorKinds> mCustomImages{};
    bool mHasOverride = false;
    platform::CursorShape mOverride = platform::CursorShape::Arrow;
    bool mSystemCursorShown = true;

    // Screen saver
    ScreensaverSource mNoSaver;
    ScreensaverSource* mSaverSource = &mNoSaver;
    // Where the last mouse message put the pointer (a demo's pointer starts at 0, 0 too).
    int mMouseX = 0, mMouseY = 0;
    bool mSaverChecked = false;
    uint32_t mLastSaverCheck = 0;
    uint32_t mIdleLimit = 0;
    bool mSaverActive = false;
    bool mSaverRunning = false;
    // Screensaver mode
    bool mClosing = false;
    bool mFirstPositionTaken = false;
    int mLastPointerX = 0, mLastPointerY = 0;
    int mMoveCount = 0;
    bool mMonitorPowerSeen = false;
    uint32_t mMonitorPowerTime = 0;
    std::deque<platform::WindowMessage> mPosted;
};

}  // namespace Brisk
