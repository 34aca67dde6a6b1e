/*
 * Declares the adapter that answers every WindowProcHost call from the application's own state. It
 * covers queue and clock access, read-only flags, a few single-flag setters, cursor, URL and demo
 * hooks, and the actions that change the program. It holds only two references and no state of its
 * own, so what the procedure sees is always the application's current state.
 */
#pragma once
// The window procedure's view of the engine's application object: the
// application's side of WindowProcHost, which keeps the procedure testable
// on its own. The application owns one and hands it to its procedure.
#include <string>

#include "engine/app/DeferredMessages.h"
#include "engine/app/WindowProc.h"

namespace Brisk {

class BriskAppBase;

class AppWindowHost : public WindowProcHost {
public:
    // `queue` is the application's deferred input queue.
    AppWindowHost(BriskAppBase& app, DeferredMessages& queue);

    // The same queue on every call, fixed at construction.
    DeferredMessages& Queue() override;
    uint32_t Now() override;

    bool ScreensaverMode() const override;
    bool Initialized() const override;
    bool HiddenForCrash() const override;
    bool InMainLoop() const override;
    bool ShuttingDown() const override;
    bool LoadingHandled() const override;
    bool PopupShowing() const override;
    // WindowedWanted is the player's choice. WindowedNow is the mode the main window was last
    // created in, which is framed during demo playback whatever the choice.
    bool WindowedWanted() const override;
    bool WindowedNow() const override;
    bool ForceFullscreen() const override;
    bool FullscreenFailed() const override;
    bool Active() const override;
    // Each setter changes one flag and nothing else.
    void SetActive(bool active) override;
    bool Minimized() const override;
    void SetMinimized(bool minimized) override;
    bool MouseInside() const override;
    void SetMouseInside(bool inside) override;
    void SetPreferredPosition(int x, int y) override;
    bool DeveloperMode() const override;
    void SetDeveloperMode(bool on) override;

    int CursorKind() const override;
    void SetCursorKind(int kind) override;
    bool CustomCursorsEnabled() const override;
    bool HasDisplay() const override;
    bool SetSoftwareCursorImage(MemoryImage* image) override;
    void SetCursorChanged() override;

    bool OpeningUrl() const override;
    std::string Url() const override;
    uint32_t UrlTick() const override;
    void OnUrlOpened(const std::string& url) override;
    void OnUrlOpenFailed(const std::string& url) override;

    bool DemoPlaying() const override;
    bool DemoRecording() const override;
    void RecordMessage(const DeferredMessage& message) override;
    void RecordPointerInside(bool inside) override;
    void PlaybackControl(int character) override;
    void SetClosedDuringPlayback() override;

    void Shutdown() override;
    void Redraw() override;
    void RestartElapsed() override;
    // automatic marks mutes the application makes by itself. They are counted apart, so
    // SaveSettings stores only the player's own.
    void Mute(bool automatic) override;
    void Unmute(bool automatic) override;
    void RefreshFocusState() override;
    void InvalidateAll() override;
    // Also keeps the new mode among the player's settings.
    void SwitchScreenModeTo(bool windowed) override;
    void CloseRequested() override;
    bool HandleHotKey(int key, bool ctrl, bool alt) override;
    bool IsSystemCharConsumed(int character) override;
    bool HandleDeveloperKey(int key) override;
    // Its body is empty, so the developer-mode toggle makes no sound.
    void PlayDeveloperChime() override;

private:
    // Reference members: the host cannot be reseated or left empty, and it has no copy assignment.
    BriskAppBase& mApp;
    DeferredMessages& mQueue;
};

}  // namespace Brisk
