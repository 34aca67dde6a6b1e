/*
 * Handles the messages of the main window and an invisible window in two stages. Procedure answers
 * some messages at once and sends input, timer, size, activation and close messages through
 * QueuePath into the host's deferred queue. HandleQueuedMessage later takes them off and
 * dispatches them in HandleMessage to the InputReceiver and the host. The timer path watches the
 * pointer leaving the client area and settles attempts to open a URL, and RefreshCursor picks a
 * system shape, an override or a software cursor image by cursor kind. In screensaver mode
 * ScreensaverModeFilter swallows early pointer moves and posts close messages that TakePosted
 * drains.
 */
#include "engine/app/WindowProc.h"

#include <algorithm>

namespace Brisk {

namespace msg = platform::msg;
namespace vk = platform::vk;
using platform::CursorShape;

namespace {

// A new timer run starts after a pause in timer messages longer than this.
constexpr uint32_t kTimerRunGapMs = 500;
// Verdicts on a URL handed to the browser, measured from the click.
constexpr uint32_t kUrlSettleMs = 5000;
constexpr uint32_t kUrlOpenedMs = 8000;
constexpr uint32_t kUrlFailedMs = 12000;
// Milliseconds between re-reads of the screen saver settings in ScreensaverIdleCheck.
constexpr uint32_t kSaverCheckMs = 10000;
// Milliseconds after a monitor power command during which ScreensaverCloseCheck closes nothing.
constexpr uint32_t kMonitorPowerGraceMs = 1000;
// Distinct pointer positions in screensaver mode before a move can close the program.
constexpr int kScreensaverMovesBeforeClose = 4;

bool IsKeyMessage(uint32_t m) {
    return m == msg::kKeyDown || m == msg::kKeyUp || m == msg::kSysKeyDown || m == msg::kSysKeyUp;
}

// Relies on the mouse message constants forming one contiguous range, from move to middle
// double-click.
bool IsMouseMessage(uint32_t m) { return m >= msg::kMouseMove && m <= msg::kMiddleButtonDoubleClick; }

// Kinds 1 to 5 map to named shapes; 0 and any other value give the arrow.
CursorShape ShapeOfKind(int kind) {
    switch (kind) {
    case 1: return CursorShape::Hand;
    case 2: return CursorShape::Drag;
    case 3: return CursorShape::TextBeam;
    case 4: return CursorShape::NotAllowed;
    case 5: return CursorShape::Hidden;
    default: return CursorShape::Arrow;
    }
}

}  // namespace

WindowProc::WindowProc(WindowProcHost& host, InputReceiver& input, platform::WindowSystem& windows)
    : mHost(host), mInput(input), mWindows(windows) {}

long WindowProc::Procedure(const platform::WindowMessage& message) {
    // Any role other than Main is treated as the invisible window.
    const AppWindow window = message.window == platform::WindowRole::Main ? AppWindow::Main : AppWindow::Invisible;
    return Procedure(window, message.message, message.param1, message.param2);
}

long WindowProc::Procedure(AppWindow window, uint32_t message, uint32_t param1, uint32_t param2) {
    // Reset on each call and set only by DefaultHandling, so afterwards it tells whether the
    // message fell through to default handling.
    mWentToDefault = false;
    // In screensaver mode the filter runs before anything else, and true swallows the message with
    // result 0.
    if (mHost.ScreensaverMode() && ScreensaverModeFilter(window, message, param1, param2)) return 0;

    switch (message) {
    case msg::kDestroy:
        return DefaultHandling(window, message, param1, param2);
    case msg::kActivateApp:
        // The active state changes at once, except during demo playback; the message is queued as
        // well for HandleMessage.
        if (!mHost.DemoPlaying() && window == AppWindow::Main) mHost.SetActive(param1 != 0);
        return QueuePath(window, message, param1, param2);
    case msg::kMove:
    case msg::kSize:
    case msg::kClose:
    case msg::kKeyDown:
    case msg::kKeyUp:
    case msg::kChar:
    case msg::kSysKeyDown:
    case msg::kSysKeyUp:
    case msg::kTimer:
    case msg::kMouseWheel:
        return QueuePath(window, message, param1, param2);
    case msg::kPaint:
        if (mHost.Initialized() && !mHost.HiddenForCrash()) {
            // Once initialized, painting returns 0 even outside the main loop, where no redraw
            // happens.
            if (mHost.InMainLoop()) mHost.Redraw();
            return 0;
        }
        return DefaultHandling(window, message, param1, param2);
    case msg::kEraseBackground:
        return 1;
    case msg::kEndSession:
        mHost.Shutdown();
        return DefaultHandling(window, message, param1, param2);
    case msg::kSetCursor:
        if (!mHost.HiddenForCrash()) RefreshCursor();
        return 1;
    case msg::kSysCommand: {
        // The low four bits of the command are masked off before comparing, as in DefaultHandling
        // and the screensaver filter.
        const uint32_t command = param1 & 0xFFF0;
        if (command == platform::syscmd::kMonitorPower) {
            // The time is kept for the grace period in ScreensaverCloseCheck.
            mMonitorPowerSeen = true;
            mMonitorPowerTime = mHost.Now();
            if (!mHost.LoadingHandled()) return 0;
            return DefaultHandling(window, message, param1, param2);
        }
        if (command == platform::syscmd::kScreenSave) {
            // The system screen saver may start only when loading is handled and the program is
            // windowed; otherwise the command is swallowed.
            if (mHost.LoadingHandled() && mHost.WindowedNow()) return DefaultHandling(window, message, param1, param2);
            return 0;
        }
        return DefaultHandling(window, message, param1, param2);
    }
    case msg::kNcLeftButtonDown: {
        // The system's move or size loop may have held the program for a while.
        const long result = DefaultHandling(window, message, param1, param2);
        // Timing restarts only after the default handling returns.
        mHost.RestartElapsed();
        return result;
    }
    case msg::kSysChar:
        if (mHost.IsSystemCharConsumed(int(param1))) return 0;
        return DefaultHandling(window, message, param1, param2);
    default:
        if (IsMouseMessage(message)) return QueuePath(window, message, param1, param2);
        return DefaultHandling(window, message, param1, param2);
    }
}

long WindowProc::QueuePath(AppWindow window, uint32_t message, uint32_t param1, uint32_t param2) {
    // While a popup shows, nothing is queued and no hot key runs.
    if (mHost.PopupShowing()) return DefaultHandling(window, message, param1, param2);

    if (IsKeyMessage(message)) {
        const bool down = message == msg::kKeyDown || message == msg::kSysKeyDown;
        // Ctrl and Alt are tracked from the raw messages as they arrive, apart from the input's
        // key table, which changes only when the queue is processed.
        if (param1 == uint32_t(vk::kControl)) mCtrlDown = down;
        if (param1 == uint32_t(vk::kMenu)) mAltDown = down;
        // A hot key taken here is neither queued nor handled later.
        if (down && mHost.HandleHotKey(int(param1), mCtrlDown, mAltDown)) return 0;
    }

    if (mHost.DemoPlaying()) {
        // Live typing steers the playback; the message is queued all the same.
        if (message == msg::kChar) mHost.PlaybackControl(int(param1));
        if (message == msg::kKeyDown) mHost.HandleDeveloperKey(int(param1));
    }

    DeferredMessage deferred;
    deferred.window = window;
    deferred.message = message;
    deferred.param1 = param1;
    deferred.param2 = param2;
    // Only a timer message that failed to queue goes to default handling; other messages continue
    // below either way.
    const bool queued = mHost.Queue().Queue(deferred);
    if (!queued && message == msg::kTimer) return DefaultHandling(window, message, param1, param2);

    if (message == msg::kSysKeyDown) {
        // Applies only when fullscreen is neither forced nor failed; otherwise Enter falls through
        // to the plain return 0 below.
        if (param1 == uint32_t(vk::kReturn) && !mHost.ForceFullscreen() && !mHost.FullscreenFailed()) {
            // Alt+Enter switches the screen mode at once. Only this key's own
            // message is taken back: a close waiting before it stays.
            if (queued) mHost.Queue().RemoveLastQueued();
            mHost.SwitchScreenModeTo(!mHost.WindowedWanted());
            // The input's key table is cleared right after the switch, so no key stays marked down
            // across it.
            mInput.ClearKeyTable();
            return 0;
        }
        // Alt+F4 closes the window; no other Alt chord opens a menu.
        if (param1 == uint32_t(vk::kF4)) return DefaultHandling(window, message, param1, param2);
        return 0;
    }
    if (message == msg::kClose) {
        // The close was queued above and is also reported at once.
        mHost.CloseRequested();
        return 0;
    }
    return DefaultHandling(window, message, param1, param2);
}

long WindowProc::DefaultHandling(AppWindow window, uint32_t message, uint32_t param1, uint32_t /*param2*/) {
    if (message == msg::kNotify) {
        // A second copy of the program was started: this one comes to the front.
        mWindows.RestoreAndRaise();
        mWentToDefault = true;
        return 0;
    }
    // The system's default turns Alt+F4 and the close command into a close request.
    if ((message == msg::kSysKeyDown && param1 == uint32_t(vk::kF4)) ||
        (message == msg::kSysCommand && (param1 & 0xFFF0) == platform::syscmd::kClose)) {
        // Re-entering Procedure sends the close down the normal path, which queues it and calls
        // CloseRequested. The inner call resets mWentToDefault, and the line below sets it again.
        Procedure(window, msg::kClose, 0, 0);
    }
    mWentToDefault = true;
    return 0;
}

// ---------------------------------------------------------------- deferred messages

bool WindowProc::HandleQueuedMessage(bool onlyOne) {
    DeferredMessages& queue = mHost.Queue();
    DeferredMessage message;
    // Messages are taken in queue order; onlyOne stops after the first, otherwise the whole queue
    // is drained.
    while (queue.TakeFront(message)) {
        // Recording happens before handling and stops once shutdown has started.
        if (mHost.DemoRecording() && !mHost.ShuttingDown()) mHost.RecordMessage(message);
        // During demo playback, live messages leave the queue without being handled.
        if (!mHost.DemoPlaying()) HandleMessage(message);
        // A close always leads to Shutdown, handled or not; during playback it is marked first.
        if (message.message == msg::kClose) {
            if (mHost.DemoPlaying()) mHost.SetClosedDuringPlayback();
            mHost.Shutdown();
        }
        if (onlyOne) break;
    }
    return !queue.empty();
}

void WindowProc::HandleMessage(const DeferredMessage& message) {
    const uint32_t m = message.message;
    const bool main = message.window == AppWindow::Main;
    switch (m) {
    case msg::kMove: {
        // Only moves of the main window become the preferred position, and only while windowed
        // mode is wanted.
        if (!main || !mHost.WindowedWanted()) break;
        int x = 0, y = 0;
        if (mWindows.NormalPosition(x, y)) {
            // The preferred position is the framed window's outer corner.
            int left = 0, top = 0, right = 0, bottom = 0;
            mWindows.FrameExtents(left, top, right, bottom);
            // Example: a normal position of (100, 80) with extents left 8 and top 30 stores (92,
            // 50).
            mHost.SetPreferredPosition(x - left, y - top);
        }
        break;
    }
    case msg::kSize: {
        const bool minimized = message.param1 == platform::kSizeMinimized;
        const bool changed = minimized != mHost.Minimized();
        // The minimized state is recorded for any window; the steps below run only for the main
        // window while not shutting down.
        mHost.SetMinimized(minimized);
        if (!main || mHost.ShuttingDown()) break;
        // Sound mutes only on entering the minimized state, and unmutes with a full repaint only
        // on leaving it.
        if (changed && minimized) {
            mHost.Mute(true);
        } else if (changed) {
            mHost.Unmute(true);
            mHost.InvalidateAll();
        }
        mHost.RefreshFocusState();
        break;
    }
    case msg::kActivateApp:
        if (!main || mHost.HiddenForCrash() || mHost.ShuttingDown()) break;
        mHost.RefreshFocusState();
        // Activation in fullscreen repaints everything.
        if (mHost.Active() && !mHost.WindowedNow()) mHost.InvalidateAll();
        // Losing activation while a URL is being opened counts as the browser having opened it.
        if (mHost.OpeningUrl() && !mHost.Active()) mHost.OnUrlOpened(mHost.Url());
        break;
    case msg::kChar:
        // Input is stamped with the last timer tick, not the current time; ScreensaverIdleCheck
        // measures idleness from it.
        mLastInputTime = mLastTimerTick;
        // The low byte of param1 is read as a signed char, so 0xE9 arrives as -23.
        mInput.CharTyped(char(int8_t(uint8_t(message.param1))));
        break;
    case msg::kKeyUp:
    case msg::kSysKeyUp:
        mLastInputTime = mLastTimerTick;
        mInput.KeyReleased(int(message.param1));
        break;
    case msg::kKeyDown:
    case msg::kSysKeyDown: {
        mLastInputTime = mLastTimerTick;
        const int key = int(message.param1);
        // D, with Ctrl and Alt already down in the input's key table, toggles developer mode; the
        // D press itself still goes on below.
        if (key == kKeyD && mInput.IsKeyDown(vk::kControl) && mInput.IsKeyDown(vk::kMenu)) {
            mHost.PlayDeveloperChime();
            mHost.SetDeveloperMode(!mHost.DeveloperMode());
        }
        // In developer mode, a key the host handles never reaches the input.
        if (mHost.DeveloperMode() && mHost.HandleDeveloperKey(key)) break;
        mInput.KeyPressed(key);
        break;
    }
    case msg::kTimer:
        if (!mHost.HiddenForCrash() && mHost.InMainLoop()) HandleTimer();
        break;
    case msg::kMouseWheel:
        // The high word of param1 divided by the wheel delta gives whole notches, narrowed to a
        // signed byte.
        mInput.PointerWheel(int(int8_t(platform::HighWord(message.param1) / platform::kWheelDelta)));
        break;
    default:
        if (IsMouseMessage(m) && !mHost.HiddenForCrash()) HandleMouse(message);
        break;
    }
}

void WindowProc::HandleTimer() {
    const uint32_t t = mHost.Now();
    // Example: ticks at 1000, 1100 and then 1700. The 600 ms gap exceeds 500, so a new run starts
    // at 1700. Unsigned subtraction keeps the test right when Now() wraps.
    if (uint32_t(t - mLastTimerTick) > kTimerRunGapMs) mTimerRunStart = t;
    mLastTimerTick = t;

    // Verdicts wait until the current run of ticks has lasted over 5000 ms. With d as the time
    // since the URL tick, d over 8000 with the app inactive means opened, and d over 12000 with
    // the app still active means failed; d = 9000 while active gives no verdict yet.
    if (mHost.OpeningUrl() && uint32_t(t - mTimerRunStart) > kUrlSettleMs) {
        const uint32_t d = t - mHost.UrlTick();
        if (d > kUrlOpenedMs && !mHost.Active())
            mHost.OnUrlOpened(mHost.Url());
        else if (d > kUrlFailedMs && mHost.Active())
            mHost.OnUrlOpenFailed(mHost.Url());
    }

    int x = 0, y = 0;
    const bool inside = mWindows.PointerInClient(x, y);
    // Acts only on a change; leaving the client area also tells the input, so hover is dropped.
    if (inside != mHost.MouseInside()) {
        if (mHost.DemoRecording()) mHost.RecordPointerInside(inside);
        if (!inside) mInput.PointerLeftWindow(x, y);
        mHost.SetMouseInside(inside);
        RefreshCursor();
    }
}

void WindowProc::HandleMouse(const DeferredMessage& message) {
    // Pointer coordinates come from the low and high words of param2.
    const int x = platform::LowWord(message.param2);
    const int y = platform::HighWord(message.param2);
    mLastInputTime = mLastTimerTick;
    // The widget manager hears of a move only when the pointer left the
    // place of the last mouse message, which is what a demo records: a press
    // or a release on the spot is no drag, live or replayed alike.
    if (x != mMouseX || y != mMouseY) {
        mMouseX = x;
        mMouseY = y;
        mInput.PointerMoved(x, y);
    }
    if (!mHost.MouseInside()) {
        mHost.SetMouseInside(true);
        if (mHost.DemoRecording()) mHost.RecordPointerInside(true);
        RefreshCursor();
    }
    int pressCode = 0, releaseCode = 0;
    switch (message.message) {
    case msg::kLeftButtonDown: pressCode = 1; break;
    case msg::kLeftButtonDoubleClick: pressCode = 2; break;
    case msg::kRightButtonDown: pressCode = -1; break;
    case msg::kRightButtonDoubleClick: pressCode = -2; break;
    // There is no double-click code for the middle button: its second click
    // is an ordinary middle press, so that its release has a press to end.
    case msg::kMiddleButtonDown:
    case msg::kMiddleButtonDoubleClick: pressCode = 3; break;
    case msg::kLeftButtonUp: releaseCode = 1; break;
    case msg::kRightButtonUp: releaseCode = -1; break;
    case msg::kMiddleButtonUp: releaseCode = 3; break;
    default: break;
    }
    if (pressCode != 0) {
        // Capture starts on every press and ends only when the input reports no held buttons, so a
        // press keeps getting messages until its last release.
        mWindows.CaptureMouse(true);
        mInput.PointerPressed(x, y, pressCode);
    } else if (releaseCode != 0) {
        mInput.PointerReleased(x, y, releaseCode);
        if (mInput.HeldButtons() == 0) mWindows.CaptureMouse(false);
    }
}

// ---------------------------------------------------------------- cursor

void WindowProc::RefreshCursor() {
    // Nothing is done while there is no display.
    if (!mHost.HasDisplay()) return;
    // When hidden for a crash, or with the pointer outside, the system arrow shows and any
    // software cursor image is removed.
    if (mHost.HiddenForCrash() || !mHost.MouseInside()) {
        mWindows.SetCursor(CursorShape::Arrow);
        if (mHost.SetSoftwareCursorImage(nullptr)) mHost.SetCursorChanged();
        mSystemCursorShown = true;
        return;
    }
    const int kind = mHost.CursorKind();
    // A software image exists only for kinds 0 to kCursorKinds-1 that have an image set.
    MemoryImage* image = (kind >= 0 && kind < kCursorKinds) ? mCustomImages[size_t(kind)] : nullptr;
    const bool playing = mHost.DemoPlaying();
    // A software image is used when custom cursors are enabled, and always during demo playback.
    if (image && (mHost.CustomCursorsEnabled() || playing)) {
        if (mHost.SetSoftwareCursorImage(image)) mHost.SetCursorChanged();
        if (!playing) {
            // The system cursor is hidden while the software image draws the pointer.
            mWindows.SetCursor(CursorShape::Hidden);
        } else {
            // The real pointer does not steer a replay: it says so over the window.
            int x = 0, y = 0;
            mWindows.SetCursor(mWindows.PointerInClient(x, y) ? CursorShape::NotAllowed : CursorShape::Arrow);
        }
        mSystemCursorShown = false;
        return;
    }
    // An override shape, when set, wins over the shape of the kind.
    mWindows.SetCursor(mHasOverride ? mOverride : ShapeOfKind(kind));
    if (mHost.SetSoftwareCursorImage(nullptr)) mHost.SetCursorChanged();
    mSystemCursorShown = true;
}

void WindowProc::SetCursorKind(int kind) {
    mHost.SetCursorKind(kind);
    RefreshCursor();
}

void WindowProc::SetCustomCursorImage(int kind, MemoryImage* image) {
    if (kind < 0 || kind >= kCursorKinds) return;
    mCustomImages[size_t(kind)] = image;
    RefreshCursor();
}

// Only stored; the override takes effect at the next RefreshCursor.
void WindowProc::SetCursorOverride(bool set, CursorShape shape) {
    mHasOverride = set;
    mOverride = shape;
}

// ---------------------------------------------------------------- screen saver

bool WindowProc::ScreensaverIdleCheck(uint32_t now) {
    // In screensaver mode or fullscreen, returns the last verdict without checking.
    if (mHost.ScreensaverMode() || !mHost.WindowedNow()) return mSaverRunning;
    // Settings are read on the first call and then at most once every 10000 ms.
    if (!mSaverChecked || uint32_t(now - mLastSaverCheck) > kSaverCheckMs) {
        mSaverChecked = true;
        mLastSaverCheck = now;
        const int timeout = mSaverSource->TimeoutSeconds();
        mSaverActive = mSaverSource->Active();
        // The idle limit is two seconds short of the system timeout and at least one second: a
        // timeout of 60 gives 58000 ms, and 2 or less gives 1000 ms.
        mIdleLimit = uint32_t(std::max(timeout - 2, 1)) * 1000u;
        if (!mSaverActive) mSaverRunning = false;
    }
    uint32_t systemInput = 0;
    // A system last-input time, when available, replaces the one stamped by messages, capped at
    // now so the idle time below cannot wrap.
    if (mSaverSource->LastInputTime(systemInput)) mLastInputTime = std::min(systemInput, now);
    if (mSaverActive) {
        const uint32_t idle = now - mLastInputTime;
        if (mSaverRunning) {
            // A running verdict ends only when the source no longer reports the saver running and
            // input came within the limit; everything is then repainted.
            if (!mSaverSource->Running() && idle < mIdleLimit) {
                mSaverRunning = false;
                mHost.InvalidateAll();
            }
        } else if (idle > mIdleLimit) {
            mSaverRunning = true;
        }
    }
    return mSaverRunning;
}

bool WindowProc::ScreensaverModeFilter(AppWindow window, uint32_t message, uint32_t param1, uint32_t param2) {
    // Once closing, every message passes through unfiltered, so the filter posts at most one
    // close.
    if (mClosing) return false;
    switch (message) {
    case msg::kCreate:
        // The pointer position at the first create is the baseline for counting moves.
        if (!mFirstPositionTaken) {
            mWindows.PointerInClient(mLastPointerX, mLastPointerY);
            mFirstPositionTaken = true;
        }
        return false;
    case msg::kActivate:
    case msg::kActivateApp:
    case msg::kNcActivate:
        // Only a deactivation (param1 0) may close.
        if (param1 == 0) ScreensaverCloseCheck(window);
        return false;
    case msg::kClose:
        ScreensaverCloseCheck(window);
        return false;
    case msg::kKeyDown:
    case msg::kSysKeyDown:
    case msg::kLeftButtonDown:
    case msg::kRightButtonDown:
    case msg::kMiddleButtonDown:
        // A deliberate key or button ends the screen saver even right after
        // the monitor was switched.
        if (window == AppWindow::Main) {
            // A key or button closes without the monitor power grace of ScreensaverCloseCheck.
            mClosing = true;
            mPosted.push_back(platform::WindowMessage{platform::WindowRole::Main, msg::kClose, 0, 0});
        }
        return false;
    case msg::kSysCommand: {
        const uint32_t command = param1 & 0xFFF0;
        // These system commands are swallowed in screensaver mode.
        return command == platform::syscmd::kClose || command == platform::syscmd::kNextWindow ||
               command == platform::syscmd::kPrevWindow || command == platform::syscmd::kScreenSave;
    }
    case msg::kMouseMove: {
        const int x = platform::LowWord(param2), y = platform::HighWord(param2);
        if (x != mLastPointerX || y != mLastPointerY) {
            mLastPointerX = x;
            mLastPointerY = y;
            ++mMoveCount;
        }
        // Example: the first three moves to new positions are swallowed; from the fourth on, each
        // move passes on and runs the close check.
        if (mMoveCount < kScreensaverMovesBeforeClose) return true;
        ScreensaverCloseCheck(window);
        return false;
    }
    default:
        return false;
    }
}

void WindowProc::ScreensaverCloseCheck(AppWindow window) {
    // Only the main window ends the screen saver.
    if (window != AppWindow::Main) return;
    // Switching the monitor's power makes the system send activation changes
    // and pointer moves that no user made.
    if (mMonitorPowerSeen && uint32_t(mHost.Now() - mMonitorPowerTime) < kMonitorPowerGraceMs) return;
    mClosing = true;
    mPosted.push_back(platform::WindowMessage{platform::WindowRole::Main, msg::kClose, 0, 0});
}

bool WindowProc::TakePosted(platform::WindowMessage& message) {
    // Posted messages come out in the order they were posted.
    if (mPosted.empty()) return false;
    message = mPosted.front();
    mPosted.pop_front();
    return true;
}

}  // namespace Brisk
