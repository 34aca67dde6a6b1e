#pragma once
// The application's windows as the application object drives them
// (WindowPort): creation and placement of the main window on a window system,
// and the pump that hands each system message to the window procedure.
#include <atomic>
#include <string>

#include "engine/app/AppPorts.h"
#include "engine/app/WindowProc.h"
#include "platform/WindowMessages.h"

namespace Brisk {

class SystemWindows : public WindowPort {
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

    void CreateInvisibleWindow(const std::string& title) override;
    void DesktopSize(int& width, int& height) const override;
    bool CreateMainWindow(bool windowed, int width, int height, int preferredX, int preferredY) override;
    void ShowMainWindow(bool activate) override;
    void HideMainWindow() override;
    void DestroyWindows() override;
    bool DispatchOne() override;
    void ReleaseCapture() override;
    void SetClipboardText(const std::string& text) override;
    void PointerPosition(int& x, int& y) const override;

private:
    platform::WindowSystem& mWindows;
    WindowProc* mProcedure;
    std::string mTitle;
    // Written by the main thread, read by the cursor thread.
    std::atomic<int> mPointerX{0};
    std::atomic<int> mPointerY{0};
};

}  // namespace Brisk
