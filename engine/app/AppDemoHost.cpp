/*
 * Forwards each replayed demo event into the application. Pointer, key and character input goes
 * straight to the widget manager. Replayed window events set the application's own flags and then
 * run the same follow-up that live messages trigger: a focus refresh, mute, a repaint or shutdown.
 * Every call goes through the one application reference held from construction.
 */
#include "engine/app/AppDemoHost.h"

#include "engine/app/BriskAppBase.h"

namespace Brisk {

AppDemoHost::AppDemoHost(BriskAppBase& app) : mApp(app) {}

int AppDemoHost::UpdateCount() const { return mApp.mUpdateCount; }

bool AppDemoHost::ShuttingDown() const { return mApp.IsShuttingDown(); }

void AppDemoHost::PointerMoved(int x, int y) { mApp.GetWidgetManager()->PointerMoved(x, y); }

void AppDemoHost::PointerPressed(int x, int y, int clickCode) {
    mApp.GetWidgetManager()->PointerPressed(x, y, clickCode);
}

void AppDemoHost::PointerReleased(int x, int y, int clickCode) {
    mApp.GetWidgetManager()->PointerReleased(x, y, clickCode);
}

void AppDemoHost::PointerLeftWindow(int x, int y) { mApp.GetWidgetManager()->PointerLeftWindow(x, y); }

void AppDemoHost::PointerWheel(int notches) { mApp.GetWidgetManager()->PointerWheel(notches); }

void AppDemoHost::KeyPressed(int keyCode) { mApp.GetWidgetManager()->KeyPressed(keyCode); }

void AppDemoHost::KeyReleased(int keyCode) { mApp.GetWidgetManager()->KeyReleased(keyCode); }

void AppDemoHost::CharTyped(char character) { mApp.GetWidgetManager()->CharTyped(character); }

void AppDemoHost::PlayActivation(bool active) {
    mApp.mActive = active;
    mApp.RefreshFocusState();
    // Only full screen repaints everything when activation returns.
    if (active && !mApp.mIsWindowed) mApp.GetWidgetManager()->InvalidateAll();
    // Losing activation while a URL is being opened counts as the browser having come up:
    // OnUrlOpened clears the flag, and it shuts down if a quit after the URL was asked for.
    if (mApp.mOpeningUrl && !active) mApp.OnUrlOpened(mApp.mUrl);
}

void AppDemoHost::PlayMinimized(bool minimized) {
    // A minimize replayed after shutdown has begun is ignored, so it cannot unmute or repaint a
    // closing program.
    if (mApp.IsShuttingDown()) return;
    // Repeating the current state skips Mute and Unmute, so the automatic mute count is not raised
    // twice; focus is still refreshed.
    if (minimized == mApp.mMinimized) {
        mApp.RefreshFocusState();
        return;
    }
    mApp.mMinimized = minimized;
    if (minimized) {
        mApp.Mute(true);
    } else {
        mApp.Unmute(true);
        mApp.GetWidgetManager()->InvalidateAll();
    }
    mApp.RefreshFocusState();
}

void AppDemoHost::PlayClose() { mApp.Shutdown(); }

void AppDemoHost::PlayPointerInside(bool inside) {
    mApp.mMouseInside = inside;
    mApp.RefreshCursor();
}

// Only records the mode and rate; nothing is rebuilt here.
void AppDemoHost::PlayDisplay(bool windowed, int refreshRate) {
    mApp.mIsWindowed = windowed;
    mApp.mRefreshRate = refreshRate;
}

// The box comes first, because ShowFatalError shows nothing once Shutdown has set the
// shutting-down flag.
void AppDemoHost::PlaybackFailed(const std::string& message) {
    mApp.ShowFatalError(message);
    mApp.Shutdown();
}

// The text gets a CR LF line end, like the engine's other debug lines.
void AppDemoHost::DemoWarning(const std::string& text) { mApp.Factory().DebugOutput(text + "\r\n"); }

}  // namespace Brisk
