#pragma once
// Several pixels at a time for the span loop of point-sampled, colour-modulated
// blends into 32-bit xRGB (key 13 into 0x888): the pixel loop of turned and
// scaled pictures on the screen, particles above all. Texels are read as the
// one-pixel loop reads them (same index, same check against the texture's
// size); the modulation, the thresholds and the blend are done in 16-bit
// lanes, whose products and shifts are those of the one-pixel operation, so
// every pixel gets the same value. Four pixels per step with SSE2, eight with
// AVX2 and sixteen with AVX-512 where the processor has them.
#include <cstdint>
#include <type_traits>

#include "engine/base/SimdLevel.h"
#include "engine/rasterizer/PixelFormats.h"
#include "engine/rasterizer/PixelOps.h"
#include "engine/rasterizer/RasterTypes.h"
#include "engine/rasterizer/TexelFetch.h"

#include <emmintrin.h>

namespace raster {

template <class Kind>
struct IsBlendModulate888 : std::false_type {};
template <bool Grey>
struct IsBlendModulate888<BlendModulateKind<Format888, Grey>> : std::true_type {};

// What the AVX2 span needs besides the texture and the start, the same for
// every span of a triangle, so made once per triangle: the steps of the
// eight lanes (lane i is i steps on) and the colour in 16-bit lanes.
struct Span888Steps {
    alignas(32) uint32_t du[8];
    alignas(32) uint32_t dv[8];
    alignas(32) uint16_t colour[16];  // b, g, r, 0 of two pixels, twice
    uint32_t alpha = 0;
    uint32_t stepU = 0, stepV = 0;
    bool ready = false;

    void Make(uint32_t stepU_, uint32_t stepV_, const ModulateColor& c) {
        stepU = stepU_;
        stepV = stepV_;
        for (uint32_t i = 0; i < 8; ++i) {
            du[i] = i * stepU;
            dv[i] = i * stepV;
        }
        for (int i = 0; i < 16; i += 4) {
            colour[i] = uint16_t(c.blue);
            colour[i + 1] = uint16_t(c.green);
            colour[i + 2] = uint16_t(c.red);
            colour[i + 3] = 0;
        }
        alpha = uint32_t(c.alpha);
        ready = true;
    }
};

// A span waiting to be drawn: n pixels from px, the first at (u, v).
struct PendingSpan888 {
    uint32_t* px;
    int32_t n;
    uint32_t u, v;
};

// The AVX2 form of the span below (SpanBlend888Avx2.cpp) over `count` spans
// that share their steps and colour (`steps`), as a triangle's spans do;
// drawn one after the other in one loop, so that the reads of one span
// overlap the blending of the one before. Call it only where
// Avx2SpanApplies.
void SpansBlendModulate888Avx2(const PendingSpan888* spans, int count, const Span888Steps& steps,
                               const TextureDesc& tex);

// The AVX-512 form (SpanBlend888Avx512.cpp): sixteen pixels a step, so that
// most spans of small pictures take one step with no branch inside; lanes
// are written only where they draw. Call it only where Avx2SpanApplies and
// Brisk::UseAvx512().
void SpansBlendModulate888Avx512(const PendingSpan888* spans, int count, const Span888Steps& steps,
                                 const TextureDesc& tex);

// Whether the wide spans (AVX2, or AVX-512 above it) may draw with this
// texture: the processor has them (and no cap holds them back), and texel
// indexes fit the gather's signed 32 bits.
inline bool Avx2SpanApplies(const TextureDesc& tex) { return Brisk::UseAvx2() && tex.size < 0x80000000u; }

// The spans with the widest of the two forms the processor has.
inline void SpansBlendModulate888Wide(const PendingSpan888* spans, int count, const Span888Steps& steps,
                                      const TextureDesc& tex) {
    if (Brisk::UseAvx512())
        SpansBlendModulate888Avx512(spans, count, steps, tex);
    else
        SpansBlendModulate888Avx2(spans, count, steps, tex);
}

// Four pixels of the span with SSE2: `t` the texels, `d` the destination.
inline __m128i BlendModulate888x4(__m128i t, __m128i d, const ModulateColor& c) {
    const __m128i zero = _mm_setzero_si128();
    // Lanes b, g, r, a of two pixels; a 0 makes the modulated top byte 0.
    const __m128i colour = _mm_set_epi16(0, short(c.red), short(c.green), short(c.blue), 0, short(c.red),
                                         short(c.green), short(c.blue));
    const __m128i full = _mm_set1_epi16(255);
    // Per channel (x * y) >> 8 of values up to 255: exact in 16-bit lanes.
    auto scale = [](__m128i x, __m128i y) { return _mm_srli_epi16(_mm_mullo_epi16(x, y), 8); };
    // The factors of two pixels spread over their four lanes each.
    auto spread = [](__m128i pairs) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, 0), 0); };
    auto select = [](__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    };
    const __m128i ta = _mm_srli_epi32(t, 24);
    const __m128i drawn = _mm_cmpgt_epi32(ta, _mm_set1_epi32(int(kSkipAlpha)));
    // f = (colour alpha x texel alpha) >> 8; both at most 255.
    const __m128i f = _mm_srli_epi32(_mm_mullo_epi16(ta, _mm_set1_epi32(c.alpha)), 8);
    const __m128i opaque = _mm_cmpgt_epi32(f, _mm_set1_epi32(int(kOpaqueFactor) - 1));
    const __m128i mLo = scale(_mm_unpacklo_epi8(t, zero), colour);
    const __m128i mHi = scale(_mm_unpackhi_epi8(t, zero), colour);
    const __m128i fLo = spread(_mm_unpacklo_epi32(f, f));
    const __m128i fHi = spread(_mm_unpackhi_epi32(f, f));
    const __m128i bLo = _mm_add_epi16(scale(mLo, fLo), scale(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, fLo)));
    const __m128i bHi = _mm_add_epi16(scale(mHi, fHi), scale(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, fHi)));
    const __m128i blended = _mm_or_si128(_mm_packus_epi16(bLo, bHi), _mm_set1_epi32(int(0xFF000000u)));
    const __m128i modulated = _mm_packus_epi16(mLo, mHi);
    return select(drawn, select(opaque, modulated, blended), d);
}

