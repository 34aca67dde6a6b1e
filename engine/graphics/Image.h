#pragma once
#include <cstdint>
#include <memory>

#include "engine/base/Color.h"
#include "engine/base/TRect.h"

// The rasterizer's vertex (engine/rasterizer/Rasterizer.h), the transform of
// a matrix copy (engine/graphics/Matrix3x3.h) and a picture's cel animation
// (engine/graphics/CelAnimation.h).
class CelAnimation;
struct Matrix3x3;
struct StripVertex;

namespace Brisk {

class Graphics;

enum DrawMode {
    DRAWMODE_NORMAL = 0,    // alpha blend
    DRAWMODE_ADDITIVE = 1,  // add the colour, saturating
};

// One vertex of a textured triangle: destination x, y; texture u, v in 0..1 of
// the source image; a colour 0xAARRGGBB (0 means the colour of the call).
using TriVertex = StripVertex;

// One row piece to fill: {y, x, width}.
struct ImageSpan {
    int y;
    int x;
    int width;
};

// The engine's picture: a size, a grid of cels (frames laid out in rows and
// columns), an optional cel animation, and the drawing operations every
// picture offers as a destination. The base draws nothing; the memory image
// and the surface image do the work. Requests arrive translated and clipped by
// the drawing context.
class Image {
public:
    Image();
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // Not handled by any image here: false.
    virtual bool FillPolygon(const int* points, int numPoints, const Rect& clip, const Color& color, int drawMode,
                             int tx, int ty, bool unused);
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
    // The outline covers width + 1 by height + 1 pixels.
    virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void FillSpans(const ImageSpan* spans, int count, const Color& color, int drawMode);
    virtual void Blit(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    virtual void BlitAtFloat(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                             int drawMode);
    virtual void BlitRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                             int drawMode, double angle, float centerX, float centerY);
    virtual void BlitStretched(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                               const Color& color, int drawMode, bool fast);
    virtual void BlitMatrix(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                            const Color& color, int drawMode, const Rect& srcRect, bool smooth);
    virtual void BlitTriangles(Image* src, const TriVertex* vertices, int numTriangles, const Rect& clip,
                               const Color& color, int drawMode, float x, float y, bool smooth);
    virtual void BlitMirrored(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    virtual void BlitStretchedMirrored(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                       const Color& color, int drawMode, bool fast);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetCelWidth() const { return mNumCols > 0 ? mWidth / mNumCols : mWidth; }
    int GetCelHeight() const { return mNumRows > 0 ? mHeight / mNumRows : mHeight; }
    int GetCelCount() const { return mNumRows * mNumCols; }

    // The rectangle of cel n in the grid (row-major).
    Rect CelBounds(int cel) const;
    // 0 without an animation, else the animation's cel, kept within the grid.
    int GetCelAtTime(int time) const;
    // Takes the cel grid of another image and a deep copy of its animation.
    void CopyPictureSettings(const Image* other);
    void SetAnimation(const CelAnimation* animation);
    // A new drawing context on this image; the caller owns it.
    Graphics* MakeGraphics();
    const CelAnimation* GetAnimation() const { return mAnimation.get(); }

    int mWidth = 0;
    int mHeight = 0;
    int mNumRows = 1;
    int mNumCols = 1;

protected:
    std::unique_ptr<CelAnimation> mAnimation;
};

}  // namespace Brisk
