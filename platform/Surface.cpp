/*
 * Implements in-memory pixel surfaces. Each surface owns one zero-filled byte buffer of pitch
 * times height plus four spare bytes, and that buffer never moves, so a lock only hands out its
 * pointer and sets an atomic flag. Blt and SwapPixels refuse to run while either surface is
 * locked, so code writing through a lock and the copy routines never touch the buffer at the same
 * time. PixelAt and SetPixelAt read and write one pixel by its byte width without checks.
 */
#include "platform/Surface.h"

#include <algorithm>
#include <cstring>

namespace platform {

using namespace DisplayCodes;

// 16 bits gives R5G6B5 and 24 gives R8G8B8; any other count, 32 included, falls back to X8R8G8B8,
// so an unknown depth still yields a 4-byte format.
SurfaceFormat SurfaceFormat::ForBits(int bits) {
    switch (bits) {
        case 16: return R5G6B5();
        case 24: return R8G8B8();
        default: return X8R8G8B8();
    }
}

// ---------------------------------------------------------------- Surface

Surface::Surface(int width, int height, const SurfaceFormat& format, SurfaceMemory memory)
    : mWidth(width > 0 ? width : 0),
      mHeight(height > 0 ? height : 0),
      mFormat(format),
      mMemory(memory),
      mPitch(mWidth * format.BytesPerPixel()),
      mPixels(size_t(mPitch) * size_t(mHeight) + 4, 0) {}

// The compare-and-swap lets only one of two concurrent callers win; the other gets kSurfaceBusy
// and its `out` is left untouched.
uint32_t Surface::Lock(SurfaceLock& out) {
    bool expected = false;
    if (!mLocked.compare_exchange_strong(expected, true)) return kSurfaceBusy;
    out.pixels = mPixels.data();
    out.pitch = mPitch;
    out.format = mFormat;
    return kOk;
}

uint32_t Surface::Unlock() {
    bool expected = true;
    return mLocked.compare_exchange_strong(expected, false) ? kOk : kNotLocked;
}

uint32_t Surface::SetColorKey(uint32_t key) {
    mKey = key;
    mHasKey = true;
    return kOk;
}

uint32_t Surface::PixelAt(int x, int y) const {
    // There is no bounds check, so x and y must lie inside the surface. Bytes are taken in memory
    // order, and the 3-byte case puts the first byte lowest.
    const uint8_t* p = mPixels.data() + size_t(y) * size_t(mPitch) + size_t(x) * size_t(mFormat.BytesPerPixel());
    switch (mFormat.BytesPerPixel()) {
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        case 4: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: return p[0];
    }
}

void Surface::SetPixelAt(int x, int y, uint32_t value) {
    uint8_t* p = mPixels.data() + size_t(y) * size_t(mPitch) + size_t(x) * size_t(mFormat.BytesPerPixel());
    switch (mFormat.BytesPerPixel()) {
        case 2: {
            const uint16_t v = uint16_t(value);
            std::memcpy(p, &v, 2);
            break;
        }
        case 3:
            p[0] = uint8_t(value);
            p[1] = uint8_t(value >> 8);
            p[2] = uint8_t(value >> 16);
            break;
        case 4: std::memcpy(p, &value, 4); break;
        default: p[0] = uint8_t(value); break;
    }
}

namespace {

bool Inside(const SurfaceRect& r, const Surface& s) {
    return r.left >= 0 && r.top >= 0 && r.right <= s.Width() && r.bottom <= s.Height() && r.right > r.left &&
           r.bottom > r.top;
}

}  // namespace

uint32_t Surface::Blt(const SurfaceRect& dstRect, Surface* src, const SurfaceRect& srcRect, bool keySrc) {
    // Checks run in this order, so a null source with a bad rectangle reports kInvalidParams, not
    // kInvalidRect.
    if (!src || !(src->mFormat == mFormat)) return kInvalidParams;
    if (!Inside(dstRect, *this) || !Inside(srcRect, *src)) return kInvalidRect;
    if (IsLocked() || src->IsLocked()) return kSurfaceBusy;
    const int bpp = mFormat.BytesPerPixel();
    const int dw = dstRect.Width(), dh = dstRect.Height();
    const int sw = srcRect.Width(), sh = srcRect.Height();
    const bool useKey = keySrc && src->mHasKey;
    const uint32_t key = src->mKey;
    const bool sameSize = dw == sw && dh == sh;

    // Rows are moved so that each source row is read before it is overwritten. With the
    // destination above the source (dst.top 0, src.top 2) rows go top down, and row 2 is read as a
    // source before it becomes a destination; otherwise they go bottom up. memmove covers the
    // overlap within a row.
    if (src == this && !useKey && sameSize) {
        // Overlapping copy within one surface: move rows in a safe order.
        const size_t bytes = size_t(dw) * size_t(bpp);
        const bool up = dstRect.top <= srcRect.top;
        for (int i = 0; i < dh; ++i) {
            const int r = up ? i : dh - 1 - i;
            std::memmove(mPixels.data() + size_t(dstRect.top + r) * size_t(mPitch) + size_t(dstRect.left) * bpp,
                         mPixels.data() + size_t(srcRect.top + r) * size_t(mPitch) + size_t(srcRect.left) * bpp,
                         bytes);
        }
        return kOk;
    }
    std::vector<uint8_t> copy;
    const uint8_t* sp = src->mPixels.data();
    // A stretched or keyed self-blit would read pixels it has already written, so it reads from a
    // snapshot of the whole buffer instead.
    if (src == this) {
        copy = mPixels;
        sp = copy.data();
    }
    for (int y = 0; y < dh; ++y) {
        // Nearest pixel by truncation: stretching 2 source rows to 4 gives offsets 0, 0, 1, 1, and
        // shrinking 4 rows to 2 gives 0, 2. The 64-bit product keeps y times sh from overflowing.
        const int sy = srcRect.top + (sameSize ? y : int(int64_t(y) * sh / dh));
        const uint8_t* srow = sp + size_t(sy) * size_t(src->mPitch);
        uint8_t* drow = mPixels.data() + size_t(dstRect.top + y) * size_t(mPitch);
        if (sameSize && !useKey) {
            std::memcpy(drow + size_t(dstRect.left) * bpp, srow + size_t(srcRect.left) * bpp, size_t(dw) * bpp);
            continue;
        }
        for (int x = 0; x < dw; ++x) {
            const int sx = srcRect.left + (sameSize ? x : int(int64_t(x) * sw / dw));
            const uint8_t* s = srow + size_t(sx) * bpp;
            if (useKey) {
                // Only bpp bytes of the pixel are copied into the zeroed value before it is
                // compared with the whole 32-bit key.
                uint32_t v = 0;
                std::memcpy(&v, s, size_t(bpp));
                if (v == key) continue;
            }
            std::memcpy(drow + size_t(dstRect.left + x) * bpp, s, size_t(bpp));
        }
    }
    return kOk;
}

uint32_t Surface::SwapPixels(Surface& other) {
    // Same width, height and format mean the same pitch and so the same buffer size, which the
    // block loop relies on.
    if (other.mWidth != mWidth || other.mHeight != mHeight || !(other.mFormat == mFormat)) return kInvalidParams;
    if (IsLocked() || other.IsLocked()) return kSurfaceBusy;
    // Swap contents, not storage: each surface keeps its pixel pointer. A
    // block at a time through a buffer, at the speed of memcpy (a flip swaps
    // a whole screen every frame).
    uint8_t block[4096];
    uint8_t* a = mPixels.data();
    uint8_t* b = other.mPixels.data();
    // An 800 by 600 32-bit surface holds 1,920,004 bytes: 468 full 4096-byte blocks and a last
    // block of 3,076.
    for (size_t done = 0, size = mPixels.size(); done < size;) {
        const size_t n = std::min(sizeof block, size - done);
        std::memcpy(block, a + done, n);
        std::memcpy(a + done, b + done, n);
        std::memcpy(b + done, block, n);
        done += n;
    }
    return kOk;
}

}  // namespace platform
