/*
 * Holds a picture's size, its cel grid and an owned copy of a cel animation, and declares the
 * drawing operations a picture receives. Here almost every drawing call does nothing; DrawRect and
 * FillSpans are built only from FillRect, so a subclass that overrides FillRect gets both.
 * GetCelAtTime turns a time into a cel index kept within the grid, which CelBounds turns into a
 * source rectangle.
 */
#include "engine/graphics/Image.h"

#include "engine/graphics/CelAnimation.h"
#include "engine/graphics/Graphics.h"

namespace Brisk {

Image::Image() = default;

// Each copy gets its own animation, so destroying one image does not free the other's.
Image::Image(const Image& other)
    : mWidth(other.mWidth), mHeight(other.mHeight), mNumRows(other.mNumRows), mNumCols(other.mNumCols) {
    if (other.mAnimation) mAnimation = std::make_unique<CelAnimation>(*other.mAnimation);
}

Image::~Image() = default;

bool Image::FillPolygon(const int*, int, const Rect&, const Color&, int, int, int, bool) { return false; }

void Image::FillRect(const Rect&, const Color&, int) {}

// For Rect(10, 20, 4, 3) the top row covers x 10..14 at y 20 and the bottom row does the same at y
// 23. The side columns cover y 21..22 at x 10 and x 14, so each corner is filled once.
void Image::DrawRect(const Rect& r, const Color& color, int drawMode) {
    FillRect(Rect(r.x, r.y, r.width + 1, 1), color, drawMode);
    FillRect(Rect(r.x, r.y + r.height, r.width + 1, 1), color, drawMode);
    FillRect(Rect(r.x, r.y + 1, 1, r.height - 1), color, drawMode);
    FillRect(Rect(r.x + r.width, r.y + 1, 1, r.height - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const ImageSpan* spans, int count, const Color& color, int drawMode) {
    for (int i = 0; i < count; ++i) FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, drawMode);
}

void Image::Blit(Image*, int, int, const Rect&, const Color&, int) {}
void Image::BlitAtFloat(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}
void Image::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float) {}
void Image::BlitStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}
void Image::BlitMatrix(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int, const Rect&, bool) {}
void Image::BlitTriangles(Image*, const TriVertex*, int, const Rect&, const Color&, int, float, float, bool) {}
void Image::BlitMirrored(Image*, int, int, const Rect&, const Color&, int) {}
void Image::BlitStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

// With a 64x32 image of 4 columns and 2 rows, cels are 16x16 and cel 5 is column 1, row 1:
// Rect(16, 16, 16, 16).
Rect Image::CelBounds(int cel) const {
    const int cols = mNumCols > 0 ? mNumCols : 1;
    const int w = GetCelWidth();
    const int h = GetCelHeight();
    return Rect(w * (cel % cols), h * (cel / cols), w, h);
}

int Image::GetCelAtTime(int time) const {
    if (!mAnimation) return 0;
    int cel = mAnimation->GetCel(time);
    // A frame map may name cels the grid does not have; such a cel would
    // address pixels outside the picture.
    const int count = GetCelCount();
    // A grid whose row or column count is 0 or below has no cels and gives cel 0.
    if (cel < 0 || count <= 0) return 0;
    if (cel >= count) return count - 1;
    return cel;
}

// Copies the grid but not the width and height. A null animation on other clears this image's
// animation.
void Image::CopyPictureSettings(const Image* other) {
    mNumRows = other->mNumRows;
    mNumCols = other->mNumCols;
    SetAnimation(other->mAnimation.get());
}

void Image::SetAnimation(const CelAnimation* animation) {
    if (animation)
        mAnimation = std::make_unique<CelAnimation>(*animation);
    else
        mAnimation.reset();
}

Graphics* Image::MakeGraphics() { return new Graphics(this); }

}  // namespace Brisk
