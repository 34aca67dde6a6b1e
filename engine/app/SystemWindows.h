#pragma once
// The application's main and invisible window as the application object
// drives them: creation and placement of the main window on a window system,
// and the pump that hands each system message to the window procedure.
#include <atomic>
#include <string>

#include "engine/app/WindowProc.h"
#include "platform/WindowMessages.h"

namespace Brisk {

class SystemWindows {
public:
    static constexpr int kFirstPosition = 64;   // where a framed window appears before it is placed
    static constexpr int kWorkAreaMargin = 4;   // a remembered position keeps this far inside the work area
    static constexpr uint32_t kTimerIntervalMs = 10;

    // The procedure may be set later (it needs the application, which makes this object).
    explicit SystemWindows(platform::WindowSystem& windows, WindowProc* procedure = nullptr);
    void SetProcedure(WindowProc* procedure) { mProcedure = procedure; }

    // The outer top-left corner of a framed window of outer size (width,
    // height) on the work area (left, top, right, bottom). A preferred x of -1
    // centres it horizontally with 38.2 % of the free height above it; a
    // remembered position is kept 4 pixels inside the work area. A window
    // larger than the work area keeps its top-left corner (and title bar) on it.
    static void PlaceFramedWindow(int left, int top, int right, int bottom, int width, int height, int preferredX,
                                  int preferredY, int& x, int& y);

    // The invisible window, which carries the title.
    void CreateInvisibleWindow(const std::string& title);
    // The client size of a full-screen window (the desktop).
    void DesktopSize(int& width, int& height) const;
    // (Re)creates the main window: framed and placed on the work area, or
    // full screen. False when the window system cannot make it.
    bool CreateMainWindow(bool windowed, int width, int height, int preferredX, int preferredY);
    void ShowMainWindow(bool activate);
    void HideMainWindow();
    void MinimizeMainWindow();
    void DestroyWindows();
    // Dispatches one waiting message (the procedure's own posts first) into
    // the window procedure; false when none waits.
    bool DispatchOne();
    void ReleaseCapture();
    void SetClipboardText(const std::string& text);
    // Pointer position in client coordinates, as last seen by the main
    // thread; safe to call from the cursor thread.
    void PointerPosition(int& x, int& y) const;
    platform::WindowSystem& System() { return mWindows; }

private:
    platform::WindowSystem& mWindows;
    WindowProc* mProcedure;
    std::string mTitle;
    // Written by the main thread, read by the cursor thread.
    std::atomic<int> mPointerX{0};
    std::atomic<int> mPointerY{0};
};

}  // namespace Brisk
