// The surface image: surface handling, the memory-side overrides, the routing
// of fills, lines and plain copies, and the surface primitives for 16- and
// 32-bit surfaces. Channel arithmetic is done in 64 bits: for every value the
// 32-bit products stay in range the results are the same, and none can wrap.
#include "engine/graphics/DDImage.h"
#include "engine/graphics/CopyClip.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <memory>

#include "engine/graphics/DDImageSurfaceOps.h"
#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Matrix3x3.h"
#include "engine/rasterizer/Rasterizer.h"

namespace Brisk {

using platform::Succeeded;
using platform::SurfaceRect;
using namespace surface_ops;

// ---------------------------------------------------------------- construction

namespace {

// Answers null when there is no application registry; the default constructor then builds an image
// with no display, so EnsureSurface always fails and all drawing stays on the memory copy.
DDInterface* AppDisplay() {
    ImageRegistry* app = AppImageRegistry();
    return app ? app->GetDisplay() : nullptr;
}

}  // namespace

DDImage::DDImage() : DDImage(AppDisplay()) {}

// With a display the image joins that display's registry; without one it falls back to the
// application registry.
DDImage::DDImage(DDInterface* display)
    : MemoryImage(display ? display->Registry() : AppImageRegistry()), mDisplay(display) {}

// DiscardSurface unlocks a surface still held by LockSurface before it is dropped.
DDImage::~DDImage() { DiscardSurface(); }

// ---------------------------------------------------------------- surface

void DDImage::DiscardSurface() {
    // One Unlock whatever the count: only the 0 to 1 step of LockSurface really locks, so a count
    // of 3 still means one surface lock.
    if (mSurface && mLockCount > 0) mSurface->Unlock();
    mLockCount = 0;
    // The descriptor is reset so that no stale pixel pointer from the old lock can be used.
    mLockDesc = platform::SurfaceLock();
    mSurface.reset();
}

// An adopted surface changes several methods. UsesMemoryPath answers false. PurgeBits,
// DeleteAllCaches and DeleteFormatCaches do nothing. BitsChanged keeps the surface. The size is
// taken from the surface; a null surface leaves the old size but the image still counts as
// adopted.
void DDImage::AttachSurface(platform::SurfacePtr surface) {
    DiscardSurface();
    mAdopted = true;
    mSurface = std::move(surface);
    if (mSurface) {
        mWidth = mSurface->Width();
        mHeight = mSurface->Height();
    }
}

// Makes the surface on demand; the answer is null when EnsureSurface fails, for instance for an
// image with alpha or without a display.
platform::Surface* DDImage::Surface() {
    EnsureSurface();
    return mSurface.get();
}

// True only while 3D is active and this image's surface is the display's draw surface. Drawing
// then goes to the device, and LockSurface, UnlockSurface and the surface primitives are bypassed.
bool DDImage::Is3DScreen() const {
    return mDisplay && mDisplay->Is3DActive() && mSurface && mSurface == mDisplay->DrawSurface();
}

D3DInterface* DDImage::ScreenD3D() const { return Is3DScreen() ? mDisplay->GetD3D() : nullptr; }

bool DDImage::In3DMode() const { return mDisplay && mDisplay->Is3D(); }

// Converts the 32-bit memory picture into a new surface in the display's format. Images with alpha
// never get a surface, because a surface here holds only opaque pixels and an optional colour key.
bool DDImage::EnsureSurface() {
    if (mSurface) return true;
    CheckAlpha();
    if (mHasAlpha || !mDisplay) return false;
    if (mWidth <= 0 || mHeight <= 0) return false;
    // Set before any failure below, so that ApplyDeferredChanges tries again to make the surface
    // later.
    mUseSurface = true;
    // The 32-bit form is what gets converted.
    const uint32_t* bits = MemoryImage::PixelData();
    if (!bits) return false;

    // The display lock is held while the surface is made and filled.
    platform::ScopedLock guard(mDisplay->Lock());
    platform::SurfacePtr surface;
    if (!Succeeded(mDisplay->MakeImageSurface(mWidth, mHeight, mVideoMemory, surface))) return false;
    platform::SurfaceLock lock;
    if (!Succeeded(surface->Lock(lock))) return false;

    const DDInterface& d = *mDisplay;
    const uint32_t rm = lock.format.red, gm = lock.format.green, bm = lock.format.blue;
    // Keeps the top bits of each 8-bit channel and moves them into place. For example, red 0x80
    // with 5 red bits at shift 11 gives (0x80 >> 3) << 11 = 0x8000. The masks drop the alpha and
    // the neighbouring channels that the shifts carry along.
    auto convert = [&](uint32_t word) -> uint32_t {
        return (((word >> (24 - d.mRedBits)) << d.mRedShift) & rm) |
               (((word >> (16 - d.mGreenBits)) << d.mGreenShift) & gm) |
               (((word >> (8 - d.mBlueBits)) << d.mBlueShift) & bm);
    };
    const size_t count = size_t(mWidth) * size_t(mHeight);
    // A 32-bit surface takes whole words; any other depth is written as 16-bit words.
    const bool wide = lock.format.bits == 32;

    bool useKey = false;
    uint32_t key = 0;
    // Any pixel whose alpha is below 255 is drawn as the colour key. The first key tried is the
    // converted colour of the first such pixel.
    if (mHasTrans) {
        size_t first = count;
        for (size_t i = 0; i < count; ++i)
            if ((bits[i] >> 24) < 255) {
                first = i;
                break;
            }
        if (first < count) {
            useKey = true;
            key = convert(bits[first]);
            // A clash means an opaque pixel converts to the key and would vanish from keyed
            // copies.
            bool clash = false;
            for (size_t i = 0; i < count && !clash; ++i)
                clash = (bits[i] >> 24) == 255 && convert(bits[i]) == key;
            if (clash) {
                // Pick a value that no visible pixel uses.
                const size_t values = wide ? (size_t(1) << 24) : (size_t(1) << 16);
                std::vector<bool> used(values, false);
                for (size_t i = 0; i < count; ++i)
                    if ((bits[i] >> 24) != 0) used[convert(bits[i]) & (values - 1)] = true;
                size_t free = values;
                for (size_t v = 0; v < values; ++v)
                    if (!used[v]) {
                        free = v;
                        break;
                    }
                if (free == values) {
                    // Every value is taken: no key can mark the transparent
                    // pixels, so the image stays in memory.
                    surface->Unlock();
                    return false;
                }
                key = uint32_t(free);
            }
        }
    }
    // Rows are addressed by the surface pitch, which can exceed width times pixel size.
    for (int y = 0; y < mHeight; ++y) {
        const uint32_t* s = bits + size_t(y) * size_t(mWidth);
        uint8_t* row = lock.pixels + size_t(y) * size_t(lock.pitch);
        for (int x = 0; x < mWidth; ++x) {
            // The test is the same as the one that chose the key: alpha below 255.
            const uint32_t v = (useKey && (s[x] >> 24) < 255) ? key : convert(s[x]);
            if (wide)
                reinterpret_cast<uint32_t*>(row)[x] = v;
            else
                reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v);
        }
    }
    // The key is set only when some pixel needed it, so opaque images are copied without keying.
    if (useKey) surface->SetColorKey(key);
    surface->Unlock();
    mSurface = std::move(surface);
    return true;
}

