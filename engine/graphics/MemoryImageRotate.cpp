// Rotated and float-position copies of memory images: 16.16 fixed-point
// stepping through the source with per-row span cutting, so that the inner
// loop needs no bounds tests, and a bilinear sample of four taps.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SourceTaps.h"
#include "engine/app/TruncToInt.h"
#include "engine/graphics/PixelBlend.h"

namespace Brisk {

using namespace blend;

namespace {


float Limit(float v) { return std::min(std::max(v, -10000000.0f), 10000000.0f); }

struct Sample {
    uint32_t t;
    uint32_t r, g, b;
};

// Bilinear sample at 16.16 (u, v) relative to the source rectangle's corner
// (rx, ry). Fractions are made odd; each tap's weight is multiplied by its
// alpha; the channels come out premultiplied, about 256 times too large.
template <typename Taps>
inline Sample Bilinear(const Taps& taps, int rx, int ry, int u, int v) {
    const int col = (u >> 16) + rx;
    const int row = (v >> 16) + ry;
    const uint32_t p00 = taps.At(col, row), p10 = taps.At(col + 1, row);
    const uint32_t p01 = taps.At(col, row + 1), p11 = taps.At(col + 1, row + 1);
    const uint32_t fu = (uint32_t(u) & 0xFFFE) | 1;
    const uint32_t fv = (uint32_t(v) & 0xFFFE) | 1;
    const uint32_t w00 = ((65536 - fu) * (65536 - fv)) >> 16;
    const uint32_t w10 = (fu * (65536 - fv)) >> 16;
    const uint32_t w01 = ((65536 - fu) * fv) >> 16;
    const uint32_t w11 = (fu * fv) >> 16;
    const uint32_t a00 = (w00 * Alpha(p00)) >> 16, a10 = (w10 * Alpha(p10)) >> 16;
    const uint32_t a01 = (w01 * Alpha(p01)) >> 16, a11 = (w11 * Alpha(p11)) >> 16;
    Sample s;
    s.t = a00 + a10 + a01 + a11;
    s.r = Red(p00) * a00 + Red(p10) * a10 + Red(p01) * a01 + Red(p11) * a11;
    s.g = Green(p00) * a00 + Green(p10) * a10 + Green(p01) * a01 + Green(p11) * a11;
    s.b = Blue(p00) * a00 + Blue(p10) * a10 + Blue(p01) * a01 + Blue(p11) * a11;
    return s;
}

inline uint32_t BlendNormal(uint32_t d, const Sample& s) {
    if (s.t > 250) return Pack(255, s.r >> 8, s.g >> 8, s.b >> 8);
    const uint32_t da = Alpha(d);
    const uint32_t it = 256 - s.t;
    const uint32_t outA = 256 - ((256 - da) * it) / 256;
    auto ch = [&](uint32_t dc, uint32_t p) { return Sat((((dc * da) / 256) * it + (p / 256) * 256) / outA); };
    return Pack(outA - 1, ch(Red(d), s.r), ch(Green(d), s.g), ch(Blue(d), s.b));
}

enum RotateMode { kNormal, kNormalTinted, kAdditive, kAdditiveTinted };

struct Tint {
    uint32_t alpha;     // colour alpha, 0..255
    uint32_t k[3];      // normal: channels 0..255; additive: channel x alpha / 255
};

// Narrows [f, l] to the indices whose 2 x 2 samples stay inside a source side
// of n pixels, for coordinate c stepping by s; false when the row is empty.
bool CutSpan(int64_t c, int64_t s, int64_t n, bool isU, int64_t& f, int64_t& l) {
    if (s > 0) {
        if ((c >> 16) >= n - 1) return false;
        f = std::max(f, (65536 - c) / s);
        l = std::min(l, (n * 65536 - c - 98303) / s);
    } else if (s < 0) {
        if ((c >> 16) < 0) return false;
        f = std::max(f, (n * 65536 - c - 163839) / s);
        l = std::min(l, isU ? (32767 - c) / s : -(c / s));
    } else {
        if (c < 0 || c >= (n - 1) * 65536) return false;
    }
    return true;
}

template <typename Taps, int Mode>
void RotateRows(MemoryImage* dest, const Taps& taps, const Rect& sr, const FRect& bounds, float x, float y,
                float cx, float cy, double cosA, double sinA, const Tint& tint) {
    uint32_t* bits = dest->Bits();
    const size_t pitch = size_t(dest->mWidth);
    const int du = TruncToInt(cosA * 65536), dv = TruncToInt(sinA * 65536);
    const int top = int(bounds.y);
    const int c0 = int(bounds.x);
    const int lastIndex = int(bounds.width - 1);
    for (int i = 0; float(i) < bounds.height; ++i) {
        const int r = top + i;
        const double ex = double(c0) - cx - x;
        const double ey = double(r) - cy - y;
        int u = TruncToInt((cx + ex * cosA - ey * sinA) * 65536);
        int v = TruncToInt((cy + ex * sinA + ey * cosA) * 65536);
        int64_t f = 0, l = lastIndex;
        if (!CutSpan(u, du, sr.width, true, f, l) || !CutSpan(v, dv, sr.height, false, f, l) || f > l) continue;
        u += int(f) * du;
        v += int(f) * dv;
        uint32_t* d = bits + size_t(r) * pitch + size_t(c0);
        for (int64_t k = f; k <= l; ++k, u += du, v += dv) {
            Sample s = Bilinear(taps, sr.x, sr.y, u, v);
            if (s.t == 0) continue;
            uint32_t& out = d[k];
            if (Mode == kNormal) {
                out = BlendNormal(out, s);
            } else if (Mode == kNormalTinted) {
                s.t = s.t * tint.alpha / 255;
                if (s.t == 0) continue;
                s.r = s.r * tint.k[0] / 255 * tint.alpha / 255;
                s.g = s.g * tint.k[1] / 255 * tint.alpha / 255;
                s.b = s.b * tint.k[2] / 255 * tint.alpha / 255;
                out = BlendNormal(out, s);
            } else if (Mode == kAdditive) {
                out = Add(out, s.r >> 8, s.g >> 8, s.b >> 8);
            } else {
                out = Add(out, ((s.r >> 8) * tint.k[0]) >> 8, (s.g * tint.k[1]) >> 16, (s.b * tint.k[2]) >> 16);
            }
        }
    }
}

template <typename Taps>
void RotateDispatch(int mode, MemoryImage* dest, const Taps& taps, const Rect& sr, const FRect& bounds, float x,
                    float y, float cx, float cy, double cosA, double sinA, const Tint& tint) {
    switch (mode) {
        case kNormal: RotateRows<Taps, kNormal>(dest, taps, sr, bounds, x, y, cx, cy, cosA, sinA, tint); break;
        case kNormalTinted:
            RotateRows<Taps, kNormalTinted>(dest, taps, sr, bounds, x, y, cx, cy, cosA, sinA, tint);
            break;
        case kAdditive: RotateRows<Taps, kAdditive>(dest, taps, sr, bounds, x, y, cx, cy, cosA, sinA, tint); break;
        default:
            RotateRows<Taps, kAdditiveTinted>(dest, taps, sr, bounds, x, y, cx, cy, cosA, sinA, tint);
            break;
    }
}

}  // namespace

bool MemoryImage::GetRotatedBounds(float x, float y, const Rect& srcRect, const Rect& clip, double angle,
                                   float centerX, float centerY, FRect& bounds) {
    const double c = std::cos(angle), s = std::sin(angle);
    const float cornersX[4] = {0.0f, float(srcRect.width), 0.0f, float(srcRect.width)};
    const float cornersY[4] = {0.0f, 0.0f, float(srcRect.height), float(srcRect.height)};
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const double X = cornersX[i] - centerX, Y = cornersY[i] - centerY;
        const float px = Limit(float(x + centerX + (X * c + Y * s)));
        const float py = Limit(float(y + centerY + (-X * s + Y * c)));
        if (i == 0 || px < minX) minX = px;
        if (i == 0 || px > maxX) maxX = px;
        if (i == 0 || py < minY) minY = py;
        if (i == 0 || py > maxY) maxY = py;
    }
    const FRect box(minX, minY, maxX - minX, maxY - minY);
    bounds = box.Intersection(FRect(float(clip.x), float(clip.y), float(clip.width), float(clip.height)));
    return bounds.width > 0 && bounds.height > 0;
}

