/*
 * Drives a platform window system for the application: it creates and places the main window and
 * pumps messages into the window procedure. The title given to the invisible window is kept and
 * used for every later main window. The procedure may be null; creation and dispatch then still
 * happen, but nothing receives the messages. Each successful CreateMainWindow sends the procedure
 * a create message and starts its timer.
 */
#include "engine/app/SystemWindows.h"

#include <algorithm>

namespace Brisk {

SystemWindows::SystemWindows(platform::WindowSystem& windows, WindowProc* procedure)
    : mWindows(windows), mProcedure(procedure) {}

void SystemWindows::PlaceFramedWindow(int left, int top, int right, int bottom, int width, int height,
                                      int preferredX, int preferredY, int& x, int& y) {
    if (preferredX == -1) {
        x = left + (right - left - width) / 2;
        // On a 1920 x 1080 work area at 0, 0, an 800 x 600 window gets x = 560 and y = 183 (0.382
        // of the free 480, truncated).
        y = top - int(-0.382 * double(bottom - top - height));
    } else {
        x = preferredX;
        y = preferredY;
        if (x < left + kWorkAreaMargin) x = left + kWorkAreaMargin;
        if (y < top + kWorkAreaMargin) y = top + kWorkAreaMargin;
        // A window reaching into the right or bottom margin is pulled back: right 1920, width 800
        // and preferred x 1200 give x = 1116.
        if (x + width >= right - kWorkAreaMargin) x = right - kWorkAreaMargin - width;
        if (y + height >= bottom - kWorkAreaMargin) y = bottom - kWorkAreaMargin - height;
    }
    // Too large for the work area: the title bar stays reachable.
    x = std::max(x, left);
    y = std::max(y, top);
}

void SystemWindows::CreateInvisibleWindow(const std::string& title) {
    mTitle = title;
    mWindows.CreateInvisibleWindow(title);
}

void SystemWindows::DesktopSize(int& width, int& height) const { mWindows.DesktopSize(width, height); }

bool SystemWindows::CreateMainWindow(bool windowed, int width, int height, int preferredX, int preferredY) {
    bool ok;
    if (windowed) {
        // The framed window is made at kFirstPosition; its frame extents are then read from it and
        // it is moved.
        ok = mWindows.CreateMainWindow(mTitle, true, width, height, kFirstPosition, kFirstPosition);
        if (ok) {
            int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
            mWindows.FrameExtents(frameLeft, frameTop, frameRight, frameBottom);
            int left = 0, top = 0, right = 0, bottom = 0;
            mWindows.WorkArea(left, top, right, bottom);
            int x = 0, y = 0;
            // Placement uses the outer size, client plus frame on each side. The outer corner
            // found becomes a client corner again by adding the left and top frame widths.
            PlaceFramedWindow(left, top, right, bottom, width + frameLeft + frameRight, height + frameTop + frameBottom,
                              preferredX, preferredY, x, y);
            mWindows.MoveMainWindow(x + frameLeft, y + frameTop);
        }
    } else {
        // Full screen needs no placement: the window goes at 0, 0.
        ok = mWindows.CreateMainWindow(mTitle, false, width, height, 0, 0);
    }
    // On failure neither the create message nor the timer is sent.
    if (!ok) return false;
    if (mProcedure) mProcedure->Procedure(AppWindow::Main, platform::msg::kCreate, 0, 0);
    mWindows.StartTimer(WindowProc::kTimerId, kTimerIntervalMs);
    return true;
}

void SystemWindows::ShowMainWindow(bool activate) { mWindows.ShowMainWindow(activate); }

void SystemWindows::HideMainWindow() { mWindows.HideMainWindow(); }

void SystemWindows::MinimizeMainWindow() { mWindows.MinimizeMainWindow(); }

void SystemWindows::DestroyWindows() { mWindows.DestroyWindows(); }

bool SystemWindows::DispatchOne() {
    platform::WindowMessage message;
    // The procedure's own posts are taken before the system queue, so they are handled ahead of
    // newer system messages.
    const bool posted = mProcedure && mProcedure->TakePosted(message);
    if (!posted && !mWindows.NextMessage(message)) return false;
    const uint32_t m = message.message;
    // For the messages in this range, param2 holds the client x in its low word and y in its high
    // word.
    if (m >= platform::msg::kMouseMove && m <= platform::msg::kMiddleButtonDoubleClick) {
        mPointerX = platform::LowWord(message.param2);
        mPointerY = platform::HighWord(message.param2);
    }
    if (mProcedure) mProcedure->Procedure(message);
    return true;
}

void SystemWindows::ReleaseCapture() { mWindows.CaptureMouse(false); }

void SystemWindows::SetClipboardText(const std::string& text) { mWindows.SetClipboardText(text); }

void SystemWindows::PointerPosition(int& x, int& y) const {
    x = mPointerX;
    y = mPointerY;
}

}  // namespace Brisk