// The picture is first read back into 32-bit memory, unless a memory form (32-bit bits, colour
// table or D3D data) still holds it, so dropping the surface loses nothing.
void DDImage::ReleaseSurface() {
    if (!mSurface) return;
    if (!mBits && !mColorTable && !mD3DData) PixelData();
    DiscardSurface();
}

// Counted lock: only the first call makes the surface if needed, locks it and fills mLockDesc;
// nested calls only count. On the 3D screen the device holds the frame, so this answers false.
bool DDImage::LockSurface() {
    if (Is3DScreen()) return false;
    if (mLockCount == 0) {
        mLockDesc = platform::SurfaceLock();
        if (!mSurface && !EnsureSurface()) return false;
        if (!Succeeded(mSurface->Lock(mLockDesc))) return false;
    }
    ++mLockCount;
    return true;
}

// The surface is unlocked only when the count returns to zero, matching the single lock taken in
// LockSurface.
bool DDImage::UnlockSurface() {
    if (Is3DScreen()) return false;
    if (mLockCount <= 0) {
        // Unbalanced: ignored, so that the next lock still locks.
        return false;
    }
    if (--mLockCount == 0 && mSurface) mSurface->Unlock();
    return true;
}

// Reads the pixels into memory, then drops the surface; the next EnsureSurface makes it again in
// the new kind of memory. Asking for the current setting does nothing.
void DDImage::SetVideoMemory(bool on) {
    if (on == mVideoMemory) return;
    mVideoMemory = on;
    PixelData();
    ReleaseSurface();
}

void DDImage::PrepareSurface() { EnsureSurface(); }

void DDImage::DropMemoryCopies() { FreePixelForms(); }

// Answers whether drawing must go to the memory copy. Adopted images never do. Transparency, alpha
// and 3D mode always do.
bool DDImage::UsesMemoryPath() {
    if (mAdopted) return false;
    if (mHasAlpha || mHasTrans || In3DMode()) return true;
    // No surface can be made (no display yet, or it failed): the drawing
    // still happens, on the memory copy.
    return !mSurface && !EnsureSurface();
}

