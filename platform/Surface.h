#pragma once
// Pixel surfaces in memory, which the display makes (platform/Display.h),
// and the result codes of the display layer.
//
// Surfaces live in CPU memory. A lock hands out a pointer and a pitch that stay
// the same for the surface's whole life (re-locking never moves the pixels);
// blits copy rectangle to rectangle with nearest-pixel stretching and an
// optional source colour key. Like the surfaces of the system the engine was
// first written for, a surface refuses to blit while it or the source is
// locked, and rectangles must lie inside both surfaces.
//
// Operations return result codes (0 = success); the failure codes are those
// of DisplayCodes below, which the engine turns into names.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Result codes of the display layer: the codes the DirectX 7 headers give
// these failures, so that the engine's error-name table names each of them.
namespace DisplayCodes {
constexpr uint32_t kOk = 0;
constexpr uint32_t kUnsupported = 0x80004001;       // "DDERR_UNSUPPORTED"
constexpr uint32_t kGeneric = 0x80004005;           // "DSERR_GENERIC"
constexpr uint32_t kNotInitialized = 0x800401F0;    // "DDERR_NOTINITIALIZED"
constexpr uint32_t kOutOfMemory = 0x8007000E;       // "E_OUTOFMEMORY"
constexpr uint32_t kInvalidParams = 0x80070057;     // "DDERR_INVALIDPARAMS"
constexpr uint32_t kInvalidPixelFormat = 0x88760091;  // "DDERR_INVALIDPIXELFORMAT"
constexpr uint32_t kSurfaceLost = 0x887601C2;       // "DDERR_SURFACELOST"
constexpr uint32_t kInvalidRect = 0x88760096;        // "DDERR_INVALIDRECT"
constexpr uint32_t kInvalidMode = 0x88760078;        // "DDERR_INVALIDMODE"
constexpr uint32_t kNoExclusiveMode = 0x887600E1;    // "DDERR_NOEXCLUSIVEMODE"
constexpr uint32_t kSurfaceBusy = 0x887601AE;        // "DDERR_SURFACEBUSY"
constexpr uint32_t kNotLocked = 0x88760248;          // "DDERR_NOTLOCKED"
constexpr uint32_t kNotFlippable = 0x88760246;       // "DDERR_NOTFLIPPABLE"
constexpr uint32_t kNoClipperAttached = 0x88760238;  // "DDERR_NOCLIPPERATTACHED"
constexpr uint32_t kNo3D = 0x887600AA;               // "DDERR_NO3D"
constexpr uint32_t kUnsupportedMode = 0x8876024E;    // "DDERR_UNSUPPORTEDMODE"
constexpr uint32_t kOutOfVideoMemory = 0x8876017C;   // "DDERR_OUTOFVIDEOMEMORY"
}  // namespace DisplayCodes

inline bool Succeeded(uint32_t code) { return code < 0x80000000u; }

// Bit count and channel masks of a surface (no alpha channel: the top byte of
// a 32-bit surface stays free).
struct SurfaceFormat {
    int bits = 32;
    uint32_t red = 0x00FF0000;
    uint32_t green = 0x0000FF00;
    uint32_t blue = 0x000000FF;

    static SurfaceFormat X8R8G8B8() { return {32, 0x00FF0000, 0x0000FF00, 0x000000FF}; }
    static SurfaceFormat R5G6B5() { return {16, 0xF800, 0x07E0, 0x001F}; }
    static SurfaceFormat X1R5G5B5() { return {16, 0x7C00, 0x03E0, 0x001F}; }
    static SurfaceFormat R8G8B8() { return {24, 0x00FF0000, 0x0000FF00, 0x000000FF}; }
    // The format a desktop or display mode of `bits` bits per pixel uses.
    static SurfaceFormat ForBits(int bits);
    int BytesPerPixel() const { return (bits + 7) / 8; }
    bool operator==(const SurfaceFormat& o) const {
        return bits == o.bits && red == o.red && green == o.green && blue == o.blue;
    }
};

// Left, top, right, bottom: the right and bottom edges are not included.
struct SurfaceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const SurfaceRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// What a lock hands out.
struct SurfaceLock {
    uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes per row
    SurfaceFormat format;
};

enum class SurfaceMemory { System, Video };

class Surface {
public:
    Surface(int width, int height, const SurfaceFormat& format, SurfaceMemory memory = SurfaceMemory::System);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    const SurfaceFormat& Format() const { return mFormat; }
    SurfaceMemory Memory() const { return mMemory; }

    // Fails with kSurfaceBusy when already locked.
    uint32_t Lock(SurfaceLock& out);
    // Fails with kNotLocked when not locked.
    uint32_t Unlock();
    bool IsLocked() const { return mLocked.load(); }

    // Copies `srcRect` of `src` into `dstRect` of this surface, nearest pixel
    // when the sizes differ. With `keySrc`, source pixels equal to the
    // source's colour key are left out. Fails (kInvalidRect) when a rectangle
    // is empty or reaches outside its surface, (kSurfaceBusy) when either
    // surface is locked, (kInvalidParams) for a null source or formats that
    // differ. `keySrc` on a source without a key copies every pixel.
    uint32_t Blt(const SurfaceRect& dstRect, Surface* src, const SurfaceRect& srcRect, bool keySrc);

    uint32_t SetColorKey(uint32_t key);
    void ClearColorKey() { mHasKey = false; }
    bool HasColorKey() const { return mHasKey; }
    uint32_t ColorKey() const { return mKey; }

    // Unlocked access for presenting and tests (the caller holds the display lock).
    const uint8_t* Pixels() const { return mPixels.data(); }
    uint8_t* Pixels() { return mPixels.data(); }
    int Pitch() const { return mPitch; }
    // The pixel at (x, y) as a 16- or 32-bit value.
    uint32_t PixelAt(int x, int y) const;
    void SetPixelAt(int x, int y, uint32_t value);

    // Exchanges the pixels of two surfaces of the same size and format (the
    // flip of a front and back buffer); kSurfaceBusy when either is locked.
    uint32_t SwapPixels(Surface& other);

private:
    int mWidth;
    int mHeight;
    SurfaceFormat mFormat;
    SurfaceMemory mMemory;
    int mPitch;
    std::vector<uint8_t> mPixels;
    std::atomic<bool> mLocked{false};
    bool mHasKey = false;
    uint32_t mKey = 0;
};

using SurfacePtr = std::shared_ptr<Surface>;

}  // namespace platform
