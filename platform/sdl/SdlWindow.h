#pragma once
// The application's windows on SDL2: the main window (framed, or full screen
// on the whole desktop with the game's picture scaled into it) and the
// invisible window, which here is only a title. Events become the engine's
// window messages through SdlEventTranslator; the window timer is produced
// here when no other message waits. Main thread only, like all SDL calls.
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/Clock.h"
#include "platform/WindowMessages.h"
#include "platform/sdl/SdlEventTranslator.h"
#include "platform/sdl/SdlRenderer.h"

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Renderer;

namespace platform {

class SdlWindow : public WindowSystem {
public:
    // `clock` times the window timer (the real clock by default).
    explicit SdlWindow(Clock& clock = Clock::Real());
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Starts SDL's video part; false (with SDL's reason in LastError) when it cannot.
    bool Open();
    const std::string& LastError() const { return mError; }

    bool CreateInvisibleWindow(const std::string& title) override;
    void DesktopSize(int& width, int& height) const override;
    void WorkArea(int& left, int& top, int& right, int& bottom) const override;
    bool CreateMainWindow(const std::string& title, bool framed, int width, int height, int x, int y) override;
    void FrameExtents(int& left, int& top, int& right, int& bottom) const override;
    void DestroyMainWindow() override;
    void DestroyWindows() override;
    bool HasMainWindow() const override { return mWindow != nullptr; }
    void ShowMainWindow(bool activate) override;
    void HideMainWindow() override;
    void MinimizeMainWindow() override;
    void RestoreAndRaise() override;
    bool NormalPosition(int& x, int& y) const override;
    void MoveMainWindow(int x, int y) override;
    void StartTimer(uint32_t id, uint32_t intervalMs) override;
    bool NextMessage(WindowMessage& message) override;
    bool PointerInClient(int& x, int& y) const override;
    void CaptureMouse(bool on) override;
    void SetCursor(CursorShape shape) override;
    void SetClipboardText(const std::string& text) override;

    // For the display: the SDL window and where the picture goes in it. The
    // presenter copies the picture into View().DestinationRect() and leaves the
    // renderer's logical size, viewport and scale alone: SDL would otherwise
    // rescale pointer events, which this window already maps to the picture.
    SDL_Window* Handle() const { return mWindow; }
    // The main window's one renderer (SdlRenderer); null without a window.
    SDL_Renderer* Renderer() { return mRenderer.For(mWindow); }
    uint32_t RendererGeneration() const { return mRenderer.Generation(); }
    bool RendererWaitsForRefresh() const { return mRenderer.AskedForVsync(); }
    // Whether a renderer on the graphics card can be had (asked of the window
    // system once; see SdlRenderer::GraphicsCardPossible). False without a window.
    bool GraphicsCardPossible();
    // Whether the software frames are shown through the renderer: only where
    // it draws on the graphics card. Otherwise they go to the window's
    // surface, and a renderer made before (the self-test's, on an OpenGL
    // that draws on the processor) is destroyed, as a window cannot show
    // both. Makes the renderer where one on the card is possible, or where
    // the video driver gives windows no surface.
    bool FramesThroughRenderer();
    const PictureView& View() const { return mTranslator.View(); }
    bool IsFullScreen() const { return mWindow != nullptr && !mFramed; }
    const std::string& InvisibleTitle() const { return mInvisibleTitle; }
    SdlEventTranslator& Translator() { return mTranslator; }

private:
    // There is a main window, and no other program destroyed it.
    bool Usable() const;

    Clock& mClock;
    bool mOpen = false;
    std::string mError;
    SDL_Window* mWindow = nullptr;
    SdlRenderer mRenderer;
    int mCardPossible = -1;  // GraphicsCardPossible's answer; -1 not asked yet
    int mWindowSurface = -1;  // whether the video driver gives windows a surface (-1: not asked yet)
    bool mFramed = true;
    std::string mInvisibleTitle;
    bool mHasInvisible = false;
    SdlEventTranslator mTranslator;
    std::deque<WindowMessage> mPending;
    uint32_t mTimerId = 0;
    uint32_t mTimerInterval = 0;
    uint32_t mLastTimer = 0;
    std::array<SDL_Cursor*, 6> mCursors{};
    CursorShape mShape = CursorShape::Arrow;
};

}  // namespace platform