// The display copy needs the destination unlocked. So a lock held by LockSurface is released
// around Blt, then taken again into the same descriptor. A source with transparency is copied
// keyed.
bool DDImage::SurfaceCopy(DDImage* src, const SurfaceRect& srcRect, const SurfaceRect& dstRect) {
    if (!mSurface || !src || !src->mSurface) return false;
    const bool held = mLockCount > 0;
    if (held) mSurface->Unlock();
    const uint32_t result = mSurface->Blt(dstRect, src->mSurface.get(), srcRect, src->HasTrans());
    if (held) mSurface->Lock(mLockDesc);
    return Succeeded(result);
}

// ---------------------------------------------------------------- system text

bool DDImage::BeginSystemText(const Rect& area, uint32_t rgb, SystemTextTarget& target) {
    // Gives the caller a pixel target for text, clipped to the image; an empty clip answers false.
    // The surface is locked on its own into mTextLock. Any lock held by LockSurface is released
    // first and taken back in EndSystemText.
    if (!mDisplay) return false;
    if (Is3DScreen()) return BeginDeviceText(area, rgb, target);
    if (!mSurface && !EnsureSurface()) return false;
    const Rect r = area.Intersection(Rect(0, 0, mWidth, mHeight));
    if (r.width <= 0 || r.height <= 0) return false;
    mTextHeldLock = mLockCount > 0;
    if (mTextHeldLock) mSurface->Unlock();
    if (!Succeeded(mSurface->Lock(mTextLock))) {
        if (mTextHeldLock) mSurface->Lock(mLockDesc);
        return false;
    }
    mTextArea = r;
    target.originX = r.x;
    target.originY = r.y;
    target.pixels.width = r.width;
    target.pixels.height = r.height;
    // 32 bits: the caller writes straight into the surface, starting at the clipped area's corner,
    // with the surface's pitch.
    if (mTextLock.format.bits == 32) {
        target.pixels.pixels =
            reinterpret_cast<uint32_t*>(mTextLock.pixels + size_t(r.y) * size_t(mTextLock.pitch)) + r.x;
        target.pixels.pitch = mTextLock.pitch;
        return true;
    }
    // 16 bits: each channel widened to 8 bits, and narrowed back at the end.
    const PixelFormat layout = PixelFormat::FromMasks(mTextLock.format.red, mTextLock.format.green,
                                                      mTextLock.format.blue);
    // The buffer holds the area as 0x00RRGGBB words, one row of r.width words each.
    mTextBuffer.resize(size_t(r.width) * size_t(r.height));
    for (int y = 0; y < r.height; ++y) {
        const uint16_t* row =
            reinterpret_cast<const uint16_t*>(mTextLock.pixels + size_t(r.y + y) * size_t(mTextLock.pitch)) + r.x;
        for (int x = 0; x < r.width; ++x) {
            const uint32_t p = row[x];
            // For example, a 5-bit channel of 0x1F widens to 0xF8. The low bits stay zero, so
            // narrowing gives back the same value.
            auto widen = [&](const PixelFormat::Channel& c) { return (((p & c.mask) >> c.shift) << (8 - c.bits)) & 0xFF; };
            mTextBuffer[size_t(y) * size_t(r.width) + size_t(x)] =
                widen(layout.red) << 16 | widen(layout.green) << 8 | widen(layout.blue);
        }
    }
    // The copy tells EndSystemText which pixels the text changed; only those are narrowed back
    // into the surface.
    mTextOriginal = mTextBuffer;
    target.pixels.pixels = mTextBuffer.data();
    target.pixels.pitch = r.width * 4;
    return true;
}

// On the 3D screen, text is drawn into a memory picture that EndSystemText draws as a texture. The
// picture only grows, to the largest area asked for, so its pitch is its own width and not the
// area's.
bool DDImage::BeginDeviceText(const Rect& area, uint32_t rgb, SystemTextTarget& target) {
    const Rect r = area.Intersection(Rect(0, 0, mWidth, mHeight));
    if (r.width <= 0 || r.height <= 0) return false;
    // No registry: the picture is this image's own, never one of the
    // application's images; the device forgets its texture when it goes.
    if (!mTextPicture) mTextPicture = std::make_unique<MemoryImage>(nullptr);
    MemoryImage& picture = *mTextPicture;
    if (picture.mWidth < r.width || picture.mHeight < r.height) {
        if (!picture.Create(std::max(picture.mWidth, r.width), std::max(picture.mHeight, r.height))) return false;
    }
    uint32_t* bits = picture.PixelData();
    if (!bits) return false;
    // Transparent pixels of the text's own colour: the glyphs' coverage
    // becomes the alpha, and the device blends the colour by it as the
    // surface's text blends it over the pixels.
    const uint32_t clear = rgb & 0x00FFFFFFu;
    // Only the clipped area's part of each row is cleared; the rest of a larger picture is never
    // drawn.
    for (int y = 0; y < r.height; ++y) {
        uint32_t* row = bits + size_t(y) * size_t(picture.mWidth);
        std::fill(row, row + r.width, clear);
    }
    mTextArea = r;
    mTextOnDevice = true;
    target.originX = r.x;
    target.originY = r.y;
    target.pixels.pixels = bits;
    target.pixels.pitch = picture.mWidth * 4;
    target.pixels.width = r.width;
    target.pixels.height = r.height;
    return true;
}

