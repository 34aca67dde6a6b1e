#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/Image.h"
#include "engine/graphics/ImageRegistry.h"
#include "engine/graphics/PixelFormat.h"

// The rasterizer's texture (engine/rasterizer/Rasterizer.h).
struct RasterTexture;

namespace Brisk {

class D3DInterface;

// A picture held in memory: 32-bit 0xAARRGGBB words (`mBits`, row after row,
// pitch width x 4, one sentinel word after the last pixel) or 8-bit indices
// into a 256-entry colour table, with two transparency flags and the caches the
// software blitters read: NativeAlpha (premultiplied pixels in the display's
// layout), RLAlpha and RLAdditive (run lengths). Every change to the pixels
// goes through BitsChanged, which drops the caches.
//
// The pixel work of the drawing operations lives in MemoryImageBlit.cpp,
// MemoryImageRotate.cpp, MemoryImageStretch.cpp and MemoryImageTriangles.cpp.
class MemoryImage : public Image {
public:
    static constexpr uint32_t kSentinel = 0x4BEEFADE;
    // Largest picture accepted: each side and the pixel count are bounded so
    // that sizes read from files can never overflow an allocation.
    static constexpr int kMaxSide = 32768;
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;

    enum TextureFlags {
        TEXTURE_MINSUBDIVIDE = 1,
        TEXTURE_A4R4G4B4 = 4,
        TEXTURE_A8R8G8B8 = 8,
    };

    // Registers with the application's registry (none: not registered).
    MemoryImage();
    // Registers with `registry` (may be null).
    explicit MemoryImage(ImageRegistry* registry);
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // True when width x height may be allocated; otherwise false with a text
    // saying why in `error` (when given). 0 x 0 is accepted when `allowEmpty`.
    static bool CheckSize(int width, int height, bool allowEmpty, std::string* error);