// Draws px .. end - 1 with the texel under (u, v), stepping by (du, dv) per
// pixel, as `kind` (a BlendModulateKind over Format888) would pixel by pixel.
template <class Kind>
void SpanBlendModulate888Sse2(uint32_t* px, uint32_t* const end, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                              const TextureDesc& tex, const Kind& kind) {
    auto fetch = [&] {
        const uint32_t t = PointFetch(tex.texels, tex.width, tex.size, u, v);
        u += du;
        v += dv;
        return t;
    };
    const __m128i skipAtOrBelow = _mm_set1_epi32(int(kSkipAlpha));
    while (end - px >= 4) {
        // Built in registers: a store of four texels read back as one vector
        // would stall on every step.
        const uint32_t t0 = fetch(), t1 = fetch(), t2 = fetch(), t3 = fetch();
        const __m128i t = _mm_setr_epi32(int(t0), int(t1), int(t2), int(t3));
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(_mm_srli_epi32(t, 24), skipAtOrBelow)) != 0) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px), BlendModulate888x4(t, d, kind.c));
        }
        px += 4;
    }
    if (px < end) {
        // The last one to three pixels through a copy: texels past the span
        // are 0 and leave their lanes alone.
        const int n = int(end - px);
        alignas(16) uint32_t t[4] = {0, 0, 0, 0}, d[4] = {0, 0, 0, 0};
        for (int i = 0; i < n; ++i) {
            t[i] = fetch();
            d[i] = px[i];
        }
        const __m128i out = BlendModulate888x4(_mm_load_si128(reinterpret_cast<const __m128i*>(t)),
                                               _mm_load_si128(reinterpret_cast<const __m128i*>(d)), kind.c);
        _mm_store_si128(reinterpret_cast<__m128i*>(d), out);
        for (int i = 0; i < n; ++i) px[i] = d[i];
    }
}

// The same with the widest form the processor has (one pixel at a time
// under a Scalar cap).
template <class Kind>
void SpanBlendModulate888(uint32_t* px, uint32_t* const end, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                          const TextureDesc& tex, const Kind& kind) {
    if (Avx2SpanApplies(tex)) {
        Span888Steps steps;
        steps.Make(du, dv, kind.c);
        const PendingSpan888 span{px, int32_t(end - px), u, v};
        SpansBlendModulate888Wide(&span, 1, steps, tex);
    } else if (Brisk::UseVectors()) {
        SpanBlendModulate888Sse2(px, end, u, v, du, dv, tex, kind);
    } else {
        for (; px < end; ++px, u += du, v += dv) kind(px, PointFetch(tex.texels, tex.width, tex.size, u, v));
    }
}

}  // namespace raster