void MemoryImage::BlitAtFloat(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                              const Color& color, int drawMode) {
    BlitRotated(src, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BlitRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                              const Color& color, int drawMode, double angle, float centerX, float centerY) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source || (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE)) return;
    // The source rectangle must lie in the source; the clip in this image.
    if (srcRect.width <= 0 || srcRect.height <= 0 || srcRect.x < 0 || srcRect.y < 0 ||
        srcRect.x + srcRect.width > source->mWidth || srcRect.y + srcRect.height > source->mHeight)
        return;
    const Rect area = clip.Intersection(Rect(0, 0, mWidth, mHeight));
    FRect bounds;
    if (!GetRotatedBounds(x, y, srcRect, area, angle, centerX, centerY, bounds)) return;

    const bool white = color.red == 255 && color.green == 255 && color.blue == 255 && color.alpha == 255;
    Tint tint{};
    tint.alpha = ClampChannel(color.alpha);
    int mode;
    if (drawMode == DRAWMODE_NORMAL) {
        mode = white ? kNormal : kNormalTinted;
        tint.k[0] = ClampChannel(color.red);
        tint.k[1] = ClampChannel(color.green);
        tint.k[2] = ClampChannel(color.blue);
    } else {
        mode = white ? kAdditive : kAdditiveTinted;
        tint.k[0] = ClampChannel(color.red) * tint.alpha / 255;
        tint.k[1] = ClampChannel(color.green) * tint.alpha / 255;
        tint.k[2] = ClampChannel(color.blue) * tint.alpha / 255;
    }
    PixelData();
    const double c = std::cos(angle), s = std::sin(angle);
    if (source->IsPalettized()) {
        PaletteTaps taps{source->ColorTable(), source->ColorIndices(), size_t(source->mWidth)};
        RotateDispatch(mode, this, taps, srcRect, bounds, x, y, centerX, centerY, c, s, tint);
    } else {
        DirectTaps taps{source->PixelData(), size_t(source->mWidth)};
        RotateDispatch(mode, this, taps, srcRect, bounds, x, y, centerX, centerY, c, s, tint);
    }
    BitsChanged();
}

}  // namespace Brisk
