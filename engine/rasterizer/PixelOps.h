#pragma once
// Per-pixel operations of the triangle variants, one per kind, over a
// destination format (Format888, Format8888, Format565, Format555). Each
// kind forms the source colour and its blend factor and applies the shared
// thresholds: a texel or sample of alpha 8 or less is skipped, a factor of
// 240 or more is written without blending.
#include <algorithm>
#include <cstdint>

#include "engine/rasterizer/PixelFormats.h"
#include "engine/rasterizer/RasterTypes.h"

namespace raster {

// Per channel (X.ch x C.ch) >> 8; the top byte is 0.
inline uint32_t ModulateTexel(uint32_t x, const ModulateColor& c) {
    return ((((x >> 16) & 0xFF) * uint32_t(c.red)) >> 8) << 16 | ((((x >> 8) & 0xFF) * uint32_t(c.green)) >> 8) << 8 |
           (((x & 0xFF) * uint32_t(c.blue)) >> 8);
}

inline constexpr uint32_t kSkipAlpha = 8;      // source alpha at or below: nothing written
inline constexpr uint32_t kOpaqueFactor = 240;  // factor at or above: written directly

// Key 8: the texel written as it is.
template <class F>
struct CopyKind {
    void operator()(typename F::Pixel* d, uint32_t t) const { F::WriteTexel(d, t); }
};

// Key 9 with a factor of 240 or more: the modulated texel written directly.
template <class F>
struct ModulateOpaqueKind {
    ModulateColor c;
    void operator()(typename F::Pixel* d, uint32_t t) const { F::WriteModulated(d, ModulateTexel(t, c)); }
};

// Key 9 below 240: the modulated texel blended with the colour's factor; the
// texel's own alpha is not used.
template <class F>
struct ModulateBlendKind {
    ModulateColor c;
    uint32_t factor;
    void operator()(typename F::Pixel* d, uint32_t t) const { F::BlendStraight(d, ModulateTexel(t, c), factor); }
};

// Key 12: the texel blended by its own alpha.
template <class F>
struct BlendKind {
    void operator()(typename F::Pixel* d, uint32_t t) const {
        const uint32_t ta = t >> 24;
        if (ta <= kSkipAlpha) return;
        if (ta >= kOpaqueFactor)
            F::WriteTexel(d, t);
        else
            F::BlendStraight(d, t, ta);
    }
};

// Key 13: the modulated texel blended by texel alpha times colour alpha.
// With a grey colour (red = green = blue, white among them) the three
// channels are scaled by two multiplies instead of three: the same values.
template <class F, bool Grey = false>
struct BlendModulateKind {
    ModulateColor c;
    void operator()(typename F::Pixel* d, uint32_t t) const {
        const uint32_t ta = t >> 24;
        if (ta <= kSkipAlpha) return;
        const uint32_t f = (uint32_t(c.alpha) * ta) >> 8;
        const uint32_t m = Grey ? ScaleChannels(t, uint32_t(c.red)) : ModulateTexel(t, c);
        if (f >= kOpaqueFactor)
            F::WriteModulated(d, m);
        else
            F::BlendStraight(d, m, f);
    }
};

// Key 28: the premultiplied bilinear sample over the destination.
template <class F>
struct SmoothBlendKind {
    void operator()(typename F::Pixel* d, uint32_t s) const {
        const uint32_t sa = s >> 24;
        if (sa <= kSkipAlpha) return;
        if (sa >= kOpaqueFactor)
            F::WriteTexel(d, s);
        else
            F::BlendPremultiplied(d, s, sa);
    }
};

// Key 29: the sample times the colour. Below the opaque threshold the
// modulated sample is also scaled by the colour's alpha, so that it stays
// premultiplied by the factor it is blended with (each channel at most the
// factor): in 0x888, 0x565 and 0x555 no sum passes its channel or field. In
// 0x8888 the composite divides by the coverage, which over a transparent
// pixel is the factor itself: a channel equal to the factor comes to 256
// there, and the format holds it at 255.
template <class F>
struct SmoothBlendModulateKind {
    ModulateColor c;
    void operator()(typename F::Pixel* d, uint32_t s) const {
        const uint32_t sa = s >> 24;
        if (sa <= kSkipAlpha) return;
        const uint32_t f = (uint32_t(c.alpha) * sa) >> 8;
        const uint32_t m = ModulateTexel(s, c);
        if (f >= kOpaqueFactor)
            F::WriteModulated(d, m);
        else
            F::BlendPremultiplied(d, ScaleChannels(m, uint32_t(c.alpha)), f);
    }
};

// Keys 2 and 3: the interpolated colour (16.16 channels). Values that the
// frame's rounding carries just outside 0 .. 255.99 are limited to that range.
template <class F>
struct GouraudKind {
    void operator()(typename F::Pixel* d, uint32_t a, uint32_t r, uint32_t g, uint32_t b) const {
        auto limit = [](uint32_t q) { return uint32_t(std::clamp<int32_t>(int32_t(q), 0, 0xFFFFFF)); };
        a = limit(a);
        const uint32_t rgb = (limit(r) & 0xFF0000u) | ((limit(g) >> 8) & 0xFF00u) | (limit(b) >> 16);
        if (a > 0xF00000u)
            F::WriteGouraud(d, rgb);
        else if (a > 8)
            F::BlendStraight(d, rgb, a >> 16);
    }
};

}  // namespace raster
