#pragma once
// Four pixels at a time for the span loop of point-sampled, colour-modulated
// blends into 32-bit xRGB (key 13 into 0x888): the pixel loop of turned and
// scaled pictures on the screen, particles above all. Texels are read one by
// one as the one-pixel loop reads them; the modulation, the thresholds and
// the blend are done with SSE2 in 16-bit lanes, whose products and shifts are
// those of the one-pixel operation, so every pixel gets the same value.
#include <cstdint>
#include <type_traits>

#include "engine/rasterizer/PixelFormats.h"
#include "engine/rasterizer/PixelOps.h"
#include "engine/rasterizer/RasterTypes.h"
#include "engine/rasterizer/TexelFetch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

template <class Kind>
struct IsBlendModulate888 : std::false_type {};
template <bool Grey>
struct IsBlendModulate888<BlendModulateKind<Format888, Grey>> : std::true_type {};

// Draws px .. end - 1 with the texel under (u, v), stepping by (du, dv) per
// pixel, as `kind` (a BlendModulateKind over Format888) would pixel by pixel.
template <class Kind>
void SpanBlendModulate888(uint32_t* px, uint32_t* const end, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                          const TextureDesc& tex, const Kind& kind) {
#if defined(__SSE2__)
    const ModulateColor& c = kind.c;
    const __m128i zero = _mm_setzero_si128();
    // Lanes b, g, r, a of two pixels; a 0 makes the modulated top byte 0.
    const __m128i colour = _mm_set_epi16(0, short(c.red), short(c.green), short(c.blue), 0, short(c.red),
                                         short(c.green), short(c.blue));
    const __m128i colourAlpha = _mm_set1_epi32(c.alpha);
    const __m128i skipAtOrBelow = _mm_set1_epi32(int(kSkipAlpha));
    const __m128i opaqueAbove = _mm_set1_epi32(int(kOpaqueFactor) - 1);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i topByte = _mm_set1_epi32(int(0xFF000000u));
    // Per channel (x * y) >> 8 of values up to 255: exact in 16-bit lanes.
    auto scale = [](__m128i x, __m128i y) { return _mm_srli_epi16(_mm_mullo_epi16(x, y), 8); };
    // The factors of two pixels spread over their four lanes each.
    auto spread = [](__m128i pairs) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, 0), 0); };
    auto select = [](__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    };
    while (end - px >= 4) {
        alignas(16) uint32_t texels[4];
        for (uint32_t& t : texels) {
            t = PointFetch(tex.texels, tex.width, tex.size, u, v);
            u += du;
            v += dv;
        }
        const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(texels));
        const __m128i ta = _mm_srli_epi32(t, 24);
        const __m128i drawn = _mm_cmpgt_epi32(ta, skipAtOrBelow);
        if (_mm_movemask_epi8(drawn) != 0) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
            // f = (colour alpha x texel alpha) >> 8; both at most 255.
            const __m128i f = _mm_srli_epi32(_mm_mullo_epi16(ta, colourAlpha), 8);
            const __m128i opaque = _mm_cmpgt_epi32(f, opaqueAbove);
            const __m128i mLo = scale(_mm_unpacklo_epi8(t, zero), colour);
            const __m128i mHi = scale(_mm_unpackhi_epi8(t, zero), colour);
            const __m128i fLo = spread(_mm_unpacklo_epi32(f, f));
            const __m128i fHi = spread(_mm_unpackhi_epi32(f, f));
            const __m128i bLo = _mm_add_epi16(scale(mLo, fLo), scale(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, fLo)));
            const __m128i bHi = _mm_add_epi16(scale(mHi, fHi), scale(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, fHi)));
            const __m128i blended = _mm_or_si128(_mm_packus_epi16(bLo, bHi), topByte);
            const __m128i modulated = _mm_packus_epi16(mLo, mHi);
            const __m128i out = select(drawn, select(opaque, modulated, blended), d);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px), out);
        }
        px += 4;
    }
#endif
    for (; px < end; ++px) {
        kind(px, PointFetch(tex.texels, tex.width, tex.size, u, v));
        u += du;
        v += dv;
    }
}

}  // namespace raster