// Device path: BitsChanged makes the device upload the picture again. The area is then drawn in
// opaque white at its origin in normal mode. If the image is no longer the 3D screen, nothing is
// drawn.
void DDImage::EndSystemText() {
    if (mTextOnDevice) {
        mTextOnDevice = false;
        mTextPicture->BitsChanged();
        if (D3DInterface* d3d = ScreenD3D())
            d3d->DrawTexturedAt(mTextPicture.get(), float(mTextArea.x), float(mTextArea.y),
                                Rect(0, 0, mTextArea.width, mTextArea.height), Color(255, 255, 255, 255),
                                DRAWMODE_NORMAL, false);
        return;
    }
    // No surface means BeginSystemText could not have locked one, so there is nothing to finish.
    if (!mSurface) return;
    const Rect& r = mTextArea;
    // The size check ensures the buffer is the one made for this area by BeginSystemText.
    if (mTextLock.format.bits == 16 && mTextBuffer.size() == size_t(r.width) * size_t(r.height)) {
        const PixelFormat layout = PixelFormat::FromMasks(mTextLock.format.red, mTextLock.format.green,
                                                          mTextLock.format.blue);
        for (int y = 0; y < r.height; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(mTextLock.pixels + size_t(r.y + y) * size_t(mTextLock.pitch)) + r.x;
            for (int x = 0; x < r.width; ++x) {
                const size_t i = size_t(y) * size_t(r.width) + size_t(x);
                if (mTextBuffer[i] == mTextOriginal[i]) continue;
                const uint32_t w = mTextBuffer[i];
                auto narrow = [&](uint32_t c, const PixelFormat::Channel& ch) {
                    return ((c >> (8 - ch.bits)) << ch.shift) & ch.mask;
                };
                row[x] = uint16_t(narrow((w >> 16) & 0xFF, layout.red) | narrow((w >> 8) & 0xFF, layout.green) |
                                  narrow(w & 0xFF, layout.blue));
            }
        }
    }
    if (mTextLock.format.bits == 32 && mSurface->HasColorKey()) {
        // Text sets the unused top byte; keyed copies compare whole words.
        for (int y = 0; y < r.height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(mTextLock.pixels + size_t(r.y + y) * size_t(mTextLock.pitch)) + r.x;
            for (int x = 0; x < r.width; ++x) row[x] &= 0x00FFFFFF;
        }
    }
    // The buffers are emptied and the text lock released. Then the outer LockSurface lock, if
    // there was one, is restored into mLockDesc.
    mTextBuffer.clear();
    mTextOriginal.clear();
    mSurface->Unlock();
    if (mTextHeldLock) mSurface->Lock(mLockDesc);
    mTextHeldLock = false;
    // The surface now differs from any memory form, so those forms are freed.
    DropMemoryCopies();
    // Textures made from the picture are out of date: the next 3D draw of
    // this image uploads it again.
    ++mBitsChangedCount;
}

// ---------------------------------------------------------------- memory side

void DDImage::PurgeBits() {
    // In 3D mode the surface is read back and dropped, and the base class purges the memory side.
    // Otherwise a surface, when one can be made, holds the picture, and the 32-bit, index and
    // table forms are freed.
    if (mAdopted) return;
    mPurgeBits = true;
    CheckAlpha();
    if (In3DMode()) {
        if (mSurface) {
            PixelData();
            DiscardSurface();
        }
        MemoryImage::PurgeBits();
        return;
    }
    if (mUseSurface && EnsureSurface()) {
        mBits.reset();
        mColorIndices.reset();
        mColorTable.reset();
        return;
    }
    MemoryImage::PurgeBits();
}

// Order matters: ReleaseSurface comes last and reads the surface back. It does so only when no
// memory form is left to hold the picture.
void DDImage::DeleteAllCaches() {
    if (mAdopted) return;
    DeleteSoftwareCaches();
    DeleteTextureData();
    ReleaseSurface();
}

