/*
 * Implements the SDL display port and its surface-backed display images. A SurfaceDisplayImage
 * writes pixels straight into its DDImage and then calls BitsChanged. The port builds the
 * presenter, then the surface display on it, then the DDInterface on both, and makes that
 * interface the current one. It tears them down in the reverse order. Most port calls pass
 * straight to the interface or read and write the application's fields, and mode changes and
 * pixel-format reads go through the interface's lock.
 */
#include "engine/services/DisplayPorts.h"

#include <algorithm>

#include "engine/app/BriskAppBase.h"
#include "engine/graphics/ImageFiles.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SdlWindow.h"

namespace Brisk {

// ---------------------------------------------------------------- display images

void SurfaceDisplayImage::SetColorIndices(const std::vector<uint8_t>& indices, const std::vector<uint32_t>& table) {
    uint32_t* pixels = mImage->PixelData();
    if (!pixels) return;
    // Negative sizes count as 0, and the loop also stops at the end of `indices`. For a 4 x 3
    // image and 10 indices, pixels 0 to 9 are written and the last 2 keep their old values.
    const size_t count = size_t(std::max(mImage->mWidth, 0)) * size_t(std::max(mImage->mHeight, 0));
    for (size_t i = 0; i < count && i < indices.size(); ++i)
        pixels[i] = indices[i] < table.size() ? table[indices[i]] : 0;
    mImage->BitsChanged();
}

// Each pixel is clipped on its own and replaces the destination pixel with no blending. A 3-wide
// source drawn at x = -1 writes only its columns 1 and 2, into destination columns 0 and 1.
void SurfaceDisplayImage::DrawFrom(const SourceImage& source, int x, int y) {
    const uint32_t* src = source.Pixels();
    uint32_t* dst = mImage->PixelData();
    if (!src || !dst) return;
    const int width = mImage->mWidth, height = mImage->mHeight;
    for (int sy = 0; sy < source.Height(); ++sy) {
        const int dy = sy + y;
        if (dy < 0 || dy >= height) continue;
        for (int sx = 0; sx < source.Width(); ++sx) {
            const int dx = sx + x;
            if (dx < 0 || dx >= width) continue;
            // Both images are read row-major, and the offsets are computed in size_t rather than
            // int.
            dst[size_t(dy) * size_t(width) + size_t(dx)] = src[size_t(sy) * size_t(source.Width()) + size_t(sx)];
        }
    }
    mImage->BitsChanged();
}

// ---------------------------------------------------------------- display port

SdlDisplayPort::SdlDisplayPort(BriskAppBase& app, platform::SdlWindow& window)
    : mApp(app),
      mPresenter(std::make_unique<platform::SdlPresenter>(window)),
      mSurfaces(std::make_unique<platform::SurfaceDisplay>(mPresenter.get())),
      mInterface(std::make_unique<DDInterface>(mSurfaces.get(), this)) {
    // Images made without a display of their own use this one.
    DDInterface::SetCurrent(mInterface.get());
}

// The current interface is cleared only when it is this port's own, so a current interface set by
// some other port is left as it is.
SdlDisplayPort::~SdlDisplayPort() {
    // The display's images go before the surfaces and the presenter they use.
    if (DDInterface::Current() == mInterface.get()) DDInterface::SetCurrent(nullptr);
    mInterface.reset();
    mSurfaces.reset();
    mPresenter.reset();
}

int SdlDisplayPort::Init(bool windowed) {
    const bool hadResult = mInterface->HasD3DTestResult();
    const int result = mInterface->Init(windowed);
    // This is true only when Init produced the first result and the interface marked that result
    // fresh. A result that already existed before Init, or an outcome that is not fresh, leaves it
    // false.
    mTestRanFirstTime = !hadResult && mInterface->HasD3DTestResult() && mInterface->GetD3DTestOutcome().fresh;
    return result;
}

bool SdlDisplayPort::Present() { return mInterface->Redraw(); }

bool SdlDisplayPort::TestFailed() const {
    // A failed test is one with a non-empty failure reason. A test with no result has neither
    // failed nor warned.
    return mInterface->HasD3DTestResult() && !mInterface->GetD3DTestOutcome().failureReason.empty();
}

bool SdlDisplayPort::TestWarned() const {
    return mInterface->HasD3DTestResult() && !mInterface->GetD3DTestOutcome().warning.empty();
}

void SdlDisplayPort::RestoreDisplayMode() {
    // This holds the same lock as DisplayPixelFormat, so a thread reading the layout never sees a
    // mode change halfway through.
    platform::ScopedLock guard(mInterface->Lock());
    mSurfaces->SetNormalMode();
}

bool SdlDisplayPort::SetSoftwareCursorImage(LiveImage* image) {
    MemoryImage* picture = image ? ImageRegistryAdapter::ImageOf(image) : nullptr;
    // A null image clears the cursor. A non-null image that the registry cannot map to a memory
    // image fails without touching the current cursor.
    if (image && !picture) return false;
    return mInterface->SetSoftwareCursorImage(picture);
}

std::unique_ptr<DisplayImage> SdlDisplayPort::CreateImage(int width, int height) {
    auto image = std::make_unique<DDImage>(mInterface.get());
    // When Create rejects the size, the DDImage is freed here and null is returned.
    if (!image->Create(width, height)) return nullptr;
    return std::make_unique<SurfaceDisplayImage>(std::move(image));
}

std::unique_ptr<DisplayImage> SdlDisplayPort::LoadImage(const std::string& path) {
    std::unique_ptr<ImageLib::Image> picture(ImageLib::LoadImageFile(path, true));
    if (!picture) return nullptr;
    auto image = std::make_unique<DDImage>(mInterface.get());
    // The decoded file is freed when this function returns, in every case.
    if (!image->SetBits(picture->GetBits(), picture->GetWidth(), picture->GetHeight())) return nullptr;
    return std::make_unique<SurfaceDisplayImage>(std::move(image));
}

PixelFormat SdlDisplayPort::DisplayPixelFormat() const {
    // Asked from any thread (the loading thread builds image caches) while a
    // mode switch on the main thread may be changing the layout.
    platform::ScopedLock guard(mInterface->Lock());
    // Any bit depth other than 16 or 32 falls back to X8R8G8B8.
    if (mInterface->mRGBBits == 16 || mInterface->mRGBBits == 32) return mInterface->GetPixelFormat();
    return PixelFormat::X8R8G8B8();
}

// These read the application's fields at every call, so later changes to the wanted mode are seen
// by the display.
int SdlDisplayPort::WantedWidth() const { return mApp.mWidth; }
int SdlDisplayPort::WantedHeight() const { return mApp.mHeight; }
int SdlDisplayPort::WantedBitsPerPixel() const { return mApp.mColorDepth; }
bool SdlDisplayPort::WantsAuto3D() const { return mApp.mAutoD3D; }
bool SdlDisplayPort::WantsD3DTest() const { return mApp.mRunD3DTest; }
int SdlDisplayPort::MinVidMemory() const { return mApp.mMinVidMemory; }
int SdlDisplayPort::RecommendedVidMemory() const { return mApp.mRecommendedVidMemory; }
void SdlDisplayPort::On3DTestRun() { mApp.On3DTestRun(); }
void SdlDisplayPort::SetRefreshUnusable() { mApp.mRefreshUnusable = true; }
bool SdlDisplayPort::FlippedToSystemSurface() const { return mApp.mPopupShowing; }
platform::RecursiveLock* SdlDisplayPort::DisplayLock() { return &mApp.DisplayLock(); }

DDInterface* AppDisplayInterface(BriskAppBase& app) {
    // dynamic_cast gives null both for a null display and for a display that is not a
    // DisplayInterfaceSource.
    auto* source = dynamic_cast<DisplayInterfaceSource*>(app.GetDisplay());
    return source ? &source->Interface() : nullptr;
}

}  // namespace Brisk
