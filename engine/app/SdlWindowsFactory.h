#pragma once
// The application's windows on SDL: the SDL window system, the window
// procedure between it and the application, and the application's window
// port over both. Making them hands the procedure to the application, which
// then passes queued input, cursor requests and the screen-saver check to it.
#include <memory>
#include <string>

#include "engine/app/AppPorts.h"
#include "engine/app/AppWindowHost.h"
#include "engine/app/SystemWindows.h"
#include "engine/app/WindowProc.h"
#include "platform/sdl/SdlWindow.h"

namespace Brisk {

class BriskAppBase;
class WidgetManager;

class SdlWindows : public WindowPort {
public:
    // Opens nothing yet: `Open` starts SDL's video part. `input` (not null) is
    // the widget manager's input side; the application must outlive this
    // object, which takes its procedure back from the application when it goes.
    SdlWindows(BriskAppBase& app, std::unique_ptr<InputReceiver> input);
    ~SdlWindows() override;
    SdlWindows(const SdlWindows&) = delete;
    SdlWindows& operator=(const SdlWindows&) = delete;

    // Starts SDL's video part; false (with the reason in LastError) when it cannot.
    bool Open();
    const std::string& LastError() const { return mSystem.LastError(); }

    // For the display (the SDL window and where the picture goes) and for tests.
    platform::SdlWindow& System() { return mSystem; }
    WindowProc& Procedure() { return mProcedure; }

    // ---- WindowPort
    void CreateInvisibleWindow(const std::string& title) override { mWindows.CreateInvisibleWindow(title); }
    void DesktopSize(int& width, int& height) const override { mWindows.DesktopSize(width, height); }
    bool CreateMainWindow(bool windowed, int width, int height, int preferredX, int preferredY) override {
        return mWindows.CreateMainWindow(windowed, width, height, preferredX, preferredY);
    }
    void ShowMainWindow(bool activate) override { mWindows.ShowMainWindow(activate); }
    void HideMainWindow() override { mWindows.HideMainWindow(); }
    void DestroyWindows() override { mWindows.DestroyWindows(); }
    bool DispatchOne() override { return mWindows.DispatchOne(); }
    void ReleaseCapture() override { mWindows.ReleaseCapture(); }
    void SetClipboardText(const std::string& text) override { mWindows.SetClipboardText(text); }
    void PointerPosition(int& x, int& y) const override { mWindows.PointerPosition(x, y); }

private:
    // Declared in the order they are built: each uses the ones before it.
    BriskAppBase& mApp;
    platform::SdlWindow mSystem;
    std::unique_ptr<InputReceiver> mInput;
    AppWindowHost mHost;
    WindowProc mProcedure;
    SystemWindows mWindows;
};

// Makes the SDL windows for the application, with the widget manager as the
// receiver of input, opens SDL's video part and hands the window procedure to
// the application. Null when the video part cannot start; `error` (when
// given) then says why.
std::unique_ptr<SdlWindows> MakeSdlWindows(BriskAppBase& app, WidgetManager& manager, std::string* error = nullptr);
// The same with any receiver of input.
std::unique_ptr<SdlWindows> MakeSdlWindows(BriskAppBase& app, std::unique_ptr<InputReceiver> input,
                                           std::string* error = nullptr);

}  // namespace Brisk
