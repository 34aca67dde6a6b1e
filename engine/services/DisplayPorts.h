#pragma once
// The application's display port over the engine display (DDInterface) on
// CPU surfaces, presented into the main SDL window. The port also stands for
// the application towards the display (the wanted mode, the 3D wishes, the
// hooks and flags, the display lock), hands the widget manager the screen
// image, tells memory images the pixel layout, and makes the application's
// display images as surface-backed images.
#include <memory>
#include <string>

#include "engine/app/AppPorts.h"
#include "engine/app/ImageRegistryAdapter.h"
#include "engine/app/WidgetManagerAdapter.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/DisplayHost.h"
#include "platform/DisplaySurfaces.h"

namespace platform {
class SdlPresenter;
class SdlWindow;
}  // namespace platform

namespace Brisk {

class BriskAppBase;

// A display image held in a surface-backed image.
class SurfaceDisplayImage : public DisplayImage {
public:
    explicit SurfaceDisplayImage(std::unique_ptr<DDImage> image) : mImage(std::move(image)) {}

    DDImage& Image() { return *mImage; }

    int Width() const override { return mImage->mWidth; }
    int Height() const override { return mImage->mHeight; }
    uint32_t* Pixels() override { return mImage->PixelData(); }
    // Colour indices are written out as 32-bit pixels through the table;
    // indices beyond the table give transparent black.
    void SetColorIndices(const std::vector<uint8_t>& indices, const std::vector<uint32_t>& table) override;
    void PixelsChanged() override { mImage->BitsChanged(); }
    void DrawFrom(const SourceImage& source, int x, int y) override;
    // A source seen through SourceImage carries no cel grid: nothing to copy.
    void CopyCelSettings(const SourceImage&) override {}

private:
    std::unique_ptr<DDImage> mImage;
};

// Gives the engine display behind an application's display port.
class DisplayInterfaceSource {
public:
    virtual ~DisplayInterfaceSource() = default;
    virtual DDInterface& Interface() = 0;
};

class SdlDisplayPort : public DisplayPort,
                       public ScreenImageSource,
                       public DisplayFormatSource,
                       public DisplayInterfaceSource,
                       public DisplayHost {
public:
    // `window` is the application's SDL window (it must outlive the port).
    SdlDisplayPort(BriskAppBase& app, platform::SdlWindow& window);
    ~SdlDisplayPort() override;
    SdlDisplayPort(const SdlDisplayPort&) = delete;
    SdlDisplayPort& operator=(const SdlDisplayPort&) = delete;

    DDInterface& Interface() override { return *mInterface; }
    platform::SdlPresenter& Presenter() { return *mPresenter; }

    // ---- DisplayPort
    int Init(bool windowed) override;
    bool Present() override;
    int RefreshRate() const override { return mInterface->GetRefreshRate(); }
    std::string LastError() const override { return mInterface->GetLastError(); }
    bool Is3D() const override { return mInterface->Is3D(); }
    void Set3D(bool on) override { mInterface->Set3D(on); }
    bool HasTestResult() const override { return mInterface->HasD3DTestResult(); }
    bool TestFailed() const override;
    bool TestWarned() const override;
    bool TestRanFirstTime() const override { return mTestRanFirstTime; }
    void RestoreDisplayMode() override;
    // Full screen is a desktop-sized window here: a system box shows over it as it is.
    void ShowSystemSurface() override {}
    // Only memory images of the application's live-image set can be cursors.
    bool SetSoftwareCursorImage(LiveImage* image) override;
    void MoveSoftwareCursor(int x, int y) override { mInterface->MoveSoftwareCursor(x, y); }
    void SetPendingCursorPosition(int x, int y) override { mInterface->SetWantedCursorPosition(x, y); }
    void DrawnCursorPosition(int& x, int& y) const override { mInterface->GetDrawnCursorPosition(x, y); }
    void ShowCursorChanges() override { mInterface->ShowCursorChanges(); }
    // No 3D device keeps textures.
    void DropImageTexture(LiveImage*) override {}
    // Null for a size no image can have.
    std::unique_ptr<DisplayImage> CreateImage(int width, int height) override;
    // Null when the file cannot be read as a picture.
    std::unique_ptr<DisplayImage> LoadImage(const std::string& path) override;

    // ---- ScreenImageSource, DisplayFormatSource
    Image* ScreenImage() override { return mInterface->GetScreenImage(); }
    // The primary's layout once the display is set up; X8R8G8B8 before.
    PixelFormat DisplayPixelFormat() const override;

    // ---- DisplayHost: the application's wishes and hooks
    int WantedWidth() const override;
    int WantedHeight() const override;
    int WantedBitsPerPixel() const override;
    bool WantsAuto3D() const override;
    bool WantsD3DTest() const override;
    int MinVidMemory() const override;
    int RecommendedVidMemory() const override;
    void On3DTestRun() override;
    void SetRefreshUnusable() override;
    bool FlippedToSystemSurface() const override;
    platform::RecursiveLock* DisplayLock() override;

private:
    BriskAppBase& mApp;
    std::unique_ptr<platform::SdlPresenter> mPresenter;
    std::unique_ptr<platform::SurfaceDisplay> mSurfaces;
    std::unique_ptr<DDInterface> mInterface;
    bool mTestRanFirstTime = false;
};

// The engine display of the application; null while it runs with a stand-in.
DDInterface* AppDisplayInterface(BriskAppBase& app);

}  // namespace Brisk
