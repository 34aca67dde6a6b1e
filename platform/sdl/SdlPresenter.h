#pragma once
// Shows the display's primary surface in the main SDL window, scaled into
// the window as the window's picture view says (letterboxed in full screen):
// where the window's renderer draws on the graphics card, as one streaming
// texture in the surface's format on it; otherwise by copying it into the
// window's own surface (nearest pixel, as the renderer scales) and handing
// that to the window system. Main thread only, like all SDL calls; the
// cursor thread never gets here.
#include <cstdint>
#include <vector>

#include "platform/Display.h"
#include "platform/sdl/SdlEventTranslator.h"

struct SDL_Surface;
struct SDL_Texture;

namespace platform {

class SdlWindow;

class SdlPresenter : public FramePresenter {
public:
    // `window` is the application's window; the presenter follows it (and
    // its renderer) when it is made again (mode switches).
    explicit SdlPresenter(SdlWindow& window);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool Show(const Surface& primary) override;
    // Shows a texture of the window's renderer (width x height) as Show
    // shows a primary: the frame the render device drew, without reading it back.
    bool ShowTexture(SDL_Texture* texture, int width, int height);
    // True when the window's renderer was made to wait for the refresh at
    // each present and says that it does.
    bool WaitsForRefresh() const override;
    bool Desktop(DesktopMode& mode) const override;
    // The depth a windowed primary takes on a desktop of the SDL pixel format `format`.
    static int DesktopBits(uint32_t format);
    // The window itself is framed or full screen as the window layer made it;
    // this only records the wish.
    bool SetFullScreen(bool on, int width, int height) override;

    // Keeps a copy (0xAARRGGBB, window size) of each picture shown, read back
    // from the renderer or the window's surface before it is presented: for
    // screenshots and tests.
    void SetCapture(bool on) { mCapture = on; }
    const std::vector<uint32_t>& Captured(int& width, int& height) const {
        width = mCaptureWidth;
        height = mCaptureHeight;
        return mCaptured;
    }
    bool FullScreenWanted() const { return mFullScreen; }

    // Copies `src` (X8R8G8B8, R5G6B5 or X1R5G5B5 rows) into the rectangle
    // (dx, dy, dw, dh) of `dst`, whose rows are of the SDL pixel format
    // `dstFormat`: 32-bit RGB888 or ARGB8888 (written opaque), 24-bit RGB24
    // or BGR24, or 16-bit RGB565 (which keeps each channel's high bits). 16-bit
    // channels are widened by repeating their high bits. Nearest pixel where
    // the sizes differ: destination pixel x takes source pixel
    // (2x + 1) * srcWidth / (2 * dw), the one under its centre. The rectangle
    // lies inside the destination. False, with nothing copied, for any other
    // format.
    static bool CopyScaled(const Surface& src, uint8_t* dst, int dstPitch, uint32_t dstFormat, int dx, int dy,
                           int dw, int dh);

    // Puts `primary` into `surface` (a window's surface) where `view` places
    // it, black around it; the view's picture and window sizes are those of
    // the primary and the surface. Surfaces of a format CopyScaled does not
    // write get the copy through SDL's conversion. False when the primary's
    // format is not one the copy reads, or SDL fails.
    static bool ShowOn(const Surface& primary, SDL_Surface* surface, PictureView view);

private:
    void DropTexture();
    bool ShowOnSurface(const Surface& primary);

    SdlWindow& mWindow;
    uint32_t mRendererGeneration = 0;
    SDL_Texture* mTexture = nullptr;
    uint32_t mTextureFormat = 0;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    bool mFullScreen = false;
    bool mCapture = false;
    std::vector<uint32_t> mCaptured;
    int mCaptureWidth = 0;
    int mCaptureHeight = 0;
};

}  // namespace platform
