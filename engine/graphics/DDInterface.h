#pragma once
// The engine's display: the primary surface, the draw surface every frame is
// composed in (through the screen image), the full-screen back buffer, the
// software mouse cursor and the readable error texts of every display failure.
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/TRect.h"
#include "engine/graphics/DisplayHost.h"
#include "engine/graphics/DisplayResult.h"
#include "engine/graphics/PixelFormat.h"
#include "platform/Display.h"
#include "platform/Lock.h"
#include "platform/RenderDevice.h"

namespace Brisk {

class D3DInterface;
class DDImage;
class MemoryImage;

// The pixel layout of the primary surface.
class NativeDisplay {
public:
    virtual ~NativeDisplay() = default;

    int mRGBBits = 0;
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    int mRedBits = 0;
    int mGreenBits = 0;
    int mBlueBits = 0;
    int mRedShift = 0;
    int mGreenShift = 0;
    int mBlueShift = 0;

    PixelFormat GetPixelFormat() const { return PixelFormat::FromMasks(mRedMask, mGreenMask, mBlueMask); }
};

class DDInterface : public NativeDisplay {
public:
    static constexpr int kCursorAreaSize = 64;

    // `display` is the platform layer's display (not owned). `host` stands for
    // the application (not owned; null gives the defaults of DisplayHost).
    // `renderDevice` draws frames in 3D (not owned; null: there is none).
    DDInterface(platform::Display* display, DisplayHost* host, platform::RenderDevice* renderDevice = nullptr);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // Sets up the display for the wanted mode; a DisplayResult. May be called
    // again at any time: it first releases what the previous call made.
    int Init(bool windowed);
    // Presents the draw surface; true when the present succeeded. Main thread.
    bool Redraw();
    void Cleanup();
    // False when `result` succeeded; else the last error text becomes
    // "<step>: <name of result>" and the answer is true.
    bool ReportDXError(uint32_t result, const char* step);
    // Runs the 3D self-test once per display; true when it ran in this call.
    bool RunD3DTest();
    void RebuildScreenImage();
    DDImage* GetScreenImage() { return mScreenImage.get(); }

    // Makes a surface under the display lock. Offscreen surfaces are refused
    // with DDERR_NOTINITIALIZED while no primary exists; a primary (or any
    // surface while the primary's) format is not 16 or 32 bits gives
    // DDERR_INVALIDPIXELFORMAT.
    uint32_t MakeSurface(const platform::SurfaceRequest& request, platform::SurfacePtr& out);
    // A surface for an image: only while the display is initialized.
    uint32_t MakeImageSurface(int width, int height, bool videoMemory, platform::SurfacePtr& out);

