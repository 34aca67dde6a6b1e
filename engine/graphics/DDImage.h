#pragma once
// The image the engine draws with: a memory image that can also hold its
// picture in a display-format surface. Drawing into an image without
// transparency or alpha goes straight into the locked 16- or 32-bit surface;
// images with transparency or alpha are drawn on their memory copy. The screen
// image and the two cursor areas adopt surfaces the display made.
//
// The surface primitives are in DDImage.cpp, the transformed copies (rotated,
// stretched, mirrored, at float positions) in DDImageBlits.cpp.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SysFont.h"
#include "platform/Surface.h"

namespace Brisk {

class D3DInterface;
class DDInterface;

class DDImage : public MemoryImage, public TextSurface {
public:
    // Takes the application's display (none while there is no application).
    DDImage();
    explicit DDImage(DDInterface* display);
    ~DDImage() override;
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;

    // ---- drawing
    bool FillPolygon(const int* points, int numPoints, const Rect& clip, const Color& color, int drawMode, int tx,
                     int ty, bool unused) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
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

    // ---- memory side
    void PurgeBits() override;
    void DeleteAllCaches() override;
    void ApplyDeferredChanges() override;
    void BitsChanged() override;
    void CheckAlpha() override;
    void DeleteFormatCaches() override;
    bool Create(int width, int height) override;
    uint32_t* PixelData() override;
    bool Palettize() override;

    // ---- surface
    virtual void SetVideoMemory(bool on);
    virtual void PrepareSurface();
    // Counted: only the outermost lock locks the surface. False on a failed lock.
    virtual bool LockSurface();
    // An unlock without a lock is ignored (false).
    virtual bool UnlockSurface();
    // Adopts a surface the display made (screen image, cursor areas).
    virtual void AttachSurface(platform::SurfacePtr surface);

    // The surface, made from the pixels when missing (null when it cannot be).
    platform::Surface* Surface();
    // Makes the surface from the pixels; true when one exists afterwards.
    bool EnsureSurface();
    // Drops the surface; reads the picture back first when it is the only copy.
    void ReleaseSurface();

    bool HasSurface() const { return mSurface != nullptr; }
    platform::Surface* CurrentSurface() const { return mSurface.get(); }
    bool IsAdopted() const { return mAdopted; }
    bool UsesSurface() const { return mUseSurface; }
    bool InVideoMemory() const { return mVideoMemory; }
    int LockCount() const { return mLockCount; }
    const platform::SurfaceLock& LockDescription() const { return mLockDesc; }
    DDInterface* Display() const { return mDisplay; }
    // This image is the screen while the 3D device draws it.
    bool Is3DScreen() const;

    // ---- system text: written into the surface's pixels (a 16-bit surface
    // through a 32-bit copy of the area, written back at the end). On the
    // screen that the 3D device draws, the surface is not the frame: the text
    // is drawn into a picture of its own and that picture through the device.
    bool BeginSystemText(const Rect& area, uint32_t rgb, SystemTextTarget& target) override;
    void EndSystemText() override;

    // ---- surface primitives (arguments already clipped); false when nothing
    // could be drawn (no surface, failed lock, unknown depth or source).
    virtual bool FillRectNormal(const Rect& rect, const Color& color);
    virtual bool FillRectAdditive(const Rect& rect, const Color& color);
    virtual bool BlitNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color);
    virtual bool BlitAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color);
    virtual bool DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color);
    virtual bool DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual bool BlitMirroredNormal(Image* src, int x, int y, const Rect& srcRect, const Color& color);
    virtual bool BlitMirroredAdditive(Image* src, int x, int y, const Rect& srcRect, const Color& color);

protected:
    // Frees every memory form and cache: the surface holds the picture.
    void DropMemoryCopies();
    // Drawing goes to the memory copy: the image has transparency or alpha,
    // the display draws in 3D, or no surface can be made. Adopted images
    // never do (their surface belongs to the display).
    bool UsesMemoryPath();
    // The display runs in 3D mode.
    bool In3DMode() const;
    // The 3D path when this image is the screen it draws; else null.
    D3DInterface* ScreenD3D() const;
    // System text on the 3D screen: the picture's pixels for the area.
    bool BeginDeviceText(const Rect& area, uint32_t rgb, SystemTextTarget& target);
    // Display copy of a surface image's rectangle onto this surface,
    // releasing and re-taking an outer lock of this image around it.
    bool SurfaceCopy(DDImage* src, const platform::SurfaceRect& srcRect, const platform::SurfaceRect& dstRect);
    void DiscardSurface();
    // A stretch, straight or mirrored, through the 3D path.
    void StretchOn3D(D3DInterface* d3d, Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                     const Color& color, int drawMode, bool fast, bool mirrored);
    // The stretched surface loops (nearest pixel, straight or mirrored).
    void BlitStretchedLoops(MemoryImage* source, const Rect& dr, const FRect& sf, const Color& color, int drawMode,
                            bool mirrored);

    DDInterface* mDisplay = nullptr;
    platform::SurfacePtr mSurface;
    bool mAdopted = false;
    bool mVideoMemory = false;
    bool mUseSurface = false;
    int mLockCount = 0;
    platform::SurfaceLock mLockDesc;
    // System text in progress: the raw lock and its area, and for 16 bits the
    // 32-bit copy; on the 3D screen, the picture the text is drawn into (kept
    // from one text to the next, grown to the largest area).
    bool mTextHeldLock = false;
    platform::SurfaceLock mTextLock;
    Rect mTextArea;
    std::vector<uint32_t> mTextBuffer;
    std::vector<uint32_t> mTextOriginal;
    bool mTextOnDevice = false;
    std::unique_ptr<MemoryImage> mTextPicture;
};

}  // namespace Brisk