// Runs the deferred requests in a fixed order: palettizing, then purging, then making the surface.
void DDImage::ApplyDeferredChanges() {
    if (mWantPal) Palettize();
    if (mPurgeBits) PurgeBits();
    if (mUseSurface) EnsureSurface();
}

void DDImage::BitsChanged() {
    // The memory pixels are now the picture, so any surface made from older pixels is dropped
    // unless it is adopted.
    MemoryImage::BitsChanged();
    // The memory pixels are the picture now. An adopted surface belongs to
    // the display and is never dropped.
    if (mSurface && !mAdopted) DiscardSurface();
}

void DDImage::CheckAlpha() {
    // While a surface exists, the flags found before it was made are kept; the memory pixels may
    // be gone by then.
    if (mSurface) return;
    MemoryImage::CheckAlpha();
}

void DDImage::DeleteFormatCaches() {
    if (mAdopted) return;
    // A 32-bit or index form is made first, so the picture survives dropping the native data and
    // the surface.
    if (!mBits && !mColorIndices) PixelData();
    DropNativeData();
    mRLAdditiveData.reset();
    ReleaseSurface();
}

bool DDImage::Create(int width, int height) {
    // On a refused size the error text is kept and the image is unchanged.
    if (!CheckSize(width, height, true, &mErrorText)) return false;
    mErrorText.clear();
    // All memory forms go: they belonged to the old size.
    FreePixelForms();
    mWidth = width;
    mHeight = height;
    BitsChanged();
    // An adopted surface stays only while it still matches the new size.
    if (mSurface && mAdopted && (mSurface->Width() != width || mSurface->Height() != height)) DiscardSurface();
    return true;
}

// Builds the 32-bit memory form from the surface when there is no memory copy, under a counted
// lock, so this also works while the caller holds one. One extra word past the pixels holds
// kSentinel.
uint32_t* DDImage::PixelData() {
    if (mBits) return mBits.get();
    if (!mSurface) return MemoryImage::PixelData();
    if (!LockSurface()) return nullptr;
    const size_t count = size_t(mWidth) * size_t(mHeight);
    mBits.reset(new uint32_t[count + 1]);
    mBits[count] = kSentinel;
    const platform::SurfaceLock& lock = mLockDesc;
    const DDInterface* d = mDisplay;
    const PixelFormat layout = PixelFormat::FromMasks(lock.format.red, lock.format.green, lock.format.blue);
    // The display's channel fields are used when there is a display; otherwise the layout comes
    // from the lock's masks.
    const int rs = d ? d->mRedShift : layout.red.shift, gs = d ? d->mGreenShift : layout.green.shift,
              bs = d ? d->mBlueShift : layout.blue.shift;
    const int rb = d ? d->mRedBits : layout.red.bits, gb = d ? d->mGreenBits : layout.green.bits,
              bb = d ? d->mBlueBits : layout.blue.bits;
    // Scales a channel to 8 bits: 5 bits shift left by 3 (0x1F gives 0xF8), 10 bits shift right by
    // 2.
    auto channel = [](uint32_t p, uint32_t mask, int shift, int bits) -> uint32_t {
        const uint32_t v = (p & mask) >> shift;
        return (bits <= 8 ? v << (8 - bits) : v >> (bits - 8)) & 0xFF;
    };
    // Pixels of the colour key are the transparent ones.
    const bool keyed = mSurface->HasColorKey();
    const uint32_t key = mSurface->ColorKey();
    const bool wide = lock.format.bits == 32;
    for (int y = 0; y < mHeight; ++y) {
        const uint8_t* row = lock.pixels + size_t(y) * size_t(lock.pitch);
        uint32_t* out = mBits.get() + size_t(y) * size_t(mWidth);
        for (int x = 0; x < mWidth; ++x) {
            const uint32_t p = wide ? reinterpret_cast<const uint32_t*>(row)[x]
                                    : reinterpret_cast<const uint16_t*>(row)[x];
            // Key pixels become 0, fully transparent; every other pixel gets alpha 0xFF.
            if (keyed && p == key) {
                out[x] = 0;
                continue;
            }
            out[x] = 0xFF000000u | channel(p, lock.format.red, rs, rb) << 16 |
                     channel(p, lock.format.green, gs, gb) << 8 | channel(p, lock.format.blue, bs, bb);
        }
    }
    UnlockSurface();
    return mBits.get();
}

bool DDImage::Palettize() {
    const bool done = MemoryImage::Palettize();
    // After palettizing, the colour table holds the picture, so ReleaseSurface drops the surface
    // without reading it back.
    if (done && mSurface) ReleaseSurface();
    return done;
}

// ---------------------------------------------------------------- routing