    // --- drawing (see the blitter files) ---
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void Blit(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BlitAtFloat(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                     int drawMode) override;
    void BlitRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                     int drawMode, double angle, float centerX, float centerY) override;
    void BlitStretched(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip, const Color& color,
                       int drawMode, bool fast) override;
    void BlitMatrix(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip, const Color& color,
                    int drawMode, const Rect& srcRect, bool smooth) override;
    void BlitTriangles(Image* src, const TriVertex* vertices, int numTriangles, const Rect& clip,
                       const Color& color, int drawMode, float x, float y, bool smooth) override;
    void BlitMirrored(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BlitStretchedMirrored(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                               const Color& color, int drawMode, bool fast) override;

    // --- storage forms and caches ---
    // Premultiplied pixels in `format`; rebuilt when built for another format.
    virtual uint32_t* GetNativeAlphaData(const PixelFormat& format);
    virtual uint8_t* GetRLAlphaData();
    // The additive copy's increments of every pixel, S x a / 256 per channel
    // with alpha 0 (palette pictures: null); dropped with the other caches.
    const uint32_t* GetAddScaledData();
    virtual uint8_t* GetRLAdditiveData(const PixelFormat& format);
    // Drops the 32-bit pixels once another form holds the picture.
    virtual void PurgeBits();
    virtual void DeleteSoftwareCaches();
    virtual void DeleteTextureData();
    virtual void DeleteAllCaches();
    virtual void ApplyDeferredChanges();
    virtual void BitsChanged();
    virtual void CheckAlpha();
    virtual void DeleteFormatCaches();
    // Every pixel becomes 0.
    virtual void Clear();
    // Replaces the picture by a copy of width x height words. Refuses (false,
    // image unchanged, ErrorText set) a null array or a size that is not
    // positive or too large.
    virtual bool SetBits(const uint32_t* bits, int width, int height);
    // Replaces the picture by width x height colour indices into a copy of
    // the 256-entry table (the palette form); refuses like SetBits.
    virtual bool SetIndexedBits(const uint8_t* indices, const uint32_t* table, int width, int height);
    // New size without pixels (made as transparent black on first use). 0 x 0
    // is allowed; negative or too large sizes are refused as in SetBits.
    virtual bool Create(int width, int height);
    // The 32-bit form, made on demand from whatever form holds the picture.
    virtual uint32_t* PixelData();
    virtual void SetForcedAlpha(bool hasTrans, bool hasAlpha);
    virtual void SetVolatile(bool isVolatile);
    // Converts to palette form when at most 256 distinct words are used.
    virtual bool Palettize();

    // --- state, for the blitters, the display and tests ---
    uint32_t* Bits() const { return mBits.get(); }
    const uint32_t* ColorTable() const { return mColorTable.get(); }
    const uint8_t* ColorIndices() const { return mColorIndices.get(); }
    bool IsPalettized() const { return mColorTable != nullptr; }
    const uint32_t* NativeAlphaData() const { return mNativeAlphaData.get(); }
    // The colour bits of the display-format values as 16-bit words, the
    // layout of a 16-bit surface, for opaque copies onto one (a row is then a
    // memcpy): made from the display-format values on first use and dropped
    // with them. Null for a palette picture or a format wider than 16 bits.
    const uint16_t* GetNative16Data(const PixelFormat& format);
    const PixelFormat& NativeAlphaFormat() const { return mNativeAlphaFormat; }
    const uint8_t* RLAlphaData() const { return mRLAlphaData.get(); }
    const uint8_t* RLAdditiveData() const { return mRLAdditiveData.get(); }
    bool HasTrans() const { return mHasTrans; }
    bool HasAlpha() const { return mHasAlpha; }
    bool IsForced() const { return mForcedMode; }
    bool IsVolatile() const { return mIsVolatile; }
    bool WantsPurge() const { return mPurgeBits; }
    bool WantsPalette() const { return mWantPal; }
    // Asks for the reduction to a colour table whenever the pixels are made
    // anew (ApplyDeferredChanges); a reduction that fails drops the wish.
    void RequestPalette() { mWantPal = true; }
    bool AlphaStale() const { return mBitsChangedFlag; }
    int ChangeCount() const { return mBitsChangedCount; }
    int GetTextureFlags() const { return mD3DFlags; }
    void SetTextureFlags(int flags) { mD3DFlags = flags; }
    // The 3D side's texture pieces; owned and freed by `owner`, which the
    // image tells when it is deleted with pieces still set, whatever its
    // registry, so that the 3D side never keeps a deleted image.
    void* GetTextureData() const { return mD3DData; }
    void SetTextureData(void* data, D3DInterface* owner = nullptr) {
        mD3DData = data;
        mTextureOwner = data ? owner : nullptr;
    }
    ImageRegistry* GetRegistry() const { return mApp; }
    // The registry is going away: the image no longer reaches it, not even
    // when it is deleted.
    void ForgetRegistry() { mApp = nullptr; }
    const std::string& ErrorText() const { return mErrorText; }

    // The code software triangles use to draw into this image.
    PixelFormatCode GetPixelFormatCode() const;
    // The display's pixel format (32-bit X8R8G8B8 without a registry).
    PixelFormat DisplayFormat() const;

    // --- shared with the surface image ---
    // Bounding box of a rotated copy intersected with the clip; false when empty.
    static bool GetRotatedBounds(float x, float y, const Rect& srcRect, const Rect& clip, double angle,
                                 float centerX, float centerY, FRect& bounds);
    // The part of the source rectangle that a clipped stretch shows; false when
    // nothing is left. `clipped` receives the clipped destination rectangle.
    static bool MapStretchSource(const Rect& destRect, const Rect& srcRect, const Rect& clip, Rect& clipped,
                                 FRect& srcOut);
    static bool MapMirroredStretchSource(const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                         Rect& clipped, FRect& srcOut);
    // Smooth (filtered) stretch of the fractional source rectangle onto the
    // destination rectangle of this image.
    void StretchSmooth(MemoryImage* src, const Rect& destRect, const FRect& srcRect);
    // Nearest-pixel stretch; mirrored reads the source right to left.
    void StretchFast(MemoryImage* src, const Rect& destRect, const FRect& srcRect, const Color& color,
                     bool mirrored);
    // Matrix and triangle copies into any pixel array of the given layout.
    static void BlitMatrixInto(MemoryImage* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                               const Color& color, int drawMode, const Rect& srcRect, bool smooth, void* pixels,
                               int pitch, int destWidth, int destHeight, PixelFormatCode format);
    static void BlitTrianglesInto(MemoryImage* src, const TriVertex* vertices, int numTriangles, const Rect& clip,
                                  const Color& color, int drawMode, float x, float y, bool smooth, void* pixels,
                                  int pitch, int destWidth, int destHeight, PixelFormatCode format);

    // The function matrix and triangle copies hand their strips to; tests
    // replace it to see what is handed over. Returns the previous one.
    using TriangleStripRasterizer = void (*)(const StripVertex*, int, const RasterTexture*, const Color&, int,
                                             const TRect<int>&, void*, int, int, int, int, bool);
    static TriangleStripRasterizer SetTriangleRasterizer(TriangleStripRasterizer rasterizer);

protected:
    // Drops the display-format values and what is made from them.
    void DropNativeData();
    void BlitNormal(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color);
    void BlitAdditive(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color);
    void DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color);
    void DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    void FreePixelForms();
    // Checks the size and the data of a picture about to replace this one,
    // then frees every form of the old picture and takes the size; false
    // (image unchanged, ErrorText set) when refused.
    bool TakeNewPicture(bool hasData, int width, int height, const char* dataName);

    std::unique_ptr<uint32_t[]> mBits;
    int mBitsChangedCount = 0;
    void* mD3DData = nullptr;
    D3DInterface* mTextureOwner = nullptr;
    int mD3DFlags = 0;
    std::unique_ptr<uint32_t[]> mColorTable;
    std::unique_ptr<uint8_t[]> mColorIndices;
    bool mForcedMode = false;
    bool mHasTrans = false;
    bool mHasAlpha = false;
    bool mIsVolatile = false;
    bool mPurgeBits = false;
    bool mWantPal = false;
    std::unique_ptr<uint32_t[]> mNativeAlphaData;
    PixelFormat mNativeAlphaFormat;
    std::unique_ptr<uint16_t[]> mNative16Data;  // made from mNativeAlphaData, for mNativeAlphaFormat
    std::unique_ptr<uint8_t[]> mRLAlphaData;
    std::unique_ptr<uint8_t[]> mRLAdditiveData;
    PixelFormat mRLAdditiveFormat;
    std::unique_ptr<uint32_t[]> mAddScaledData;
    bool mBitsChangedFlag = false;
    ImageRegistry* mApp = nullptr;
    std::string mErrorText;
};

}  // namespace Brisk
