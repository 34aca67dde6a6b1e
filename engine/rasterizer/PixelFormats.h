#pragma once
// The last step of a pixel in each destination format: how a source colour
// (0xAARRGGBB) is written opaque, and how it is blended with the destination
// pixel, straight (not yet weighted by its alpha) or premultiplied. Channels
// are handled two at a time in packed 32-bit words; the packed arithmetic
// equals the per-channel formulas exactly (no product reaches a neighbour).
#include <algorithm>
#include <cstdint>

namespace raster {

// Per channel (X.ch x f) >> 8, two channels per multiply; f <= 256.
inline uint32_t ScaleChannels(uint32_t x, uint32_t f) {
    return ((((x & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu) | ((((x & 0x0000FF00u) * f) >> 8) & 0x0000FF00u);
}

// 32-bit xRGB (0x888): the top byte is never read.
struct Format888 {
    using Pixel = uint32_t;
    static constexpr int kCode = 0x888;

    // A texel written as stored (copy, and the direct write of unmodulated keys).
    static void WriteTexel(Pixel* d, uint32_t t) { *d = t; }
    // The direct write of a modulated colour: top byte 0.
    static void WriteModulated(Pixel* d, uint32_t m) { *d = m & 0x00FFFFFFu; }
    // An opaque vertex colour.
    static void WriteGouraud(Pixel* d, uint32_t rgb) { *d = 0xFF000000u | rgb; }
    // Per channel ((S x f) >> 8) + ((D x (255 - f)) >> 8), top byte 0xFF; f <= 240.
    static void BlendStraight(Pixel* d, uint32_t s, uint32_t f) {
        *d = 0xFF000000u | (ScaleChannels(s, f) + ScaleChannels(*d, 255 - f));
    }
    // Per channel S + ((D x (255 - f)) >> 8), top byte 0xFF; S.ch <= f.
    static void BlendPremultiplied(Pixel* d, uint32_t s, uint32_t f) {
        *d = 0xFF000000u | ((s & 0x00FFFFFFu) + ScaleChannels(*d, 255 - f));
    }
};

// 32-bit ARGB (0x8888): the source is composited over a destination that has
// its own alpha; colours are stored not premultiplied.
struct Format8888 {
    using Pixel = uint32_t;
    static constexpr int kCode = 0x8888;

    static void WriteTexel(Pixel* d, uint32_t t) { *d = t; }
    // A nearly opaque modulated source is written opaque.
    static void WriteModulated(Pixel* d, uint32_t m) { *d = 0xFF000000u | m; }
    static void WriteGouraud(Pixel* d, uint32_t rgb) { *d = 0xFF000000u | rgb; }

    // Source over destination: coverage K = 256 - (256 - Da)(256 - A) / 256,
    // colour = (source part + (D.ch x Da / 256) x (256 - A)) / K, alpha K - 1.
    // The source part is (S.ch x A / 256) x 256 for a straight source and
    // S.ch x 256 for a premultiplied one. When K is 0 (a source of alpha 0
    // over a fully transparent pixel) nothing is added and the pixel stays.
    template <bool Premultiplied>
    static void BlendOver(Pixel* d, uint32_t s, uint32_t A) {
        const uint32_t D = *d;
        const uint32_t da = D >> 24;
        const uint32_t ia = 256 - A;
        const uint32_t K = 256 - (((256 - da) * ia) >> 8);
        if (K == 0) return;
        // floor(x / K) for x < 2^17 as one multiply: m = ceil(2^32 / K) is
        // exact there, since (m x K - 2^32) x x < 2^32.
        const uint64_t m = uint64_t(0xFFFFFFFFu / K) + 1;
        auto channel = [&](int shift) -> uint32_t {
            const uint32_t sc = (s >> shift) & 0xFF;
            const uint32_t dc = (D >> shift) & 0xFF;
            const uint32_t src = Premultiplied ? (sc << 8) : (((sc * A) >> 8) << 8);
            const uint32_t x = src + ((dc * da) >> 8) * ia;
            return std::min(uint32_t((x * m) >> 32), 255u);
        };
        *d = ((K - 1) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
    }
    static void BlendStraight(Pixel* d, uint32_t s, uint32_t A) { BlendOver<false>(d, s, A); }
    static void BlendPremultiplied(Pixel* d, uint32_t s, uint32_t A) { BlendOver<true>(d, s, A); }
};

// 16-bit formats: the destination's fields are scaled in their own width with
// the 5-bit weight W = (255 - A) >> 3 and the weighted source fields added.
template <uint32_t RedMask, uint32_t GreenMask, int RedShift, int GreenShift, int Code>
struct Format16 {
    using Pixel = uint16_t;
    static constexpr int kCode = Code;
    static constexpr uint32_t kRedBlue = RedMask | 0x001Fu;

    // Top bits of each channel of 0xAARRGGBB, by truncation; alpha dropped.
    static uint32_t Pack(uint32_t c) {
        return ((c >> RedShift) & RedMask) | ((c >> GreenShift) & GreenMask) | ((c >> 3) & 0x001Fu);
    }
    // Each field f becomes (f x W) >> 5, two fields per multiply.
    static uint32_t ScaleDest(uint32_t d, uint32_t W) {
        return ((((d & kRedBlue) * W) >> 5) & kRedBlue) | ((((d & GreenMask) * W) >> 5) & GreenMask);
    }
    // Per channel s = (c x A) >> 8, then cut to the field's width.
    static uint32_t WeightSource(uint32_t c, uint32_t A) {
        const uint32_t x = (((c & 0x00FF00FFu) * A) >> 8) & 0x00FF00FFu;
        const uint32_t g = (((c & 0x0000FF00u) * A) >> (GreenShift + 8)) & GreenMask;
        return ((x >> RedShift) & RedMask) | g | ((x >> 3) & 0x001Fu);
    }

    static void WriteTexel(Pixel* d, uint32_t t) { *d = Pixel(Pack(t)); }
    static void WriteModulated(Pixel* d, uint32_t m) { *d = Pixel(Pack(m)); }
    static void WriteGouraud(Pixel* d, uint32_t rgb) { *d = Pixel(Pack(rgb)); }
    static void BlendStraight(Pixel* d, uint32_t s, uint32_t A) {
        *d = Pixel(ScaleDest(*d, (255 - A) >> 3) + WeightSource(s, A));
    }
    static void BlendPremultiplied(Pixel* d, uint32_t s, uint32_t A) {
        *d = Pixel(ScaleDest(*d, (255 - A) >> 3) + Pack(s));
    }
};

using Format565 = Format16<0xF800u, 0x07E0u, 8, 5, 0x565>;
using Format555 = Format16<0x7C00u, 0x03E0u, 9, 6, 0x555>;

}  // namespace raster
