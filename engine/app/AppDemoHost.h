#pragma once
// The demo's view of the engine's application object: the application's side
// of DemoHost. Replayed input goes to the widget manager's entry points, and
// replayed window messages do the application's part of them, as the window
// procedure does for live ones. The application owns one and hands it to its
// demo.
#include <string>

#include "engine/app/Demo.h"

namespace Brisk {

class BriskAppBase;

class AppDemoHost : public DemoHost {
public:
    explicit AppDemoHost(BriskAppBase& app);

    int UpdateCount() const override;
    bool ShuttingDown() const override;

    void PointerMoved(int x, int y) override;
    void PointerPressed(int x, int y, int clickCode) override;
    void PointerReleased(int x, int y, int clickCode) override;
    void PointerLeftWindow(int x, int y) override;
    void PointerWheel(int notches) override;
    void KeyPressed(int keyCode) override;
    void KeyReleased(int keyCode) override;
    void CharTyped(char character) override;

    void PlayActivation(bool active) override;
    void PlayMinimized(bool minimized) override;
    void PlayClose() override;
    void PlayPointerInside(bool inside) override;
    void PlayDisplay(bool windowed, int refreshRate) override;

    // The message, then the program ends as after a close.
    void PlaybackFailed(const std::string& message) override;
    void DemoWarning(const std::string& text) override;

private:
    BriskAppBase& mApp;
};

}  // namespace Brisk
