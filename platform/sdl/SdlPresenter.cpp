#include "platform/sdl/SdlPresenter.h"

#include <SDL.h>

#include <cstring>

#include "platform/sdl/SdlWindow.h"

namespace platform {

namespace {

// The SDL pixel format of a primary surface's format; unknown for any format
// but the three the engine draws in.
uint32_t SdlFormatOf(const SurfaceFormat& format) {
    if (format == SurfaceFormat::X8R8G8B8()) return SDL_PIXELFORMAT_RGB888;
    if (format == SurfaceFormat::R5G6B5()) return SDL_PIXELFORMAT_RGB565;
    if (format == SurfaceFormat::X1R5G5B5()) return SDL_PIXELFORMAT_RGB555;
    return SDL_PIXELFORMAT_UNKNOWN;
}

// The window surface formats the copy writes itself.
enum class Layout { None, Word32, Rgb24, Bgr24, Rgb565 };

Layout LayoutOf(uint32_t sdlFormat) {
    switch (sdlFormat) {
        case SDL_PIXELFORMAT_RGB888:
        case SDL_PIXELFORMAT_ARGB8888: return Layout::Word32;
        case SDL_PIXELFORMAT_RGB24: return Layout::Rgb24;
        case SDL_PIXELFORMAT_BGR24: return Layout::Bgr24;
        case SDL_PIXELFORMAT_RGB565: return Layout::Rgb565;
        default: return Layout::None;
    }
}

int BytesOf(Layout layout) {
    switch (layout) {
        case Layout::Word32: return 4;
        case Layout::Rgb24:
        case Layout::Bgr24: return 3;
        case Layout::Rgb565: return 2;
        default: return 0;
    }
}

// A 5- or 6-bit channel widened to 8 bits by repeating its high bits below
// (full intensity stays full).
inline uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }

// One row of a primary surface (X8R8G8B8, R5G6B5 or X1R5G5B5) as opaque
// A8R8G8B8 words: the free top byte of a 32-bit primary is no alpha.
void RowToXrgb(const uint8_t* row, const SurfaceFormat& format, int width, uint32_t* out) {
    if (format.bits == 32) {
        for (int x = 0; x < width; ++x) {
            uint32_t v;
            std::memcpy(&v, row + 4 * x, 4);
            out[x] = v | 0xFF000000u;
        }
        return;
    }
    if (format.red == 0x7C00) {
        for (int x = 0; x < width; ++x) {
            uint16_t v;
            std::memcpy(&v, row + 2 * x, 2);
            out[x] = 0xFF000000u | Widen5((v >> 10) & 31u) << 16 | Widen5((v >> 5) & 31u) << 8 | Widen5(v & 31u);
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        out[x] = 0xFF000000u | Widen5(uint32_t(v) >> 11) << 16 | Widen6((v >> 5) & 63u) << 8 | Widen5(v & 31u);
    }
}

// A8R8G8B8 words into a row of a 24- or 16-bit surface (16 bits keep each
// channel's high bits).
void PackRow(const uint32_t* words, int width, Layout layout, uint8_t* out) {
    switch (layout) {
        case Layout::Rgb24:
        case Layout::Bgr24: {
            // RGB24 lies in memory as red, green, blue; BGR24 the other way round.
            const int first = layout == Layout::Rgb24 ? 16 : 0;
            const int last = 16 - first;
            for (int x = 0; x < width; ++x, out += 3) {
                out[0] = uint8_t(words[x] >> first);
                out[1] = uint8_t(words[x] >> 8);
                out[2] = uint8_t(words[x] >> last);
            }
            return;
        }
        case Layout::Rgb565:
            for (int x = 0; x < width; ++x) {
                const uint32_t w = words[x];
                const uint16_t v = uint16_t((w >> 8 & 0xF800u) | (w >> 5 & 0x07E0u) | (w >> 3 & 0x001Fu));
                std::memcpy(out + 2 * x, &v, 2);
            }
            return;
        default:
            std::memcpy(out, words, size_t(width) * 4);
            return;
    }
}

}  // namespace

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
    if (!mWindow.FramesThroughRenderer()) return ShowOnSurface(primary);
    SDL_Renderer* renderer = mWindow.Renderer();
    if (!renderer) return false;
    if (mWindow.RendererGeneration() != mRendererGeneration) {
        // The texture went with the renderer it was made on.
        mTexture = nullptr;
        DropTexture();
        mRendererGeneration = mWindow.RendererGeneration();
    }
    const uint32_t format = SdlFormatOf(primary.Format());
    if (format == SDL_PIXELFORMAT_UNKNOWN) return false;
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

bool SdlPresenter::CopyScaled(const Surface& src, uint8_t* dst, int dstPitch, uint32_t dstFormat, int dx, int dy,
                              int dw, int dh) {
    const Layout layout = LayoutOf(dstFormat);
    if (layout == Layout::None || SdlFormatOf(src.Format()) == SDL_PIXELFORMAT_UNKNOWN) return false;
    const int sw = src.Width(), sh = src.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return true;
    const int bytes = BytesOf(layout);
    // 32-bit rows are made in the destination itself; other ones as words first.
    std::vector<uint32_t> row;
    std::vector<uint32_t> words(layout == Layout::Word32 ? 0 : size_t(dw));
    std::vector<int> columns;
    if (dw != sw) {
        row.resize(size_t(sw));
        columns.resize(size_t(dw));
        for (int x = 0; x < dw; ++x) columns[size_t(x)] = int((2 * int64_t(x) + 1) * sw / (2 * int64_t(dw)));
    }
    int lastSource = -1;
    const uint8_t* lastRow = nullptr;
    for (int y = 0; y < dh; ++y) {
        const int sy = int((2 * int64_t(y) + 1) * sh / (2 * int64_t(dh)));
        uint8_t* out = dst + size_t(dy + y) * size_t(dstPitch) + size_t(dx) * size_t(bytes);
        // Rows that show the same source row (scaled up) are copies of the first.
        if (sy == lastSource) {
            std::memcpy(out, lastRow, size_t(dw) * size_t(bytes));
            continue;
        }
        const uint8_t* in = src.Pixels() + size_t(sy) * size_t(src.Pitch());
        uint32_t* xrgb = layout == Layout::Word32 ? reinterpret_cast<uint32_t*>(out) : words.data();
        if (dw == sw) {
            RowToXrgb(in, src.Format(), sw, xrgb);
        } else {
            RowToXrgb(in, src.Format(), sw, row.data());
            for (int x = 0; x < dw; ++x) xrgb[x] = row[size_t(columns[size_t(x)])];
        }
        if (layout != Layout::Word32) PackRow(xrgb, dw, layout, out);
        lastSource = sy;
        lastRow = out;
    }
    return true;
}

bool SdlPresenter::ShowOn(const Surface& primary, SDL_Surface* surface, PictureView view) {
    if (!surface || SdlFormatOf(primary.Format()) == SDL_PIXELFORMAT_UNKNOWN) return false;
    view.pictureWidth = primary.Width();
    view.pictureHeight = primary.Height();
    view.windowWidth = surface->w;
    view.windowHeight = surface->h;
    SDL_Rect dest;
    view.DestinationRect(dest.x, dest.y, dest.w, dest.h);
    // Black around the picture.
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect bars[4] = {{0, 0, surface->w, dest.y},
                              {0, dest.y + dest.h, surface->w, surface->h - dest.y - dest.h},
                              {0, dest.y, dest.x, dest.h},
                              {dest.x + dest.w, dest.y, surface->w - dest.x - dest.w, dest.h}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
    if (dest.w <= 0 || dest.h <= 0) return true;
    const bool inside = dest.x >= 0 && dest.y >= 0 && dest.x + dest.w <= surface->w && dest.y + dest.h <= surface->h;
    if (inside && LayoutOf(surface->format->format) != Layout::None) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        const bool copied = CopyScaled(primary, static_cast<uint8_t*>(surface->pixels), surface->pitch,
                                       surface->format->format, dest.x, dest.y, dest.w, dest.h);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return copied;
    }
    // Any other window format, or a window smaller than the picture: the
    // picture is made as it shows, in X8R8G8B8, and SDL converts and clips
    // that. SDL never scales it: its nearest pixel is not the one taken here.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, dest.w, dest.h, 32, SDL_PIXELFORMAT_RGB888);
    if (!picture) return false;
    bool shown = CopyScaled(primary, static_cast<uint8_t*>(picture->pixels), picture->pitch, SDL_PIXELFORMAT_RGB888,
                            0, 0, dest.w, dest.h);
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    shown = shown && SDL_BlitSurface(picture, nullptr, surface, &dest) == 0;
    SDL_FreeSurface(picture);
    return shown;
}

bool SdlPresenter::ShowOnSurface(const Surface& primary) {
    SDL_Window* window = mWindow.Handle();
    if (!window) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || !ShowOn(primary, surface, mWindow.View())) return false;
    if (mCapture) {
        const uint32_t target = surface->format->format;
        mCaptured.assign(size_t(surface->w) * size_t(surface->h), 0);
        if (SDL_ConvertPixels(surface->w, surface->h, target, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_ARGB8888, mCaptured.data(), surface->w * 4) == 0) {
            for (uint32_t& pixel : mCaptured) pixel |= 0xFF000000u;
            mCaptureWidth = surface->w;
            mCaptureHeight = surface->h;
        } else {
            mCaptured.clear();
            mCaptureWidth = mCaptureHeight = 0;
        }
    }
    return SDL_UpdateWindowSurface(window) == 0;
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
    mode.bits = DesktopBits(desktop.format);
    mode.refreshRate = desktop.refresh_rate;
    return true;
}

int SdlPresenter::DesktopBits(uint32_t format) {
    // The engine draws in 16 and 32 bits. Bytes, not significant bits,
    // decide: an X8R8G8B8 desktop has 24 of them. Any desktop but a 15- or
    // 16-bit one gets X8R8G8B8 frames, which the copy writes in its format.
    return SDL_BYTESPERPIXEL(format) == 2 ? 16 : 32;
}

bool SdlPresenter::SetFullScreen(bool on, int, int) {
    mFullScreen = on;
    return true;
}

}  // namespace platform
