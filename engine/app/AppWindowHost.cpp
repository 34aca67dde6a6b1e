/*
 * Implements the window procedure's host by reading and writing the application's members directly
 * and forwarding actions to the application, its widget manager or its demo. Nothing is cached:
 * each getter reads the member as other code last left it. Each setter changes one flag only and
 * leaves any follow-up, such as a focus refresh or a repaint, to a separate call. Demo calls go
 * through GetDemo() on every use, and the few actions with extra work (the screen-mode switch, the
 * developer chime) are the only bodies that do more than forward.
 */
#include "engine/app/AppWindowHost.h"

#include "engine/app/BriskAppBase.h"

namespace Brisk {

// Both are held as references. The application owns the queue and this host as members, so both
// last as long as it does.
AppWindowHost::AppWindowHost(BriskAppBase& app, DeferredMessages& queue) : mApp(app), mQueue(queue) {}

DeferredMessages& AppWindowHost::Queue() { return mQueue; }

// Milliseconds on the application's clock, the same time base that OpenInBrowser uses to stamp
// UrlTick.
uint32_t AppWindowHost::Now() { return mApp.Clock().Milliseconds(); }

bool AppWindowHost::ScreensaverMode() const { return mApp.mScreensaverMode; }

bool AppWindowHost::Initialized() const { return mApp.mInitialized; }

bool AppWindowHost::HiddenForCrash() const { return mApp.mHiddenForCrash; }

bool AppWindowHost::InMainLoop() const { return mApp.mInMainLoop; }

bool AppWindowHost::ShuttingDown() const { return mApp.IsShuttingDown(); }

bool AppWindowHost::LoadingHandled() const { return mApp.mLoadingHandled; }

bool AppWindowHost::PopupShowing() const { return mApp.mPopupShowing; }

bool AppWindowHost::WindowedWanted() const { return mApp.mIsWindowed; }

bool AppWindowHost::WindowedNow() const { return mApp.mWindowedNow; }

bool AppWindowHost::ForceFullscreen() const { return mApp.mForceFullscreen; }

bool AppWindowHost::FullscreenFailed() const { return mApp.mFullscreenFailed; }

bool AppWindowHost::Active() const { return mApp.mActive; }

// Only the flag changes; mute and focus handling follow only when RefreshFocusState is called.
void AppWindowHost::SetActive(bool active) { mApp.mActive = active; }

bool AppWindowHost::Minimized() const { return mApp.mMinimized; }

// Only the flag changes, with no mute or repaint; PlayMinimized in the demo host is where those
// follow a change.
void AppWindowHost::SetMinimized(bool minimized) { mApp.mMinimized = minimized; }

bool AppWindowHost::MouseInside() const { return mApp.mMouseInside; }

void AppWindowHost::SetMouseInside(bool inside) { mApp.mMouseInside = inside; }

// Kept for the next CreateMainWindow, and saved by SaveSettings as PreferredX and PreferredY.
void AppWindowHost::SetPreferredPosition(int x, int y) {
    mApp.mPreferredX = x;
    mApp.mPreferredY = y;
}

bool AppWindowHost::DeveloperMode() const { return mApp.mDeveloperMode; }

void AppWindowHost::SetDeveloperMode(bool on) { mApp.mDeveloperMode = on; }

int AppWindowHost::CursorKind() const { return mApp.mCursorKind; }

// The new kind takes effect only when the cursor is next refreshed; the application's
// SetCursorKind does that refresh itself.
void AppWindowHost::SetCursorKind(int kind) { mApp.mCursorKind = kind; }

bool AppWindowHost::CustomCursorsEnabled() const { return mApp.mCustomCursorsEnabled; }

bool AppWindowHost::HasDisplay() const { return mApp.GetDisplay() != nullptr; }

// False while there is no display, as before CreateMainWindow first makes one.
bool AppWindowHost::SetSoftwareCursorImage(MemoryImage* image) {
    DDInterface* display = mApp.GetDisplay();
    return display && display->SetSoftwareCursorImage(image);
}

void AppWindowHost::SetCursorChanged() { mApp.mCursorChanged = true; }

bool AppWindowHost::OpeningUrl() const { return mApp.mOpeningUrl; }

// Returns a copy of the URL, not a reference to the member.
std::string AppWindowHost::Url() const { return mApp.mUrl; }

uint32_t AppWindowHost::UrlTick() const { return mApp.mUrlTick; }

void AppWindowHost::OnUrlOpened(const std::string& url) { mApp.OnUrlOpened(url); }

void AppWindowHost::OnUrlOpenFailed(const std::string& url) { mApp.OnUrlOpenFailed(url); }

bool AppWindowHost::DemoPlaying() const { return mApp.GetDemo()->IsPlaying(); }

bool AppWindowHost::DemoRecording() const { return mApp.GetDemo()->IsRecording(); }

void AppWindowHost::RecordMessage(const DeferredMessage& message) { mApp.GetDemo()->RecordMessage(message); }

void AppWindowHost::RecordPointerInside(bool inside) { mApp.GetDemo()->RecordPointerInside(inside); }

void AppWindowHost::PlaybackControl(int character) { mApp.PlaybackControl(character); }

void AppWindowHost::SetClosedDuringPlayback() { mApp.GetDemo()->SetClosedDuringPlayback(); }

void AppWindowHost::Shutdown() { mApp.Shutdown(); }

void AppWindowHost::Redraw() { mApp.Redraw(); }

void AppWindowHost::RestartElapsed() { mApp.RestartElapsed(); }

void AppWindowHost::Mute(bool automatic) { mApp.Mute(automatic); }

void AppWindowHost::Unmute(bool automatic) { mApp.Unmute(automatic); }

void AppWindowHost::RefreshFocusState() { mApp.RefreshFocusState(); }

void AppWindowHost::InvalidateAll() { mApp.GetWidgetManager()->InvalidateAll(); }

void AppWindowHost::SwitchScreenModeTo(bool windowed) {
    // Alt+Enter: the player's choice of mode, kept like the options' one.
    mApp.SwitchScreenModeTo(windowed);
    // KeepSettings writes ScreenMode at once after a quiet spell; otherwise it writes it within
    // the settings gap.
    mApp.KeepSettings();
}

void AppWindowHost::CloseRequested() { mApp.CloseRequested(); }

bool AppWindowHost::HandleHotKey(int key, bool ctrl, bool alt) { return mApp.HandleHotKey(key, ctrl, alt); }

bool AppWindowHost::IsSystemCharConsumed(int character) { return mApp.IsSystemCharConsumed(character); }

bool AppWindowHost::HandleDeveloperKey(int key) { return mApp.HandleDeveloperKey(key); }

// No system sound stands in for the chime: the toggle is silent.
void AppWindowHost::PlayDeveloperChime() {}

}  // namespace Brisk