    // The software cursor. Null turns it off; true when the image differs
    // from the one stored. The display keeps a private copy of the picture,
    // so the cursor thread never touches an image the main thread draws.
    bool SetSoftwareCursorImage(MemoryImage* image);
    // The cursor thread's entry.
    void MoveSoftwareCursor(int x, int y);
    // Puts the cursor's background back onto `surface` (the primary when null).
    void RemoveSoftwareCursor(platform::Surface* surface = nullptr);
    // Main thread: shows the primary again when the cursor thread changed it.
    void ShowCursorChanges();
    void GetWantedCursorPosition(int& x, int& y) const;
    void SetWantedCursorPosition(int x, int y) { mWantedCursor = (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
    void GetDrawnCursorPosition(int& x, int& y) const;
    bool IsCursorDrawn() const { return mCursorDrawn; }
    MemoryImage* GetSoftwareCursorImage() const { return mCursorImage; }

    // ---- read by the application and the images
    platform::RecursiveLock& Lock() { return *mLock; }
    bool IsInitialized() const { return mInitialized; }
    bool IsWindowed() const { return mWindowed; }
    bool IsPresenting() const { return mPresenting.load(); }
    bool Is3D() const { return m3D; }
    void Set3D(bool on) { m3D = on; }
    // Frames are drawn by the 3D device.
    bool Is3DActive() const { return m3D && m3DStarted; }
    // The 3D drawing path; null while 3D is not active.
    D3DInterface* GetD3D() { return Is3DActive() ? mD3D.get() : nullptr; }
    // Drops an image's textures (any thread; takes the display lock).
    void ForgetImageTexture(MemoryImage* image);
    // Reads an image's textures back; false when it has none.
    bool ReadTextureBits(MemoryImage* image, uint32_t* bits);
    // While set, every 3D frame is also read back into the draw surface when
    // it is presented (for whoever reads the frame there, as the software
    // path leaves it). Without it, and without a software cursor, the device
    // shows its frames itself where it can.
    void SetKeepFramesInDrawSurface(bool keep) { mKeepFrames = keep; }
    // Brings the last 3D frame into the draw surface (a screenshot reads it
    // there); true when the draw surface holds the frame.
    bool FrameToDrawSurface();
    // Whether presenting waits for the monitor's refresh (the loop may then
    // be paced by it).
    bool PresentWaitsForRefresh() const;
    // The 3D self-test on this display's render device, with `store` for its
    // cache (may be null); nothing when a runner was set or there is no device.
    void UseDeviceTester(class D3DTestStore* store, std::function<bool()> playing,
                         std::function<void(std::string&)> funnelText, std::function<void(bool&)> funnelFlag);
    int GetRefreshRate() const { return mRefreshRate; }
    int GetMillisPerRefresh() const { return mMillisPerRefresh; }
    const std::string& GetLastError() const { return mLastError; }
    bool HasD3DTestResult() const { return mTesterRan; }
    const D3DTestOutcome& GetD3DTestOutcome() const { return mTestOutcome; }
    void SetD3DTestRunner(std::unique_ptr<D3DTestRunner> runner) { mTester = std::move(runner); }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetBitsPerPixel() const { return mBitsPerPixel; }
    const std::vector<int>& SaturationTable(int channel) const { return mSaturation[channel]; }
    ImageRegistry* Registry() { return mHost->Registry(); }
    platform::Display* PlatformDisplay() { return mDisplay; }
    DisplayHost* Host() { return mHost; }

    platform::SurfacePtr Primary() const { return mPrimary; }
    platform::SurfacePtr DrawSurface() const { return mDrawSurface; }
    platform::SurfacePtr BackBuffer() const { return mBackBuffer; }
    // True for the images of the two cursor areas.
    bool IsCursorAreaImage(const DDImage* image) const;
    // Video memory figures of the layer (stand-ins); 64-bit.
    bool AvailableVideoMemory(uint64_t& total, uint64_t& free);

private:
    struct CursorArea {
        Rect full;     // 64 x 64, centred on the position
        Rect clipped;  // the part on the screen
        platform::SurfaceRect Local() const;
        platform::SurfaceRect Screen() const;
    };
    CursorArea AreaAt(int x, int y) const;
    uint32_t BlitWithRetry(platform::Surface* dst, const platform::SurfaceRect& dstRect, platform::Surface* src,
                           const platform::SurfaceRect& srcRect);
    void DrawCursorOn(platform::Surface* surface);
    void MoveDrawnCursor(int x, int y);
    void DrawCursorInto(DDImage* image, int x, int y);
    void SetLayout(const platform::SurfaceFormat& format);
    bool Start3D();
    // Reads the device's frame into the draw surface; false on failure
    // (the error text of the 3D path tells it).
    bool ReadBackFrame();

    platform::Display* mDisplay;
    platform::NullRenderDevice mNoRenderDevice;
    platform::RenderDevice* mRenderDevice;
    DisplayHost mDefaultHost;
    DisplayHost* mHost;
    platform::RecursiveLock mOwnLock;
    platform::RecursiveLock* mLock;

    std::unique_ptr<D3DInterface> mD3D;
    std::unique_ptr<D3DTestRunner> mTester;
    bool mTesterRan = false;
    D3DTestOutcome mTestOutcome;
    bool m3D = false;
    bool m3DStarted = false;
    std::string m3DErrorText;
    bool mKeepFrames = false;
    bool mFrameInDrawSurface = true;  // false while a 3D frame was shown without read-back
    std::vector<uint32_t> mReadBack;  // a 16-bit draw surface's frame, kept across frames
    std::atomic<bool> mPresenting{false};
    bool mDisplayCreated = false;

    platform::SurfacePtr mPrimary;
    platform::SurfacePtr mBackBuffer;
    platform::SurfacePtr mDrawSurface;
    int mWidth = 800;
    int mHeight = 600;
    int mBitsPerPixel = 16;
    int mRefreshRate = 60;
    int mMillisPerRefresh = 16;
    std::vector<int> mSaturation[3];
    bool mInitialized = false;
    bool mWindowed = true;
    std::unique_ptr<DDImage> mScreenImage;

    std::atomic<uint64_t> mWantedCursor{0};  // x in the high half, y in the low half
    int mDrawnCursorX = 0;
    int mDrawnCursorY = 0;
    MemoryImage* mCursorImage = nullptr;
    std::unique_ptr<MemoryImage> mCursorCopy;
    bool mCursorDrawn = false;
    std::atomic<bool> mPrimaryDirty{false};
    platform::SurfacePtr mOldArea;
    platform::SurfacePtr mNewArea;
    std::unique_ptr<DDImage> mOldAreaImage;
    std::unique_ptr<DDImage> mNewAreaImage;
    std::string mLastError;
};

}  // namespace Brisk
