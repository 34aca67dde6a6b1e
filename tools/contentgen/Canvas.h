#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace contentgen {

// A colour with straight (not premultiplied) alpha, channels 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    // From 0xRRGGBB (opaque) and an optional alpha 0..1.
    static constexpr Color Hex(uint32_t rgb, float alpha = 1.0f) {
        return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
                alpha};
    }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Linear blend towards `other` by t (0 keeps this colour).
    Color Mix(const Color& other, float t) const;
    // Each channel times f (alpha unchanged), for shading a base colour.
    Color Scaled(float f) const;
};

// A rectangle of pixels.
struct Region {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

// A single-channel coverage picture, values 0..1: what a shape covers, a
// blurred shadow, a bevel's lit part. Painting uses a mask and a paint.
class Mask {
public:
    Mask() = default;
    Mask(int width, int height, float value = 0.0f);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    float& At(int x, int y) { return mValues[size_t(y) * mWidth + x]; }
    float At(int x, int y) const { return mValues[size_t(y) * mWidth + x]; }
    // 0 outside the mask.
    float Get(int x, int y) const;
    // Bilinear sample at a real position, 0 outside.
    float Sample(float x, float y) const;
    std::vector<float>& Values() { return mValues; }
    const std::vector<float>& Values() const { return mValues; }

    // Per-pixel combinations with a mask of the same size.
    Mask& Union(const Mask& other);      // max
    Mask& Intersect(const Mask& other);  // product
    Mask& Subtract(const Mask& other);   // this x (1 - other)
    Mask Inverted() const;
    // Moved by whole pixels; what moves in is 0.
    Mask Shifted(int dx, int dy) const;
    // Sum of all values: the covered area in pixels.
    double Area() const;
    // The smallest rectangle holding every covered pixel, grown by `margin`
    // and clipped to the mask; empty when nothing is covered.
    Region Bounds(int margin) const;
    // The values inside the rectangle (0 where it leaves the mask).
    Mask Crop(const Region& r) const;
    // Writes `part` with its top-left corner at (x, y), clipped.
    void Paste(const Mask& part, int x, int y);

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<float> mValues;
};

enum class BlendMode {
    Over,      // ordinary alpha compositing
    Add,       // light: colour added, alpha as for Over
    Erase,     // removes coverage (destination out)
    Multiply,  // darkens by the paint's colour where it covers
};

// An RGBA picture held as premultiplied floats, so that compositing, blurs
// and gradients keep their precision until the picture is written out as
// 32-bit ARGB (with an ordered dither against banding).
class Canvas {
public:
    struct Pixel {
        float r = 0, g = 0, b = 0, a = 0;  // premultiplied
    };

    Canvas() = default;
    Canvas(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    Pixel& At(int x, int y) { return mPixels[size_t(y) * mWidth + x]; }
    const Pixel& At(int x, int y) const { return mPixels[size_t(y) * mWidth + x]; }
    // The straight colour at a pixel (transparent outside).
    Color Get(int x, int y) const;

    // Blends one colour into one pixel with coverage `cover` (0..1).
    void Blend(int x, int y, const Color& color, float cover, BlendMode mode);
    // Draws another canvas with its top-left corner at (x, y).
    void Draw(const Canvas& src, int x, int y, BlendMode mode = BlendMode::Over, float opacity = 1.0f);
    // Scaled copy with a box filter (whole-number `factor` down).
    Canvas Downscaled(int factor) const;
    // A copy of the rectangle (clipped to the canvas).
    Canvas Crop(int x, int y, int width, int height) const;
    // The alpha channel as a mask.
    Mask Alpha() const;
    // Multiplies every pixel's coverage by the mask (same size).
    void ApplyMask(const Mask& mask);

    // Straight-alpha 0xAARRGGBB pixels, rows top to bottom, with a 4 x 4
    // ordered dither: the same canvas always gives the same bytes.
    std::vector<uint32_t> ToArgb() const;

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<Pixel> mPixels;
};

}  // namespace contentgen
