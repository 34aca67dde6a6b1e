/*
 * Holds the two pixel stores the generator paints into: Mask, one float coverage per pixel, and
 * Canvas, premultiplied float RGBA. Masks are combined pixel by pixel by index and so must share a
 * size. Canvas pixels are changed through Blend, which Draw calls per source pixel after turning
 * it back into straight colour. ToArgb is the only way out to bytes, un-premultiplying each pixel
 * through Get and dithering the colour.
 */
#include "tools/contentgen/Canvas.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

Color Color::Mix(const Color& other, float t) const {
    // Alpha is mixed as well: t = 0.5 between opaque and transparent gives alpha 0.5.
    return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
}

// Channels are clamped to 0..1, so scaling by more than 1 brightens without overflow.
Color Color::Scaled(float f) const { return {Clamp01(r * f), Clamp01(g * f), Clamp01(b * f), a}; }

// ---------------------------------------------------------------- Mask

Mask::Mask(int width, int height, float value)
    : mWidth(width), mHeight(height), mValues(size_t(width) * height, value) {}

float Mask::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0.0f;
    return At(x, y);
}

// Pixel centres lie at half-integer positions. Sample(1.0, 0.5) gives fx = 0, tx = 0.5, fy = 0, ty
// = 0: the average of pixels (0, 0) and (1, 0). Neighbours outside the mask count as 0, so edges
// fade.
float Mask::Sample(float x, float y) const {
    const float fx = std::floor(x - 0.5f);
    const float fy = std::floor(y - 0.5f);
    const int x0 = int(fx);
    const int y0 = int(fy);
    const float tx = x - 0.5f - fx;
    const float ty = y - 0.5f - fy;
    const float top = Get(x0, y0) * (1 - tx) + Get(x0 + 1, y0) * tx;
    const float bottom = Get(x0, y0 + 1) * (1 - tx) + Get(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

Mask& Mask::Union(const Mask& other) {
    // Indexes `other` by this mask's size, so `other` must be at least as large; the same holds
    // for Intersect and Subtract.
    for (size_t i = 0; i < mValues.size(); ++i) mValues[i] = std::max(mValues[i], other.mValues[i]);
    return *this;
}

Mask& Mask::Intersect(const Mask& other) {
    for (size_t i = 0; i < mValues.size(); ++i) mValues[i] *= other.mValues[i];
    return *this;
}

Mask& Mask::Subtract(const Mask& other) {
    for (size_t i = 0; i < mValues.size(); ++i) mValues[i] *= 1.0f - other.mValues[i];
    return *this;
}

Mask Mask::Inverted() const {
    Mask out(mWidth, mHeight);
    for (size_t i = 0; i < mValues.size(); ++i) out.mValues[i] = 1.0f - mValues[i];
    return out;
}

Mask Mask::Shifted(int dx, int dy) const {
    Mask out(mWidth, mHeight);
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) out.At(x, y) = Get(x - dx, y - dy);
    return out;
}

double Mask::Area() const {
    double sum = 0;
    for (float v : mValues) sum += v;
    return sum;
}

Region Mask::Bounds(int margin) const {
    // Start with an inverted box; x1 staying -1 after the scan means no pixel was above 0.
    int x0 = mWidth, y0 = mHeight, x1 = -1, y1 = -1;
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            if (At(x, y) > 0.0f) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    x0 = std::max(0, x0 - margin);
    y0 = std::max(0, y0 - margin);
    x1 = std::min(mWidth - 1, x1 + margin);
    y1 = std::min(mHeight - 1, y1 + margin);
    // One covered pixel at (5, 5) with margin 2 in a 10 x 10 mask gives {3, 3, 5, 5}.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Mask Mask::Crop(const Region& r) const {
    Mask out(r.w, r.h);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) out.At(x, y) = Get(r.x + x, r.y + y);
    return out;
}

void Mask::Paste(const Mask& part, int x, int y) {
    for (int j = 0; j < part.Height(); ++j)
        for (int i = 0; i < part.Width(); ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < mWidth && y + j < mHeight) At(x + i, y + j) = part.At(i, j);
}

// ---------------------------------------------------------------- Canvas

Canvas::Canvas(int width, int height) : mWidth(width), mHeight(height), mPixels(size_t(width) * height) {}

Color Canvas::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return {};
    const Pixel& p = At(x, y);
    // Fully transparent pixels return transparent black instead of dividing by zero alpha.
    if (p.a <= 0.0f) return {};
    // Dividing by alpha turns premultiplied into straight colour; the clamps absorb rounding above
    // 1.
    return {Clamp01(p.r / p.a), Clamp01(p.g / p.a), Clamp01(p.b / p.a), Clamp01(p.a)};
}

