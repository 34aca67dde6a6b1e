#pragma once
// The one SDL renderer of the main window. The presenter that shows the
// software frames and the device that draws frames on the graphics card both
// use it, so that the window never has two renderers. The window owns it and
// releases it before the window itself goes; the next use after a mode
// switch makes a new one for the new window. Its users drop what they made on
// the old one (their textures, which went with it) when Generation changes.
// Main thread only, like all SDL calls.
#include <cstdint>

struct SDL_Renderer;
struct SDL_Window;

namespace platform {

class SdlRenderer {
public:
    SdlRenderer() = default;
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The renderer of `window`, made on first use (the accelerated one where
    // it can be, else the software one); null without a window or when none
    // can be made. A full-screen window's renderer is asked to wait for the
    // refresh at each present when the monitor runs at 60..100 Hz.
    SDL_Renderer* For(SDL_Window* window);
    // The renderer was asked to wait for the refresh (whether it does, its
    // own flags tell).
    bool AskedForVsync() const { return mRenderer != nullptr && mVsync; }
    // Destroys the renderer, with everything made on it; called before its
    // window is destroyed.
    void Release();
    // Changes whenever a renderer is made or destroyed.
    uint32_t Generation() const { return mGeneration; }

private:
    SDL_Window* mBound = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    bool mVsync = false;
    uint32_t mGeneration = 0;
};

}  // namespace platform
