/*
 * Runs the display: it opens it, builds the primary, back-buffer and draw surfaces, runs the 3D
 * device test once, derives the channel layout and saturation tables, presents each frame and
 * keeps a software cursor on screen. Nearly every entry point takes `mLock`, which is the host's
 * display lock when the host gives one and the object's own lock otherwise; the 3D side is handed
 * the same lock. A frame goes either straight out through the device, or through the draw surface
 * onto the primary or back buffer. The cursor is kept in two cursor-area surfaces: the old area
 * holds what lies under the drawn cursor, and the new area is the place where the next picture is
 * put together. `mWantedCursor` and `mPresenting` are read without the lock so that cursor moves
 * never wait for a present.
 */
#include "engine/graphics/DDInterface.h"

#include <algorithm>

#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/D3DTester.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/DXErrorName.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"

namespace Brisk {

using platform::Succeeded;
using platform::Surface;
using platform::SurfaceKind;
using platform::SurfacePtr;
using platform::SurfaceRect;
using platform::SurfaceRequest;
namespace Codes = platform::DisplayCodes;

namespace {

// x goes in the high 32 bits and y in the low 32 bits, each as an unsigned 32-bit value so that
// negatives survive the round trip; (-1, 5) packs to 0xFFFFFFFF00000005 and unpacks to -1, 5. One
// word lets the wanted position be stored and loaded atomically.
uint64_t PackPosition(int x, int y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
void UnpackPosition(uint64_t v, int& x, int& y) {
    x = int(uint32_t(v >> 32));
    y = int(uint32_t(v));
}

// Right and bottom are exclusive: Rect(10, 20, 4, 3) becomes {10, 20, 14, 23}.
SurfaceRect ToSurfaceRect(const Rect& r) { return SurfaceRect{r.x, r.y, r.x + r.width, r.y + r.height}; }

bool IsEmpty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

}  // namespace

// A null render device or host is replaced by a member fallback, so later code never tests them
// for null.
DDInterface::DDInterface(platform::Display* display, DisplayHost* host, platform::RenderDevice* renderDevice)
    : mDisplay(display),
      mRenderDevice(renderDevice ? renderDevice : &mNoRenderDevice),
      mHost(host ? host : &mDefaultHost),
      mLock(nullptr) {
    // The 3D interface is given this same lock, so display and device work run one at a time.
    platform::RecursiveLock* hostLock = mHost->DisplayLock();
    mLock = hostLock ? hostLock : &mOwnLock;
    mD3D = std::make_unique<D3DInterface>(mRenderDevice, mHost);
    mD3D->SetDisplayLock(mLock);
}

DDInterface::~DDInterface() { Cleanup(); }

void DDInterface::UseDeviceTester(D3DTestStore* store, std::function<bool()> playing,
                                  std::function<void(std::string&)> funnelText, std::function<void(bool&)> funnelFlag) {
    // A runner set before stays. Without a device the tester answers so
    // itself, through the same cache and demo funnel as any other outcome.
    if (mTester) return;
    auto tester = std::make_unique<D3DTester>(mRenderDevice, store);
    tester->SetDemoFunnel(std::move(playing), std::move(funnelText), std::move(funnelFlag));
    tester->SetTrialFrame(mHost->WantedWidth(), mHost->WantedHeight(), mHost->WantedBitsPerPixel());
    // The lambda captures `this`. It answers kNotInitialized while no display is set.
    tester->SetVideoMemoryQuery([this](uint64_t& total) {
        uint64_t free = 0;
        total = 0;
        return mDisplay ? mDisplay->AvailableVideoMemory(total, free) : Codes::kNotInitialized;
    });
    mTester = std::move(tester);
}

void DDInterface::ForgetImageTexture(MemoryImage* image) { mD3D->ForgetImageTexture(image); }  // under the display lock

// Takes the display lock itself, unlike ForgetImageTexture above.
bool DDInterface::ReadTextureBits(MemoryImage* image, uint32_t* bits) {
    platform::ScopedLock guard(*mLock);
    return mD3D->ReadTextureBits(image, bits);
}

// Returns true only on failure, then sets mLastError to "step: name"; a success leaves the last
// error untouched. Callers use it as `if (ReportDXError(...)) return ...`.
bool DDInterface::ReportDXError(uint32_t result, const char* step) {
    if (Succeeded(result)) return false;
    mLastError = std::string(step) + ": " + DXErrorName(result);
    return true;
}

// The lock is recursive, so MakeImageSurface can call this while already holding it.
uint32_t DDInterface::MakeSurface(const SurfaceRequest& request, SurfacePtr& out) {
    platform::ScopedLock guard(*mLock);
    // Cleared first, so every failure path leaves `out` empty.
    out.reset();
    if (!mDisplay) return Codes::kNotInitialized;
    // Offscreen surfaces take the primary's format: without a primary there
    // is nothing to take it from.
    if (request.kind != SurfaceKind::Primary && !mPrimary) return Codes::kNotInitialized;
    SurfacePtr made;
    const uint32_t result = mDisplay->CreateSurface(request, made);
    if (!Succeeded(result)) return result;
    if (!made) return Codes::kGeneric;
    // A primary is judged by its own depth and an offscreen surface by the primary's. A surface of
    // any other depth is created and then dropped, and the call answers kInvalidPixelFormat.
    const int bits = request.kind == SurfaceKind::Primary ? made->Format().bits : mPrimary->Format().bits;
    if (bits != 16 && bits != 32) return Codes::kInvalidPixelFormat;
    out = std::move(made);
    return Codes::kOk;
}

uint32_t DDInterface::MakeImageSurface(int width, int height, bool videoMemory, SurfacePtr& out) {
    platform::ScopedLock guard(*mLock);
    out.reset();
    if (!mInitialized) return Codes::kNotInitialized;
    SurfaceRequest request;
    request.kind = videoMemory ? SurfaceKind::OffscreenVideo : SurfaceKind::OffscreenSystem;
    request.width = width;
    request.height = height;
    return MakeSurface(request, out);
}

// Runs at most once per object, and only when the host wants automatic 3D or the test. Without a
// store the default tester is made here. The outcome then steers m3D: automatic 3D turns on only
// with neither a failure nor a warning; any failure turns it off; a warning turns it off only when
// the outcome is fresh rather than cached. Returns whether the test ran.
bool DDInterface::RunD3DTest() {
    if (mTesterRan || !(mHost->WantsAuto3D() || mHost->WantsD3DTest())) return false;
    if (!mTester) UseDeviceTester(nullptr, nullptr, nullptr, nullptr);
    mTestOutcome = mTester->Run(mHost->MinVidMemory(), mHost->RecommendedVidMemory());
    mTesterRan = true;
    if (mHost->WantsAuto3D() && mTestOutcome.failureReason.empty() && mTestOutcome.warning.empty()) m3D = true;
    if (!mTestOutcome.failureReason.empty()) m3D = false;
    if (mTestOutcome.fresh && (!mTestOutcome.failureReason.empty() || !mTestOutcome.warning.empty())) m3D = false;
    return true;
}

// The masks are stored before GetPixelFormat is called, and the bit counts and shifts then come
// from the pixel format it returns.
void DDInterface::SetLayout(const platform::SurfaceFormat& format) {
    mRGBBits = format.bits;
    mRedMask = format.red;
    mGreenMask = format.green;
    mBlueMask = format.blue;
    const PixelFormat layout = GetPixelFormat();
    mRedBits = layout.red.bits;
    mGreenBits = layout.green.bits;
    mBlueBits = layout.blue.bits;
    mRedShift = layout.red.shift;
    mGreenShift = layout.green.shift;
    mBlueShift = layout.blue.shift;
    const int widths[3] = {mRedBits, mGreenBits, mBlueBits};
    for (int c = 0; c < 3; ++c) {
        // Each table has 2 x max + 1 entries with entry i = min(i, max), so a sum of two channel
        // values indexes it unclamped. For 5 bits, max is 31: 63 entries, and entry 40 reads 31.
        // MakeLayout takes a table only when its size is exactly this.
        const int max = (1 << widths[c]) - 1;
        mSaturation[c].assign(size_t(2 * max + 1), 0);
        for (int i = 0; i <= 2 * max; ++i) mSaturation[c][size_t(i)] = std::min(i, max);
    }
}

// m3DStarted records that the device must be stopped in Cleanup. On an Init failure the device is
// stopped here instead.
bool DDInterface::Start3D() {
    // Without a device its answer names the reason.
    if (!mRenderDevice->Available()) {
        m3DErrorText = std::string("QueryInterface IID_IDirect3D7: ") + DXErrorName(Codes::kNo3D);
        return false;
    }
    if (!mD3D->Init(mWidth, mHeight)) {
        m3DErrorText = mD3D->ErrorText();
        mRenderDevice->Stop();
        return false;
    }
    m3DStarted = true;
    m3DErrorText.clear();
    return true;
}

// Every failure returns before step 13, so mInitialized stays false and surfaces already made stay
// until the next Cleanup.
int DDInterface::Init(bool windowed) {
    platform::ScopedLock guard(*mLock);
    // 1.
    mInitialized = false;
    // Init can be called again: Cleanup first drops everything from an earlier start.
    Cleanup();
    if (!mDisplay) {
        mLastError = "DirectDrawCreate: " + DXErrorName(Codes::kNotInitialized);
        return RESULT_DD_CREATE_FAIL;
    }
    // 2.
    uint32_t plainResult = Codes::kOk;
    if (mDisplay->HasOpen()) {
        // Set before Open, so that Cleanup also closes a display that opened only partly.
        mDisplayCreated = true;
        if (ReportDXError(mDisplay->Open(), "DirectDrawCreateEx")) return RESULT_DD_CREATE_FAIL;
        if (ReportDXError(mDisplay->CheckOpen(), "QueryrInterface IID_IDirectDraw"))
            return RESULT_DD_CREATE_FAIL;
    } else {
        // A failure of the basic open is only reported at step 5, after the device test and the
        // window size have run.
        plainResult = mDisplay->OpenBasic();
        mDisplayCreated = Succeeded(plainResult);
    }
    // 3.
    if (RunD3DTest() && mTestOutcome.fresh) mHost->On3DTestRun();
    // 4.
    mWindowed = windowed;
    mWidth = mHost->WantedWidth();
    mHeight = mHost->WantedHeight();
    mBitsPerPixel = mHost->WantedBitsPerPixel();
    mCursorDrawn = false;
    // The wanted size is given to the display before any surface is made.
    mDisplay->SetWindowSize(mWidth, mHeight);
    // 5.
    if (ReportDXError(plainResult, "DirectDrawCreate")) return RESULT_DD_CREATE_FAIL;

    SurfaceRequest primary;
    primary.kind = SurfaceKind::Primary;
    primary.for3D = m3D;
    SurfaceRequest draw;
    draw.kind = m3D ? SurfaceKind::OffscreenVideo : SurfaceKind::OffscreenSystem;
    draw.width = mWidth;
    draw.height = mHeight;
    draw.for3D = m3D;
    if (windowed) {
        // 6.
        mDisplay->SetWindowedMode();
        // Only windowed mode maps a bad depth to RESULT_INVALID_COLORDEPTH. In full screen,
        // MakeSurface's kInvalidPixelFormat comes out as RESULT_SURFACE_FAIL.
        const uint32_t result = MakeSurface(primary, mPrimary);
        if (result == Codes::kInvalidPixelFormat) {
            ReportDXError(result, "CreateSurface Windowed Primary");
            return RESULT_INVALID_COLORDEPTH;
        }
        if (ReportDXError(result, "CreateSurface Windowed Primary")) return RESULT_SURFACE_FAIL;
        if (ReportDXError(MakeSurface(draw, mDrawSurface), "CreateSurface Windowed DrawSurface"))
            return RESULT_SURFACE_FAIL;
        if (ReportDXError(mDisplay->MakeClip(), "CreateClipper Windowed")) return RESULT_FAIL;
    } else {
        // 7.
        if (ReportDXError(mDisplay->TakeFullScreen(), "SetCooperativeLevel FullScreen"))
            return RESULT_EXCLUSIVE_FAIL;
        // Exclusive mode comes before the mode change, and the primary is created only after it.
        if (ReportDXError(mDisplay->SetMode(mWidth, mHeight, mBitsPerPixel), "SetDisplayMode FullScreen"))
            return RESULT_DISPCHANGE_FAIL;
        const uint32_t result = MakeSurface(primary, mPrimary);
        if (ReportDXError(result, "CreateSurface FullScreen Primary")) return RESULT_SURFACE_FAIL;
        if (ReportDXError(mDisplay->BackBuffer(mBackBuffer), "GetAttachedSurface")) return RESULT_SURFACE_FAIL;
        if (ReportDXError(MakeSurface(draw, mDrawSurface), "CreateSurface FullScreen DrawSurface"))
            return RESULT_SURFACE_FAIL;
        if (ReportDXError(mDisplay->MakeClip(), "CreateClipper FullScreen")) return RESULT_FAIL;
    }
    // 8. The clipper is attached only when it could be bound to the window.
    if (Succeeded(mDisplay->ClipToWindow())) mDisplay->ClipPrimary();
    // 9.
    int hz = 0;
    const uint32_t frequency = mDisplay->RefreshRate(hz);
    // A failed query or a rate below 60 counts as 60, a rate above 100 counts as 100, and in both
    // cases the host is told the rate is unusable. The frame time is then whole milliseconds: 75
    // Hz gives 1000 / 75 = 13.
    if (!Succeeded(frequency) || hz < 60) {
        mRefreshRate = 60;
        mHost->SetRefreshUnusable();
    } else if (hz > 100) {
        mRefreshRate = 100;
        mHost->SetRefreshUnusable();
    } else {
        mRefreshRate = hz;
    }
    mMillisPerRefresh = 1000 / mRefreshRate;
    // 10.
    SurfaceRequest area;
    area.kind = SurfaceKind::OffscreenSystem;
    area.width = kCursorAreaSize;
    area.height = kCursorAreaSize;
    // The two areas are system-memory squares of kCursorAreaSize, each wrapped in a DDImage so the
    // cursor can be drawn into them with Graphics.
    if (ReportDXError(MakeSurface(area, mOldArea), "CreateSurface OldCursorArea")) return RESULT_SURFACE_FAIL;
    if (ReportDXError(MakeSurface(area, mNewArea), "CreateSurface NewCursorArea")) return RESULT_SURFACE_FAIL;
    mOldAreaImage = std::make_unique<DDImage>(this);
    mOldAreaImage->AttachSurface(mOldArea);
    mOldAreaImage->SetForcedAlpha(false, false);
    mNewAreaImage = std::make_unique<DDImage>(this);
    mNewAreaImage->AttachSurface(mNewArea);
    mNewAreaImage->SetForcedAlpha(false, false);
    // 11.
    const platform::SurfaceFormat format = mPrimary->Format();
    if (format.bits != 16 && format.bits != 32) {
        ReportDXError(Codes::kInvalidPixelFormat, "CreateSurface Windowed Primary");
        return RESULT_INVALID_COLORDEPTH;
    }
    SetLayout(format);
    // The screen image is rebuilt so that it wraps the new draw surface.
    RebuildScreenImage();
    // 12.
    if (m3D && !Start3D()) {
        // m3D stays set, so the failure shows as RESULT_3D_FAIL with the device's text.
        mLastError = "3D init error: " + m3DErrorText;
        return RESULT_3D_FAIL;
    }
    // 13.
    mInitialized = true;
    return RESULT_OK;
}

// With no draw surface, no screen image is left standing.
void DDInterface::RebuildScreenImage() {
    platform::ScopedLock guard(*mLock);
    mScreenImage.reset();
    if (!mDrawSurface) return;
    mScreenImage = std::make_unique<DDImage>(this);
    mScreenImage->AttachSurface(mDrawSurface);
    mScreenImage->SetForcedAlpha(false, false);
}

// Tear-down order: the D3D side before the device stops, and each DDImage before the surface it
// wraps. The display is closed only if this object opened it, after windowed mode is restored.
void DDInterface::Cleanup() {
    platform::ScopedLock guard(*mLock);
    mInitialized = false;
    mD3D->Cleanup();
    if (m3DStarted) mRenderDevice->Stop();
    m3DStarted = false;
    m3DErrorText.clear();
    // Marked true so cursor moves are not held back before the next frame.
    mFrameInDrawSurface = true;
    mCursorDrawn = false;
    mOldAreaImage.reset();
    mNewAreaImage.reset();
    mOldArea.reset();
    mNewArea.reset();
    mScreenImage.reset();
    mBackBuffer.reset();
    mDrawSurface.reset();
    mPrimary.reset();
    if (mDisplay && mDisplayCreated) {
        mDisplay->SetWindowedMode();
        mDisplay->Close();
    }
    mDisplayCreated = false;
}

bool DDInterface::IsCursorAreaImage(const DDImage* image) const {
    return image && (image == mOldAreaImage.get() || image == mNewAreaImage.get());
}

bool DDInterface::AvailableVideoMemory(uint64_t& total, uint64_t& free) {
    total = free = 0;
    return mDisplay && Succeeded(mDisplay->AvailableVideoMemory(total, free));
}

// ---------------------------------------------------------------- presenting

bool DDInterface::Redraw() {
    // mPresenting is set under the lock, and MoveSoftwareCursor reads it without the lock, so
    // cursor moves return at once instead of waiting for the present.
    platform::ScopedLock guard(*mLock);
    // 1.
    if (!mInitialized) return false;
    mPresenting = true;
    // 2. The 3D frame is finished. The device shows it itself, unless
    // something reads the frame in the draw surface (the software cursor
    // is drawn there, a caller keeps the frames): it is then copied into the
    // draw surface, which is presented like a software frame.
    if (Is3DActive()) {
        mD3D->EndScene();
        // The device presents directly only when neither kept frames nor a software cursor needs
        // the frame in the draw surface.
        const bool direct = !mKeepFrames && !mCursorCopy && mRenderDevice->CanPresent();
        if (mD3D->ErrorText().empty()) {
            if (!direct) {
                ReadBackFrame();
            } else if (!mD3D->CheckDXError(mRenderDevice->Present(), "Present")) {
                mFrameInDrawSurface = false;
                mPrimaryDirty = false;
                mPresenting = false;
                return true;
            }
        }
        // An error from EndScene, the read-back or Present reaches m3DErrorText here and ends 3D
        // at the check below.
        if (!mD3D->ErrorText().empty()) m3DErrorText = mD3D->ErrorText();
    }
    // On a 3D error, m3D is cleared and the call returns false without presenting this frame.
    if (m3D) {
        if (!m3DErrorText.empty()) {
            mLastError = m3DErrorText;
            mPresenting = false;
            m3D = false;
            return false;
        }
    }
    // 3.
    const SurfaceRect source{0, 0, mWidth, mHeight};
    bool failed = false;
    int wx, wy;
    GetWantedCursorPosition(wx, wy);
    if (mWindowed) {
        // 4. The cursor goes into the draw surface for the present and is
        // taken out again; it then stands on the primary only.
        mDrawnCursorX = wx;
        mDrawnCursorY = wy;
        DrawCursorOn(mDrawSurface.get());
        uint32_t result = mPrimary->Blt(source, mDrawSurface.get(), source, false);
        if (Succeeded(result)) result = mDisplay->Present();
        failed = ReportDXError(result, "Redraw Windowed");
        if (mCursorDrawn) {
            const CursorArea area = AreaAt(mDrawnCursorX, mDrawnCursorY);
            mDrawSurface->Blt(area.Screen(), mOldArea.get(), area.Local(), false);
            mCursorDrawn = true;
        }
    } else if (mHost->FlippedToSystemSurface()) {
        // 5.
        uint32_t result = mPrimary->Blt(source, mDrawSurface.get(), source, false);
        if (Succeeded(result)) result = mDisplay->Present();
        failed = ReportDXError(result, "Redraw FullScreen Blt");
    } else {
        // The frame is copied to the back buffer first and the cursor drawn onto that copy, so the
        // draw surface never holds the cursor.
        uint32_t result = mBackBuffer->Blt(source, mDrawSurface.get(), source, false);
        if (Succeeded(result)) {
            mDrawnCursorX = wx;
            mDrawnCursorY = wy;
            DrawCursorOn(mBackBuffer.get());
            result = mDisplay->SwapAndPresent();
        }
        failed = ReportDXError(result, "Redraw FullScreen Flip");
    }
    // The present carried any cursor changes, so ShowCursorChanges has nothing left to show.
    mPrimaryDirty = false;
    // 6.
    mPresenting = false;
    return !failed;
}

// Needs the draw surface to be lockable; on any failure the frame is marked as not in the draw
// surface.
bool DDInterface::ReadBackFrame() {
    platform::SurfaceLock lock;
    if (!mDrawSurface || !Succeeded(mDrawSurface->Lock(lock))) return false;
    bool ok;
    if (lock.format.bits == 32) {
        ok = !mD3D->CheckDXError(
            mRenderDevice->ReadPixels(reinterpret_cast<uint32_t*>(lock.pixels), mWidth, mHeight, lock.pitch), "Present");
    } else {
        // One buffer for the whole run: a frame is not worth an allocation.
        mReadBack.resize(size_t(mWidth) * size_t(mHeight));
        // The read-back rows are packed (pitch mWidth x 4), unlike the surface's pitch.
        ok = !mD3D->CheckDXError(mRenderDevice->ReadPixels(mReadBack.data(), mWidth, mHeight, mWidth * 4), "Present");
        if (ok) {
            for (int y = 0; y < mHeight; ++y) {
                auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lock.pixels) + size_t(y) * size_t(lock.pitch));
                const uint32_t* from = &mReadBack[size_t(y) * size_t(mWidth)];
                for (int x = 0; x < mWidth; ++x) {
                    const uint32_t p = from[x];
                    // Keeps the top 5, 6 and 5 bits in 565 order: 0x00FF8040 gives 0xF800 | 0x0400
                    // | 0x0008 = 0xFC08.
                    row[x] = uint16_t(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
                }
            }
        }
    }
    mDrawSurface->Unlock();
    mFrameInDrawSurface = ok;
    return ok;
}

bool DDInterface::FrameToDrawSurface() {
    platform::ScopedLock guard(*mLock);
    if (!mInitialized) return false;
    // True with nothing to do when the frame is already there or 3D is not active.
    if (mFrameInDrawSurface || !Is3DActive()) return true;
    return ReadBackFrame();
}

bool DDInterface::PresentWaitsForRefresh() const { return mDisplay && mDisplay->PresentWaitsForRefresh(); }

// A lock-free fast path first. The exchange under the lock lets only one caller present per
// change.
void DDInterface::ShowCursorChanges() {
    if (!mPrimaryDirty.load()) return;
    platform::ScopedLock guard(*mLock);
    if (!mInitialized || !mPrimaryDirty.exchange(false)) return;
    mDisplay->Present();
}

// ---------------------------------------------------------------- software cursor

platform::SurfaceRect DDInterface::CursorArea::Local() const {
    // The clipped part in the area's own coordinates: full at (-8, -8) clipped to (0, 0, 24, 24)
    // gives {8, 8, 32, 32}.
    return SurfaceRect{clipped.x - full.x, clipped.y - full.y, clipped.x - full.x + clipped.width,
                       clipped.y - full.y + clipped.height};
}

platform::SurfaceRect DDInterface::CursorArea::Screen() const { return ToSurfaceRect(clipped); }

// The area is a kCursorAreaSize square centred on (x, y), clipped to the screen. Near an edge,
// `full` starts off-screen and `clipped` is smaller.
DDInterface::CursorArea DDInterface::AreaAt(int x, int y) const {
    CursorArea area;
    const int half = kCursorAreaSize / 2;
    area.full = Rect(x - half, y - half, kCursorAreaSize, kCursorAreaSize);
    area.clipped = area.full.Intersection(Rect(0, 0, mWidth, mHeight));
    return area;
}

void DDInterface::GetWantedCursorPosition(int& x, int& y) const { UnpackPosition(mWantedCursor.load(), x, y); }

void DDInterface::GetDrawnCursorPosition(int& x, int& y) const {
    x = mDrawnCursorX;
    y = mDrawnCursorY;
}

bool DDInterface::SetSoftwareCursorImage(MemoryImage* image) {
    platform::ScopedLock guard(*mLock);
    // Returns whether the image pointer changed. The copy is rebuilt even when it did not.
    const bool changed = image != mCursorImage;
    mCursorImage = image;
    mCursorCopy.reset();
    if (image && image->mWidth > 0 && image->mHeight > 0) {
        // A private, unregistered copy with its caches built now: the cursor
        // thread draws it while the main thread may draw the image itself.
        const uint32_t* bits = image->PixelData();
        // Only an image with its own 32-bit pixels gets a copy. Any other image leaves mCursorCopy
        // empty, and no cursor is drawn.
        if (bits) {
            auto copy = std::make_unique<MemoryImage>(nullptr);
            if (copy->SetBits(bits, image->mWidth, image->mHeight)) {
                copy->GetNativeAlphaData(GetPixelFormat());
                copy->GetRLAlphaData();
                mCursorCopy = std::move(copy);
            }
        }
    }
    return changed;
}

uint32_t DDInterface::BlitWithRetry(Surface* dst, const SurfaceRect& dstRect, Surface* src,
                                    const SurfaceRect& srcRect) {
    uint32_t result = dst->Blt(dstRect, src, srcRect, false);
    if (Succeeded(result) || !mPrimary) return result;
    // Clip once more to the primary's own size and try again.
    const Rect limit(0, 0, mPrimary->Width(), mPrimary->Height());
    // The side that is not a cursor-area surface (judged by width, or by being the primary) is the
    // screen side. Only that side is cut to the primary's size, and the local side is moved by the
    // same offset: a screen rect from x = -4 cut at 0 gives dx = 4, so the local rect starts 4
    // further in.
    const bool srcIsScreen = src->Width() != kCursorAreaSize || src == mPrimary.get();
    const SurfaceRect& screen = srcIsScreen ? srcRect : dstRect;
    const SurfaceRect& local = srcIsScreen ? dstRect : srcRect;
    const Rect screenRect(screen.left, screen.top, screen.Width(), screen.Height());
    const Rect cut = screenRect.Intersection(limit);
    if (IsEmpty(cut)) return result;
    const int dx = cut.x - screenRect.x, dy = cut.y - screenRect.y;
    const SurfaceRect newScreen = ToSurfaceRect(cut);
    const SurfaceRect newLocal{local.left + dx, local.top + dy, local.left + dx + cut.width,
                               local.top + dy + cut.height};
    return srcIsScreen ? dst->Blt(newLocal, src, newScreen, false) : dst->Blt(newScreen, src, newLocal, false);
}

void DDInterface::DrawCursorInto(DDImage* image, int x, int y) {
    if (!image || !mCursorCopy) return;
    Graphics g(image);
    g.DrawImage(mCursorCopy.get(), x, y);
}

// Saves the background into the old area before drawing. A failed save leaves mCursorDrawn false
// and draws nothing.
void DDInterface::DrawCursorOn(Surface* surface) {
    if (!mCursorCopy || !mPrimary || !surface || !mOldArea) {
        mCursorDrawn = false;
        return;
    }
    const CursorArea area = AreaAt(mDrawnCursorX, mDrawnCursorY);
    if (IsEmpty(area.clipped)) {
        mCursorDrawn = false;
        return;
    }
    mCursorDrawn = Succeeded(BlitWithRetry(mOldArea.get(), area.Local(), surface, area.Screen()));
    if (!mCursorDrawn) return;
    // cx, cy centre the cursor image inside the area.
    const int cx = (kCursorAreaSize - mCursorCopy->mWidth) / 2;
    const int cy = (kCursorAreaSize - mCursorCopy->mHeight) / 2;
    // Onto the primary, the back buffer or a 3D frame, the cursor is put together in the new area
    // and copied out. Onto the software draw surface, it is drawn straight into the screen image
    // at screen coordinates.
    if (surface != mDrawSurface.get() || Is3DActive()) {
        mNewArea->Blt(area.Local(), mOldArea.get(), area.Local(), false);
        DrawCursorInto(mNewAreaImage.get(), cx, cy);
        surface->Blt(area.Screen(), mNewArea.get(), area.Local(), false);
    } else {
        DrawCursorInto(mScreenImage.get(), area.full.x + cx, area.full.y + cy);
    }
}

// Needs mCursorCopy set and the old area holding the background at the drawn place;
// MoveSoftwareCursor checks the first.
void DDInterface::MoveDrawnCursor(int x, int y) {
    Surface* primary = mPrimary.get();
    const CursorArea from = AreaAt(mDrawnCursorX, mDrawnCursorY);
    const CursorArea to = AreaAt(x, y);
    const int cx = (kCursorAreaSize - mCursorCopy->mWidth) / 2;
    const int cy = (kCursorAreaSize - mCursorCopy->mHeight) / 2;
    // What lies under the new place: the primary, except where the old
    // cursor stands, which the old area remembers.
    if (!IsEmpty(to.clipped)) BlitWithRetry(mNewArea.get(), to.Local(), primary, to.Screen());
    const Rect overlap = from.clipped.Intersection(to.clipped);
    if (!IsEmpty(overlap)) {
        const SurfaceRect inNew{overlap.x - to.full.x, overlap.y - to.full.y, overlap.x - to.full.x + overlap.width,
                                overlap.y - to.full.y + overlap.height};
        const SurfaceRect inOld{overlap.x - from.full.x, overlap.y - from.full.y,
                                overlap.x - from.full.x + overlap.width, overlap.y - from.full.y + overlap.height};
        mNewArea->Blt(inNew, mOldArea.get(), inOld, false);
    }
    // The old place gets its background back, with the part of the cursor
    // that now overlaps it.
    if (!IsEmpty(from.clipped)) {
        // The cursor is drawn into the old area at the new place's offset, so the part of it that
        // overlaps the old place survives the restore.
        DrawCursorInto(mOldAreaImage.get(), to.full.x - from.full.x + cx, to.full.y - from.full.y + cy);
        BlitWithRetry(primary, from.Screen(), mOldArea.get(), from.Local());
    }
    const SurfaceRect whole{0, 0, kCursorAreaSize, kCursorAreaSize};
    // The new place's background becomes the old area, ready for the next move or removal.
    mOldArea->Blt(whole, mNewArea.get(), whole, false);
    if (!IsEmpty(to.clipped)) {
        DrawCursorInto(mNewAreaImage.get(), cx, cy);
        BlitWithRetry(primary, to.Screen(), mNewArea.get(), to.Local());
    }
    mDrawnCursorX = x;
    mDrawnCursorY = y;
    mCursorDrawn = !IsEmpty(to.clipped);
}

void DDInterface::MoveSoftwareCursor(int x, int y) {
    // Stored before any early return, so a present running now draws the cursor at this place.
    mWantedCursor = PackPosition(x, y);
    if (mPresenting.load()) return;
    platform::ScopedLock guard(*mLock);
    // A frame the device showed itself is not on the primary: the cursor
    // waits for the next present, which draws it.
    if (!mInitialized || !mPrimary || mPresenting.load() || !mFrameInDrawSurface) return;
    if (mCursorDrawn && mCursorCopy) {
        MoveDrawnCursor(x, y);
    } else {
        // A cursor left on the primary by an image since turned off goes first.
        if (mCursorDrawn) RemoveSoftwareCursor(mPrimary.get());
        mDrawnCursorX = x;
        mDrawnCursorY = y;
        DrawCursorOn(mPrimary.get());
    }
    // The change is on the primary only. ShowCursorChanges presents it.
    mPrimaryDirty = true;
}

// A null surface means the primary. mCursorDrawn is cleared even when nothing was restored.
void DDInterface::RemoveSoftwareCursor(Surface* surface) {
    platform::ScopedLock guard(*mLock);
    if (!surface) surface = mPrimary.get();
    if (mCursorDrawn && mPrimary && surface) {
        const CursorArea area = AreaAt(mDrawnCursorX, mDrawnCursorY);
        BlitWithRetry(surface, area.Screen(), mOldArea.get(), area.Local());
        if (surface == mPrimary.get()) mPrimaryDirty = true;
    }
    mCursorDrawn = false;
}

}  // namespace Brisk