bool DDImage::FillPolygon(const int* points, int numPoints, const Rect& clip, const Color& color, int drawMode,
                          int tx, int ty, bool) {
    // Only the 3D device fills polygons; without it the caller draws spans.
    D3DInterface* d3d = ScreenD3D();
    // False tells the caller to fall back to spans.
    if (!d3d) return false;
    d3d->FillPoly(points, numPoints, &clip, color, drawMode, tx, ty);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
    // Routing order: the device on the 3D screen, then the memory copy, then the surface. On the
    // surface only normal and additive modes draw; any other mode leaves the image unchanged.
    if (D3DInterface* d3d = ScreenD3D()) return d3d->FillRect(rect, color, drawMode);
    CheckAlpha();
    if (UsesMemoryPath()) {
        if (PixelData()) MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    bool drawn = false;
    if (drawMode == DRAWMODE_NORMAL)
        drawn = FillRectNormal(rect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        drawn = FillRectAdditive(rect, color);
    if (drawn) DropMemoryCopies();
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
    if (D3DInterface* d3d = ScreenD3D()) return d3d->DrawLine(x1, y1, x2, y2, color, drawMode);
    if (UsesMemoryPath()) {
        if (PixelData()) MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // Truncation is done by TruncToInt.
    auto trunc = [](double v) { return TruncToInt(v); };
    if (y1 == y2) {
        // b - a + 1 makes both ends inclusive: a = 2 and b = 5 give a rect 4 wide. Horizontal and
        // vertical lines become one-pixel fills and go through FillRect's routing.
        const int a = trunc(std::min(x1, x2)), b = trunc(std::max(x1, x2));
        FillRect(Rect(a, trunc(y1), b - a + 1, 1), color, drawMode);
        return;
    }
    if (x1 == x2) {
        const int a = trunc(std::min(y1, y2)), b = trunc(std::max(y1, y2));
        FillRect(Rect(trunc(x1), a, 1, b - a + 1), color, drawMode);
        return;
    }
    CheckAlpha();
    bool drawn = false;
    if (drawMode == DRAWMODE_NORMAL)
        drawn = DrawLineNormal(x1, y1, x2, y2, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        drawn = DrawLineAdditive(x1, y1, x2, y2, color);
    if (drawn) DropMemoryCopies();
}

// On the 3D screen, a source that is not a MemoryImage is not drawn.
void DDImage::Blit(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    if (D3DInterface* d3d = ScreenD3D()) {
        // The device's target holds the frame, so even plain surface copies
        // go through it.
        if (MemoryImage* source = dynamic_cast<MemoryImage*>(src))
            d3d->DrawTexturedAt(source, float(x), float(y), srcRect, color, drawMode, false);
        return;
    }
    CheckAlpha();
    // Unlike UsesMemoryPath, a cursor-area image keeps its surface in 3D mode, and failing to make
    // the surface also falls back to memory.
    bool memory = !mAdopted && (mHasAlpha || mHasTrans || (In3DMode() && !mDisplay->IsCursorAreaImage(this)));
    if (!memory && !mAdopted && !mSurface && !EnsureSurface()) memory = true;
    if (memory) {
        if (PixelData()) MemoryImage::Blit(src, x, y, srcRect, color, drawMode);
        return;
    }
    bool drawn = false;
    if (drawMode == DRAWMODE_NORMAL)
        drawn = BlitNormal(src, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        drawn = BlitAdditive(src, x, y, srcRect, color);
    if (drawn) DropMemoryCopies();
}

// The matrix flips the source horizontally across its width and places it at (x, y); the device
// then draws it as a transformed texture.
void DDImage::BlitMirrored(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    if (D3DInterface* d3d = ScreenD3D()) {
        if (MemoryImage* source = dynamic_cast<MemoryImage*>(src)) {
            Matrix3x3 m;
            m.Translate(-float(srcRect.width), 0.0f);
            m.Scale(-1.0f, 1.0f);
            m.Translate(float(x), float(y));
            d3d->DrawTexturedMatrix(source, srcRect, color, drawMode, nullptr, m, false, 0.0f, 0.0f, false);
        }
        return;
    }
    CheckAlpha();
    // Like the other copies, a destination with transparency or alpha (or in
    // 3D mode) is drawn on its memory copy: its surface could not show it.
    if (UsesMemoryPath()) {
        if (PixelData()) MemoryImage::BlitMirrored(src, x, y, srcRect, color, drawMode);
        return;
    }
    bool drawn = false;
    if (drawMode == DRAWMODE_NORMAL)
        drawn = BlitMirroredNormal(src, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        drawn = BlitMirroredAdditive(src, x, y, srcRect, color);
    if (drawn) DropMemoryCopies();
}

// On the surface path the source is drawn straight into the locked pixels. A format with no
// PixelFormatCode draws nothing and keeps the memory copies.
void DDImage::BlitMatrix(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                         const Color& color, int drawMode, const Rect& srcRect, bool smooth) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    if (D3DInterface* d3d = ScreenD3D())
        return d3d->DrawTexturedMatrix(source, srcRect, color, drawMode, &clip, matrix, smooth, x, y, false);
    if (UsesMemoryPath()) {
        if (PixelData()) MemoryImage::BlitMatrix(src, x, y, matrix, clip, color, drawMode, srcRect, smooth);
        return;
    }
    if (!LockSurface()) return;
    const PixelFormatCode code = SurfaceFormatCode(mLockDesc.format);
    if (code != PixelFormatCodeNone)
        BlitMatrixInto(source, x, y, matrix, clip, color, drawMode, srcRect, smooth, mLockDesc.pixels,
                       mLockDesc.pitch, mWidth, mHeight, code);
    UnlockSurface();
    if (code != PixelFormatCodeNone) DropMemoryCopies();
}

// Routing matches BlitMatrix: the device, then the memory copy, then the locked surface pixels
// when their format has a code.
void DDImage::BlitTriangles(Image* src, const TriVertex* vertices, int numTriangles, const Rect& clip,
                            const Color& color, int drawMode, float x, float y, bool smooth) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    if (D3DInterface* d3d = ScreenD3D())
        return d3d->DrawTexturedTriangles(vertices, numTriangles, color, drawMode, source, x, y, smooth, &clip);
    if (UsesMemoryPath()) {
        if (PixelData())
            MemoryImage::BlitTriangles(src, vertices, numTriangles, clip, color, drawMode, x, y, smooth);
        return;
    }
    if (!LockSurface()) return;
    const PixelFormatCode code = SurfaceFormatCode(mLockDesc.format);
    if (code != PixelFormatCodeNone)
        BlitTrianglesInto(source, vertices, numTriangles, clip, color, drawMode, x, y, smooth, mLockDesc.pixels,
                          mLockDesc.pitch, mWidth, mHeight, code);
    UnlockSurface();
    if (code != PixelFormatCodeNone) DropMemoryCopies();
}

// ---------------------------------------------------------------- surface primitives

namespace {

// Runs `body` with the surface locked and the channel layout ready; false
// when nothing could be drawn.
template <typename Body>
bool WithSurface(DDImage& image, Body body) {
    // Only 16- and 32-bit surfaces are drawn on; any other depth answers false, so callers keep
    // their memory copies. The body is compiled once for each pixel width.
    if (!image.LockSurface()) return false;
    const platform::SurfaceLock& lock = image.LockDescription();
    bool drawn = false;
    if (lock.format.bits == 16 || lock.format.bits == 32) {
        const Layout layout = MakeLayout(*image.Display(), lock.format);
        if (lock.format.bits == 16)
            drawn = body(Pixels<uint16_t>{lock.pixels, lock.pitch}, layout);
        else
            drawn = body(Pixels<uint32_t>{lock.pixels, lock.pitch}, layout);
    }
    image.UnlockSurface();
    return drawn;
}

// Used by the fills; lines are clipped by WalkLine against the same width and height.
Rect ClipToImage(const Rect& r, const Image& image) { return r.Intersection(Rect(0, 0, image.mWidth, image.mHeight)); }


}  // namespace

// Answers true even when the clip is empty, because the surface was locked and the format is
// known.
bool DDImage::FillRectNormal(const Rect& rect, const Color& color) {
    const Rect r = ClipToImage(rect, *this);
    return WithSurface(*this, [&](auto px, const Layout& L) {
        if (r.width > 0 && r.height > 0) FillNormal(px, L, r, color);
        return true;
    });
}

bool DDImage::FillRectAdditive(const Rect& rect, const Color& color) {
    const Rect r = ClipToImage(rect, *this);
    return WithSurface(*this, [&](auto px, const Layout& L) {
        if (r.width > 0 && r.height > 0) FillAdditive(px, L, r, color);
        return true;
    });
}

// WalkLine visits only pixels inside the image, so LinePixelNormal needs no bounds check.
bool DDImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color) {
    return WithSurface(*this, [&](auto px, const Layout& L) {
        const LinePen pen = MakeLinePen(L, color);
        WalkLine(x1, y1, x2, y2, mWidth, mHeight, [&](int x, int y) { LinePixelNormal(px, L, x, y, pen); });
        return true;
    });
}

bool DDImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color) {
    return WithSurface(*this, [&](auto px, const Layout& L) {
        const AddPen pen = MakeAddPen(L, color);
        WalkLine(x1, y1, x2, y2, mWidth, mHeight, [&](int x, int y) { PixelAdditive(px, L, x, y, pen); });
        return true;
    });
}

// ClipCopy narrows sr and may move x and y; a copy that falls fully outside draws nothing. The
// three paths below are tried in order.
bool DDImage::BlitNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return false;
    Rect sr = srcRect;
    if (!ClipCopy(*this, *source, x, y, sr, false)) return false;
    DDImage* surfaceSource = dynamic_cast<DDImage*>(source);
    // A white, fully opaque colour leaves the source colours unchanged, which the direct and copy
    // paths need.
    const bool white = IsOpaqueWhite(color);
    // 1. Direct blend of a volatile picture: no caches are built for it.
    if (white && source->IsVolatile() && !(surfaceSource && surfaceSource->HasSurface())) {
        return WithSurface(*this, [&](auto px, const Layout& L) {
            DirectBlend(px, L, *source, x, y, sr);
            return true;
        });
    }
    source->CheckAlpha();
    if (white && !source->HasAlpha()) {
        // 2. Copy: between surfaces by the display, else from the source's
        // display-format pixels.
        // (A source surface made for another display mode cannot be copied
        // by the display: its pixels go the software way.)
        if (surfaceSource && surfaceSource->HasSurface() && !(!mVideoMemory && surfaceSource->InVideoMemory()) &&
            (!mSurface || surfaceSource->CurrentSurface()->Format() == mSurface->Format())) {
            // LockSurface makes the destination surface if it is missing; SurfaceCopy then unlocks
            // it around the display copy and locks it again.
            if (!LockSurface()) return false;
            const bool ok = SurfaceCopy(surfaceSource, SurfaceRect{sr.x, sr.y, sr.x + sr.width, sr.y + sr.height},
                                        SurfaceRect{x, y, x + sr.width, y + sr.height});
            UnlockSurface();
            return ok;
        }
        // The native data is built for the display's format, or DisplayFormat when there is no
        // display.
        const PixelFormat format = mDisplay ? mDisplay->GetPixelFormat() : DisplayFormat();
        const uint32_t* native = source->GetNativeAlphaData(format);
        return WithSurface(*this, [&](auto px, const Layout& L) {
            NativeCopy(px, *source, native, x, y, sr, uint32_t(L.rgb), format);
            return true;
        });
    }
    // 3. Run-length blend.
    const PixelFormat format = mDisplay ? mDisplay->GetPixelFormat() : DisplayFormat();
    const uint32_t* native = source->GetNativeAlphaData(format);
    const uint8_t* runs = source->GetRLAlphaData();
    return WithSurface(*this, [&](auto px, const Layout& L) {
        RunBlend(px, L, *source, native, runs, x, y, sr, color, false);
        return true;
    });
}

// Additive copies always blend run by run from the additive run data; there is no display copy for
// them.
bool DDImage::BlitAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return false;
    Rect sr = srcRect;
    if (!ClipCopy(*this, *source, x, y, sr, false)) return false;
    const PixelFormat format = mDisplay ? mDisplay->GetPixelFormat() : DisplayFormat();
    const uint8_t* runs = source->GetRLAdditiveData(format);
    const uint32_t* native = source->GetNativeAlphaData(format);
    return WithSurface(*this, [&](auto px, const Layout& L) {
        RunAdditive(px, L, *source, native, runs, x, y, sr, color, false);
        return true;
    });
}

