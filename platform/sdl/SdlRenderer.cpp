#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>

namespace platform {

SdlRenderer::~SdlRenderer() { Release(); }

void SdlRenderer::Release() {
    if (!mRenderer) return;
    SDL_DestroyRenderer(mRenderer);
    mRenderer = nullptr;
    mBound = nullptr;
    ++mGeneration;
}

SDL_Renderer* SdlRenderer::For(SDL_Window* window) {
    if (!window) return nullptr;
    if (mRenderer && window == mBound) return mRenderer;
    Release();
    // Full screen, where the picture fills the desktop, presents wait for the
    // refresh (no tearing) when the monitor's rate is one the main loop can
    // pace by (60..100 Hz). A framed window shares the screen, and its loop
    // paces itself by the clock, as it does at any other rate: a present that
    // waited as well would only cost it frames.
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    mVsync = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 &&
             SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate >= 60 &&
             mode.refresh_rate <= 100;
    const Uint32 vsync = mVsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    mRenderer = SDL_CreateRenderer(window, -1, vsync);
    if (!mRenderer) mRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsync);
    if (!mRenderer) return nullptr;
    mBound = window;
    ++mGeneration;
    return mRenderer;
}

}  // namespace platform
