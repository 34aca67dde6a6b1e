// Rotated and float-position copies of memory images: the shared rotated row
// walk (RotatedSpans.h) with the memory image's blend formulas.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SourceTaps.h"
#include "engine/graphics/PixelBlend.h"
#include "engine/graphics/RotatedSpans.h"

namespace Brisk {

using namespace blend;

namespace {

float Limit(float v) { return std::min(std::max(v, -10000000.0f), 10000000.0f); }

// Normal blend of a sample: nearly opaque samples are stored; otherwise the
// composed alpha divides the blended channels.
inline uint32_t BlendNormal(uint32_t d, const rotated::Sample& s) {
    // Samples with t above 250 are treated as fully covering: each channel sum is shifted down to
    // a byte and alpha is stored as 255, whatever the destination holds.
    if (s.t > 250) return Pack(255, s.p[0] >> 8, s.p[1] >> 8, s.p[2] >> 8);
    const uint32_t da = Alpha(d);
    // it is the destination's remaining share, 256 minus the sample coverage t.
    const uint32_t it = 256 - s.t;
    // Composed alpha on a 1..256 style scale; for example, da = 0 and t = 128 give it = 128 and
    // outA = 256 - 256 * 128 / 256 = 128, while da = 255 makes the product term 0 and outA = 256.
    const uint32_t outA = 256 - ((256 - da) * it) / 256;
    // Each channel is the destination channel weighted by its alpha and by it, plus the sample's
    // byte channel times 256, all divided by outA; Sat keeps the quotient within a channel.
    auto ch = [&](uint32_t dc, uint32_t p) { return Sat((((dc * da) / 256) * it + (p / 256) * 256) / outA); };
    // outA can reach 256 (when da is 255), so it is stored minus one to fit a byte.
    return Pack(outA - 1, ch(Red(d), s.p[0]), ch(Green(d), s.p[1]), ch(Blue(d), s.p[2]));
}

// BlitRotated picks the plain forms when the colour is opaque white and the tinted forms
// otherwise; drawMode chooses normal or additive.
enum RotateMode { kNormal, kNormalTinted, kAdditive, kAdditiveTinted };

// Per-call colour values prepared once in BlitRotated so the per-pixel lambda only multiplies.
struct Tint {
    uint32_t alpha;     // colour alpha, 0..255
    uint32_t k[3];      // normal: channels 0..255; additive: channel x alpha / 255
};

// Mode is a template argument, so each instantiation keeps one branch of the lambda; the walk
// hands every destination pixel it reaches, with its sample, to that lambda.
template <typename Taps, int Mode>
void RotateRows(MemoryImage* dest, const Taps& taps, const rotated::Placement& at, const Tint& tint) {
    uint32_t* bits = dest->Bits();
    // Rows are mWidth pixels apart, with no padding between them.
    const size_t pitch = size_t(dest->mWidth);
    auto rowAt = [bits, pitch](int r) { return bits + size_t(r) * pitch; };
    rotated::WalkRotatedRows(at, taps, rotated::PlainTapAlpha{}, rowAt, [&tint](uint32_t& out, rotated::Sample s) {
        if (Mode == kNormal) {
            out = BlendNormal(out, s);
        } else if (Mode == kNormalTinted) {
            // Coverage is scaled by the colour alpha: t = 200 with alpha 128 gives 100. A result
            // of 0 leaves the pixel as it is.
            s.t = s.t * tint.alpha / 255;
            if (s.t == 0) return;
            // Each 16-bit channel sum is scaled by the tint channel and then by the alpha: 200 <<
            // 8 = 51200 with k = 128 and alpha 255 gives 25700, which is byte 100.
            for (int c = 0; c < 3; ++c) s.p[c] = s.p[c] * tint.k[c] / 255 * tint.alpha / 255;
            out = BlendNormal(out, s);
        } else if (Mode == kAdditive) {
            out = Add(out, s.p[0] >> 8, s.p[1] >> 8, s.p[2] >> 8);
        } else {
            // k already carries the colour alpha, so each channel comes out as about byte times k
            // / 256; byte 200 with k = 255 adds 199.
            out = Add(out, ((s.p[0] >> 8) * tint.k[0]) >> 8, (s.p[1] * tint.k[1]) >> 16, (s.p[2] * tint.k[2]) >> 16);
        }
    });
}

// Turns the runtime mode into one of the four instantiations; any value other than the first three
// is drawn as additive tinted.
template <typename Taps>
void RotateDispatch(int mode, MemoryImage* dest, const Taps& taps, const rotated::Placement& at, const Tint& tint) {
    switch (mode) {
        case kNormal: RotateRows<Taps, kNormal>(dest, taps, at, tint); break;
        case kNormalTinted: RotateRows<Taps, kNormalTinted>(dest, taps, at, tint); break;
        case kAdditive: RotateRows<Taps, kAdditive>(dest, taps, at, tint); break;
        default: RotateRows<Taps, kAdditiveTinted>(dest, taps, at, tint); break;
    }
}

}  // namespace

// Rotates the four corners of the source rectangle (in its own coordinates) about (centerX,
// centerY), offsets them by (x, y), and clips their axis-aligned box. With angle pi/2, centre 0
// and a 10x4 rectangle, the box is about x..x+4 by y-10..y.
bool MemoryImage::GetRotatedBounds(float x, float y, const Rect& srcRect, const Rect& clip, double angle,
                                   float centerX, float centerY, FRect& bounds) {
    const double c = std::cos(angle), s = std::sin(angle);
    const float cornersX[4] = {0.0f, float(srcRect.width), 0.0f, float(srcRect.width)};
    const float cornersY[4] = {0.0f, 0.0f, float(srcRect.height), float(srcRect.height)};
    // The initial zeros are overwritten by the first corner (i == 0).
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
    // The integer clip is converted to floats before the intersection.
    bounds = box.Intersection(FRect(float(clip.x), float(clip.y), float(clip.width), float(clip.height)));
    // Returns false when nothing of the rotated box lies inside the clip.
    return bounds.width > 0 && bounds.height > 0;
}

void MemoryImage::BlitAtFloat(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                              const Color& color, int drawMode) {
    // Angle zero gives cos 1 and sin 0, so the centre does not change any position.
    BlitRotated(src, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BlitRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                              const Color& color, int drawMode, double angle, float centerX, float centerY) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    // Sources that are not memory images, and draw modes other than normal and additive, draw
    // nothing.
    if (!source || (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE)) return;
    // The source rectangle must lie in the source; the clip in this image.
    if (srcRect.width <= 0 || srcRect.height <= 0 || srcRect.x < 0 || srcRect.y < 0 ||
        srcRect.x + srcRect.width > source->mWidth || srcRect.y + srcRect.height > source->mHeight)
        return;
    // The clip is narrowed to this image before the bounds are worked out.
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
        // Additive tints fold the alpha into each channel once per call: red 200 with alpha 128
        // gives k = 100.
        tint.k[0] = ClampChannel(color.red) * tint.alpha / 255;
        tint.k[1] = ClampChannel(color.green) * tint.alpha / 255;
        tint.k[2] = ClampChannel(color.blue) * tint.alpha / 255;
    }
    PixelData();
    // The cosine and sine come from the same angle as in GetRotatedBounds, so the walk and the
    // bounds agree.
    const rotated::Placement at{srcRect, bounds, x, y, centerX, centerY, std::cos(angle), std::sin(angle)};
    // Palettized sources are read through their colour table and indices; all others are read from
    // their pixel words.
    if (source->IsPalettized()) {
        PaletteTaps taps{source->ColorTable(), source->ColorIndices(), size_t(source->mWidth)};
        RotateDispatch(mode, this, taps, at, tint);
    } else {
        DirectTaps taps{source->PixelData(), size_t(source->mWidth)};
        RotateDispatch(mode, this, taps, at, tint);
    }
    BitsChanged();
}

}  // namespace Brisk