bool DDImage::BlitMirroredNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return false;
    Rect sr = srcRect;
    // True asks ClipCopy to clip for a mirrored copy, so the source columns kept match the flipped
    // placement.
    if (!ClipCopy(*this, *source, x, y, sr, true)) return false;
    const PixelFormat format = mDisplay ? mDisplay->GetPixelFormat() : DisplayFormat();
    const uint32_t* native = source->GetNativeAlphaData(format);
    const uint8_t* runs = source->GetRLAlphaData();
    return WithSurface(*this, [&](auto px, const Layout& L) {
        RunBlend(px, L, *source, native, runs, x, y, sr, color, true);
        return true;
    });
}

bool DDImage::BlitMirroredAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return false;
    Rect sr = srcRect;
    // Same mirrored clip as BlitMirroredNormal, drawn with the additive run data.
    if (!ClipCopy(*this, *source, x, y, sr, true)) return false;
    const PixelFormat format = mDisplay ? mDisplay->GetPixelFormat() : DisplayFormat();
    const uint8_t* runs = source->GetRLAdditiveData(format);
    const uint32_t* native = source->GetNativeAlphaData(format);
    return WithSurface(*this, [&](auto px, const Layout& L) {
        RunAdditive(px, L, *source, native, runs, x, y, sr, color, true);
        return true;
    });
}

}  // namespace Brisk
