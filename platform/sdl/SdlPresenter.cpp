#include "platform/sdl/SdlPresenter.h"

#include <SDL.h>

#include "platform/sdl/SdlWindow.h"

namespace platform {

SdlPresenter::SdlPresenter(SdlWindow& window) : mWindow(window) {}

SdlPresenter::~SdlPresenter() {
    if (mWindow.RendererGeneration() == mRendererGeneration) DropTexture();
}

void SdlPresenter::DropTexture() {
    if (mTexture) SDL_DestroyTexture(mTexture);
    mTexture = nullptr;
    mTextureFormat = 0;
    mTextureWidth = mTextureHeight = 0;
}

bool SdlPresenter::Show(const Surface& primary) {
    SDL_Renderer* renderer = mWindow.Renderer();
    if (!renderer) return false;
    if (mWindow.RendererGeneration() != mRendererGeneration) {
        // The texture went with the renderer it was made on.
        mTexture = nullptr;
        DropTexture();
        mRendererGeneration = mWindow.RendererGeneration();
    }
    uint32_t format;
    switch (primary.Format().bits) {
        case 16: format = primary.Format().red == 0x7C00 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565; break;
        case 32: format = SDL_PIXELFORMAT_RGB888; break;
        default: return false;
    }
    if (!mTexture || format != mTextureFormat || primary.Width() != mTextureWidth ||
        primary.Height() != mTextureHeight) {
        if (mTexture) SDL_DestroyTexture(mTexture);
        mTexture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, primary.Width(),
                                     primary.Height());
        if (!mTexture) return false;
        mTextureFormat = format;
        mTextureWidth = primary.Width();
        mTextureHeight = primary.Height();
    }
    if (SDL_UpdateTexture(mTexture, nullptr, primary.Pixels(), primary.Pitch()) != 0) return false;
    return ShowTexture(mTexture, primary.Width(), primary.Height());
}

bool SdlPresenter::ShowTexture(SDL_Texture* texture, int width, int height) {
    SDL_Renderer* renderer = mWindow.Renderer();
    if (!renderer || !texture) return false;
    // The picture where the window's view puts it; black around it.
    PictureView view = mWindow.View();
    view.pictureWidth = width;
    view.pictureHeight = height;
    int outWidth = 0, outHeight = 0;
    if (SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) == 0 && outWidth > 0 && outHeight > 0) {
        view.windowWidth = outWidth;
        view.windowHeight = outHeight;
    }
    SDL_Rect dest;
    view.DestinationRect(dest.x, dest.y, dest.w, dest.h);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    if (SDL_RenderCopy(renderer, texture, nullptr, &dest) != 0) return false;
    if (mCapture && outWidth > 0 && outHeight > 0) {
        mCaptured.assign(size_t(outWidth) * size_t(outHeight), 0);
        if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, mCaptured.data(), outWidth * 4) == 0) {
            mCaptureWidth = outWidth;
            mCaptureHeight = outHeight;
        } else {
            mCaptured.clear();
            mCaptureWidth = mCaptureHeight = 0;
        }
    }
    SDL_RenderPresent(renderer);
    return true;
}

bool SdlPresenter::WaitsForRefresh() const {
    SDL_Renderer* renderer = mWindow.Handle() ? SDL_GetRenderer(mWindow.Handle()) : nullptr;
    SDL_RendererInfo info;
    return renderer && mWindow.RendererWaitsForRefresh() && SDL_GetRendererInfo(renderer, &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

bool SdlPresenter::Desktop(DesktopMode& mode) const {
    SDL_Window* window = mWindow.Handle();
    int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (index < 0) index = 0;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(index, &desktop) != 0) return false;
    mode.width = desktop.w;
    mode.height = desktop.h;
    // Bytes, not significant bits: an X8R8G8B8 desktop counts as 32 bits.
    mode.bits = SDL_BYTESPERPIXEL(desktop.format) * 8;
    if (mode.bits == 0) mode.bits = 32;
    mode.refreshRate = desktop.refresh_rate;
    return true;
}

bool SdlPresenter::SetFullScreen(bool on, int, int) {
    mFullScreen = on;
    return true;
}

}  // namespace platform
