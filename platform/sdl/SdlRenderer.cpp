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
    mRenderer = SDL_CreateRenderer(window, -1, 0);
    if (!mRenderer) mRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!mRenderer) return nullptr;
    mBound = window;
    ++mGeneration;
    return mRenderer;
}

}  // namespace platform
