#pragma once
// Shows the display's primary surface in the main SDL window: one streaming
// texture in the surface's format on the window's renderer, scaled into the
// window as the window's picture view says (letterboxed in full screen).
// Main thread only, like all SDL calls; the cursor thread never gets here.
#include <cstdint>
#include <vector>

#include "platform/Display.h"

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
    // The window itself is framed or full screen as the window layer made it;
    // this only records the wish.
    bool SetFullScreen(bool on, int width, int height) override;

    // Keeps a copy (0xAARRGGBB, window size) of each picture shown, read back
    // from the renderer before it is presented: for screenshots and tests.
    void SetCapture(bool on) { mCapture = on; }
    const std::vector<uint32_t>& Captured(int& width, int& height) const {
        width = mCaptureWidth;
        height = mCaptureHeight;
        return mCaptured;
    }
    bool FullScreenWanted() const { return mFullScreen; }

private:
    void DropTexture();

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
