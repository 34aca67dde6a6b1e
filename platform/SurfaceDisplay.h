#pragma once
#include <memory>
#include <mutex>

#include "platform/Display.h"

namespace platform {

// The display on CPU surfaces: windowed, the primary has the desktop's format
// (32-bit X8R8G8B8 on any usual desktop) and the wanted size; full screen, the
// primary has the requested depth (16 bits: R5G6B5) and one back buffer.
// Presenting hands the primary to the presenter, when there is one.
class SurfaceDisplay : public Display {
public:
    // `presenter` may be null (nothing is shown); it is not owned.
    explicit SurfaceDisplay(FramePresenter* presenter = nullptr);

    void SetPresenter(FramePresenter* presenter) { mPresenter = presenter; }
    void SetWindowSize(int width, int height) override;

    bool HasOpen() const override { return true; }
    uint32_t Open() override;
    uint32_t CheckOpen() override;
    uint32_t OpenBasic() override;
    void Close() override;
    uint32_t SetWindowedMode() override;
    uint32_t TakeFullScreen() override;
    uint32_t SetMode(int width, int height, int bits) override;
    uint32_t CreateSurface(const SurfaceRequest& request, SurfacePtr& out) override;
    uint32_t BackBuffer(SurfacePtr& out) override;
    uint32_t MakeClip() override;
    uint32_t ClipToWindow() override;
    uint32_t ClipPrimary() override;
    uint32_t SwapAndPresent() override;
    uint32_t Present() override;
    bool PresentWaitsForRefresh() const override { return mPresenter && mPresenter->WaitsForRefresh(); }
    uint32_t RefreshRate(int& hz) override;
    DesktopMode Desktop() const override;
    uint32_t AvailableVideoMemory(uint64_t& total, uint64_t& free) override;
    DeviceIdentifier Identifier() const override;

    bool Exclusive() const { return mExclusive; }
    SurfacePtr Primary() const { return mPrimary.lock(); }

protected:
    FramePresenter* mPresenter;
    bool mCreated = false;
    bool mExclusive = false;
    bool mModeSet = false;
    int mModeWidth = 0;
    int mModeHeight = 0;
    int mModeBits = 0;
    int mWindowWidth = 800;
    int mWindowHeight = 600;
    std::weak_ptr<Surface> mPrimary;
    SurfacePtr mBackBuffer;
    std::mutex mCreateLock;  // surfaces are made from more than one thread
};

}  // namespace platform
