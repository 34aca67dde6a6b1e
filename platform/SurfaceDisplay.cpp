/*
 * Implements the display on CPU surfaces. Open or OpenBasic marks the display created;
 * TakeFullScreen and then SetMode pick an exclusive mode before CreateSurface makes the primary.
 * The primary's size and format come from that mode, or from the window size and desktop depth
 * when windowed. The display keeps only a weak reference to the primary, so the primary lives as
 * long as callers hold it, while the back buffer is owned outright. SwapAndPresent swaps their
 * pixels and hands the primary to the presenter, and Close resets all state and returns the
 * presenter to a window.
 */
#include "platform/SurfaceDisplay.h"

namespace platform {

using namespace DisplayCodes;

SurfaceDisplay::SurfaceDisplay(FramePresenter* presenter) : mPresenter(presenter) {}

void SurfaceDisplay::SetWindowSize(int width, int height) {
    mWindowWidth = width;
    mWindowHeight = height;
}

uint32_t SurfaceDisplay::Open() {
    mCreated = true;
    return kOk;
}

uint32_t SurfaceDisplay::CheckOpen() { return mCreated ? kOk : kNotInitialized; }

uint32_t SurfaceDisplay::OpenBasic() {
    mCreated = true;
    return kOk;
}

// This runs under the same lock as CreateSurface, so a surface is not made halfway through
// closing. Dropping the weak reference does not free a primary that callers still hold. The
// presenter leaves full screen only when a mode was actually set.
void SurfaceDisplay::Close() {
    std::lock_guard<std::mutex> guard(mCreateLock);
    mCreated = false;
    mBackBuffer.reset();
    mPrimary.reset();
    if (mModeSet && mPresenter) mPresenter->SetFullScreen(false, mWindowWidth, mWindowHeight);
    mModeSet = false;
    mExclusive = false;
}

uint32_t SurfaceDisplay::SetWindowedMode() {
    if (!mCreated) return kNotInitialized;
    // The presenter is told to leave full screen only when the display had taken it.
    if (mExclusive && mPresenter) mPresenter->SetFullScreen(false, mWindowWidth, mWindowHeight);
    mExclusive = false;
    mModeSet = false;
    return kOk;
}

uint32_t SurfaceDisplay::TakeFullScreen() {
    if (!mCreated) return kNotInitialized;
    mExclusive = true;
    return kOk;
}

uint32_t SurfaceDisplay::SetMode(int width, int height, int bits) {
    if (!mCreated) return kNotInitialized;
    // SetMode needs TakeFullScreen first.
    if (!mExclusive) return kNoExclusiveMode;
    // The picture is scaled to the desktop, so any sensible size will do; the
    // depths are those the engine draws in.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || (bits != 16 && bits != 32))
        return kUnsupportedMode;
    // When the presenter refuses, any earlier mode stays recorded as it was.
    if (mPresenter && !mPresenter->SetFullScreen(true, width, height)) return kUnsupportedMode;
    mModeSet = true;
    mModeWidth = width;
    mModeHeight = height;
    mModeBits = bits;
    return kOk;
}

uint32_t SurfaceDisplay::CreateSurface(const SurfaceRequest& request, SurfacePtr& out) {
    out.reset();
    std::lock_guard<std::mutex> guard(mCreateLock);
    if (!mCreated) return kNotInitialized;
    // Surfaces meant for the 3D device are ordinary CPU surfaces here; it is
    // the device itself that is not available.
    SurfacePtr primary = mPrimary.lock();
    if (request.kind == SurfaceKind::Primary) {
        // The one-primary rule is checked through the weak reference, so once every holder has
        // dropped the primary a new one can be made.
        if (primary) return kInvalidParams;  // one primary at a time
        try {
            if (mExclusive) {
                // A full-screen primary needs SetMode first. Its back buffer gets the same size
                // and format, which SwapPixels requires.
                if (!mModeSet) return kNoExclusiveMode;
                const SurfaceFormat format = SurfaceFormat::ForBits(mModeBits);
                primary = std::make_shared<Surface>(mModeWidth, mModeHeight, format);
                mBackBuffer = std::make_shared<Surface>(mModeWidth, mModeHeight, format);
            } else {
                const DesktopMode desktop = Desktop();
                primary = std::make_shared<Surface>(mWindowWidth, mWindowHeight, SurfaceFormat::ForBits(desktop.bits));
                // Windowed there is no back buffer, so BackBuffer and SwapAndPresent then fail
                // with kNotFlippable.
                mBackBuffer.reset();
            }
        } catch (const std::bad_alloc&) {
            return kOutOfMemory;
        }
        mPrimary = primary;
        out = primary;
        return kOk;
    }
    // Each side may be at most 32768 and the area at most 2^26 pixels: 8192 by 8192 is exactly
    // 67,108,864 and passes, while 8193 by 8192 fails.
    if (request.width <= 0 || request.height <= 0 || request.width > 32768 || request.height > 32768 ||
        int64_t(request.width) * request.height > (int64_t(1) << 26))
        return kInvalidParams;
    // Offscreen surfaces take the live primary's format so that Blt accepts them against it; with
    // no primary, the desktop depth decides.
    const SurfaceFormat format = primary ? primary->Format() : SurfaceFormat::ForBits(Desktop().bits);
    try {
        out = std::make_shared<Surface>(request.width, request.height, format,
                                        request.kind == SurfaceKind::OffscreenVideo ? SurfaceMemory::Video
                                                                                    : SurfaceMemory::System);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kOk;
}

uint32_t SurfaceDisplay::BackBuffer(SurfacePtr& out) {
    out = mBackBuffer;
    return out ? kOk : kNotFlippable;
}

uint32_t SurfaceDisplay::MakeClip() { return mCreated ? kOk : kNotInitialized; }
uint32_t SurfaceDisplay::ClipToWindow() { return kOk; }
uint32_t SurfaceDisplay::ClipPrimary() { return mPrimary.lock() ? kOk : kNoClipperAttached; }

uint32_t SurfaceDisplay::SwapAndPresent() {
    SurfacePtr primary = mPrimary.lock();
    if (!primary || !mBackBuffer) return kNotFlippable;
    const uint32_t result = primary->SwapPixels(*mBackBuffer);
    if (!Succeeded(result)) return result;
    // A failed swap, such as one with a locked surface, is returned before anything is shown.
    return Present();
}

uint32_t SurfaceDisplay::Present() {
    SurfacePtr primary = mPrimary.lock();
    if (!primary) return kSurfaceLost;
    if (mPresenter && !mPresenter->Show(*primary)) return kSurfaceLost;
    return kOk;
}

uint32_t SurfaceDisplay::RefreshRate(int& hz) {
    const DesktopMode desktop = Desktop();
    // With no presenter, or one that gives no desktop mode, the rate is 0 and kUnsupported is
    // returned.
    hz = desktop.refreshRate;
    return hz > 0 ? kOk : kUnsupported;
}

DesktopMode SurfaceDisplay::Desktop() const {
    DesktopMode mode;
    // The fallback describes the window as a 32-bit desktop with an unknown refresh rate.
    if (!mPresenter || !mPresenter->Desktop(mode)) {
        mode.width = mWindowWidth;
        mode.height = mWindowHeight;
        mode.bits = 32;
        mode.refreshRate = 0;
    }
    return mode;
}

uint32_t SurfaceDisplay::AvailableVideoMemory(uint64_t& total, uint64_t& free) {
    // Surfaces live in main memory: report a generous fixed figure so that the
    // engine's memory checks pass.
    total = uint64_t(512) << 20;
    free = total;
    return kOk;
}

DeviceIdentifier SurfaceDisplay::Identifier() const {
    DeviceIdentifier id;
    id.driver = "software";
    id.description = "Software surfaces";
    id.driverYear = 2026;
    return id;
}

}  // namespace platform