void Canvas::Blend(int x, int y, const Color& c, float cover, BlendMode mode) {
    if (cover <= 0.0f || x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    Pixel& d = At(x, y);
    // The paint's own alpha times the coverage gives the effective opacity.
    const float a = Clamp01(c.a * cover);
    switch (mode) {
    case BlendMode::Over:
        // Source-over in premultiplied form: the straight colour is premultiplied by a here.
        d.r = c.r * a + d.r * (1 - a);
        d.g = c.g * a + d.g * (1 - a);
        d.b = c.b * a + d.b * (1 - a);
        d.a = a + d.a * (1 - a);
        break;
    case BlendMode::Add:
        d.r += c.r * a;
        d.g += c.g * a;
        d.b += c.b * a;
        d.a = a + d.a * (1 - a);
        // Premultiplied colour never exceeds its alpha.
        d.r = std::min(d.r, d.a);
        d.g = std::min(d.g, d.a);
        d.b = std::min(d.b, d.a);
        break;
    case BlendMode::Erase:
        d.r *= 1 - a;
        d.g *= 1 - a;
        d.b *= 1 - a;
        d.a *= 1 - a;
        break;
    case BlendMode::Multiply:
        // Alpha is left alone; colour is scaled by a mix between 1 and the paint's colour. With a
        // = 0.5 and c.r = 0.2 red is scaled by 0.6.
        d.r *= 1 - a + a * c.r;
        d.g *= 1 - a + a * c.g;
        d.b *= 1 - a + a * c.b;
        break;
    }
}

void Canvas::Draw(const Canvas& src, int x, int y, BlendMode mode, float opacity) {
    for (int sy = 0; sy < src.mHeight; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= mHeight) continue;
        for (int sx = 0; sx < src.mWidth; ++sx) {
            const Pixel& s = src.At(sx, sy);
            if (s.a <= 0.0f) continue;
            // Unpremultiplies before Blend, which premultiplies again; `opacity` passes as
            // coverage and Blend clips positions off the canvas.
            Blend(x + sx, dy, {s.r / s.a, s.g / s.a, s.b / s.a, s.a}, opacity, mode);
        }
    }
}

Canvas Canvas::Downscaled(int factor) const {
    // Integer division drops trailing rows and columns that do not fill a whole block: 801 wide at
    // factor 2 gives 400, and column 800 is not read.
    Canvas out(mWidth / factor, mHeight / factor);
    const float n = float(factor * factor);
    for (int y = 0; y < out.mHeight; ++y)
        for (int x = 0; x < out.mWidth; ++x) {
            Pixel sum;
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i) {
                    const Pixel& p = At(x * factor + i, y * factor + j);
                    sum.r += p.r;
                    sum.g += p.g;
                    sum.b += p.b;
                    sum.a += p.a;
                }
            // Averaging premultiplied values keeps transparent pixels from darkening the colour of
            // their neighbours.
            out.At(x, y) = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
        }
    return out;
}

Canvas Canvas::Crop(int x, int y, int width, int height) const {
    Canvas out(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < mWidth && y + j < mHeight) out.At(i, j) = At(x + i, y + j);
    return out;
}

Mask Canvas::Alpha() const {
    Mask m(mWidth, mHeight);
    for (size_t i = 0; i < mPixels.size(); ++i) m.Values()[i] = Clamp01(mPixels[i].a);
    return m;
}

void Canvas::ApplyMask(const Mask& mask) {
    // Walks this canvas's pixel count through the mask's values, so the mask must be the same
    // size.
    for (size_t i = 0; i < mPixels.size(); ++i) {
        const float m = mask.Values()[i];
        Pixel& p = mPixels[i];
        p.r *= m;
        p.g *= m;
        p.b *= m;
        p.a *= m;
    }
}

std::vector<uint32_t> Canvas::ToArgb() const {
    // Bayer thresholds, centred on 0, in units of one 8-bit step.
    static const float kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<uint32_t> out(mPixels.size());
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) {
            const Color c = Get(x, y);
            // d lies between 1/32 and 31/32, so floor(v x 255 + d) rounds up or down by position.
            // At v x 255 = 100.5, the eight positions with d above 0.5 give 101 and the other
            // eight give 100, averaging 100.5 over a 4 x 4 block.
            const float d = (kDither[y & 3][x & 3] + 0.5f) / 16.0f;
            auto channel = [d](float v) {
                const float q = std::floor(v * 255.0f + d);
                return uint32_t(q < 0 ? 0 : (q > 255 ? 255 : q));
            };
            // Alpha is rounded, not dithered: edges stay clean.
            const uint32_t a = uint32_t(std::lround(Clamp01(c.a) * 255.0f));
            out[size_t(y) * mWidth + x] =
                a == 0 ? 0u : (a << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
        }
    return out;
}

}  // namespace contentgen
