// Sixteen pixels at a time of the key-13 span into 0x888 (see SpanBlend888.h),
// compiled for AVX-512 and called only on processors that have it. The
// arithmetic is the AVX2 form's, lane for lane. Spans of small turned pictures
// are mostly under sixteen pixels: one step each, with no branch on what the
// texels hold, so the processor can overlap the texel reads of one span with
// the blending of the spans before it. Blocks whose texels are all skipped
// are blended anyway and stored nowhere.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "engine/rasterizer/SpanBlend888.h"

// The compiler's own "undefined" register idiom in its 512-bit shift helpers
// reads as uninitialised once inlined here.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace raster {

namespace {

#define RASTER_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

RASTER_AVX512 inline __m512i Scale16(__m512i x, __m512i y) { return _mm512_srli_epi16(_mm512_mullo_epi16(x, y), 8); }

}  // namespace

RASTER_AVX512 void SpansBlendModulate888Avx512(const PendingSpan888* spans, int count, const Span888Steps& steps,
                                               const TextureDesc& tex) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // Lane i is i steps on; sums and products wrap in 32 bits, as the
    // one-pixel loop's do.
    const __m512i laneU = _mm512_mullo_epi32(lane, _mm512_set1_epi32(int(steps.stepU)));
    const __m512i laneV = _mm512_mullo_epi32(lane, _mm512_set1_epi32(int(steps.stepV)));
    const __m512i du16 = _mm512_set1_epi32(int(steps.stepU * 16)), dv16 = _mm512_set1_epi32(int(steps.stepV * 16));
    const __m512i width = _mm512_set1_epi32(int(tex.width));
    const __m512i size = _mm512_set1_epi32(int(tex.size));
    const int* texels = reinterpret_cast<const int*>(tex.texels);
    // b, g, r, 0 in 16-bit lanes, the same for every pixel.
    const __m512i colour = _mm512_set1_epi64(int64_t(uint64_t(steps.colour[0]) | uint64_t(steps.colour[1]) << 16 |
                                                     uint64_t(steps.colour[2]) << 32));
    const __m512i colourAlpha = _mm512_set1_epi32(int(steps.alpha));
    const __m512i skipAtOrBelow = _mm512_set1_epi32(int(kSkipAlpha));
    const __m512i opaqueAbove = _mm512_set1_epi32(int(kOpaqueFactor) - 1);
    const __m512i full = _mm512_set1_epi16(255);
    const __m512i topByte = _mm512_set1_epi32(int(0xFF000000u));
    // Each pixel's factor into the four 16-bit lanes of its channels: bytes
    // 0 and 4 (pixels 0 and 1 of a 128-bit lane) for the low half, 8 and 12
    // for the high half.
    const __m512i spreadLo = _mm512_set4_epi32(int(0xFF04FF04u), int(0xFF04FF04u), int(0xFF00FF00u), int(0xFF00FF00u));
    const __m512i spreadHi = _mm512_set4_epi32(int(0xFF0CFF0Cu), int(0xFF0CFF0Cu), int(0xFF08FF08u), int(0xFF08FF08u));

    const __m512i lane8 = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i laneU8 = _mm512_mullo_epi32(lane8, _mm512_set1_epi32(int(steps.stepU)));
    const __m512i laneV8 = _mm512_mullo_epi32(lane8, _mm512_set1_epi32(int(steps.stepV)));
    const __m512i du8 = _mm512_set1_epi32(int(steps.stepU * 8)), dv8 = _mm512_set1_epi32(int(steps.stepV * 8));

    // The pixels under `inSpan` with u and v in uu and vv: their blend with
    // the destination `d`, and the lanes that draw.
    auto blend = [&](__m512i uu, __m512i vv, __mmask16 inSpan, __m512i d, __mmask16& drawn) RASTER_AVX512 {
        // Texel index (v >> 16) x width + (u >> 16), in 32 bits; read only
        // below the texture's size, 0 elsewhere.
        const __m512i index =
            _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(vv, 16), width), _mm512_srli_epi32(uu, 16));
        const __mmask16 inside = _mm512_mask_cmplt_epu32_mask(inSpan, index, size);
        const __m512i t = _mm512_mask_i32gather_epi32(zero, inside, index, texels, 4);
        const __m512i ta = _mm512_srli_epi32(t, 24);
        drawn = _mm512_cmpgt_epi32_mask(ta, skipAtOrBelow);
        // f = (colour alpha x texel alpha) >> 8; both at most 255.
        const __m512i f = _mm512_srli_epi32(_mm512_mullo_epi16(ta, colourAlpha), 8);
        const __mmask16 opaque = _mm512_cmpgt_epi32_mask(f, opaqueAbove);
        const __m512i mLo = Scale16(_mm512_unpacklo_epi8(t, zero), colour);
        const __m512i mHi = Scale16(_mm512_unpackhi_epi8(t, zero), colour);
        const __m512i fLo = _mm512_shuffle_epi8(f, spreadLo);
        const __m512i fHi = _mm512_shuffle_epi8(f, spreadHi);
        const __m512i bLo =
            _mm512_add_epi16(Scale16(mLo, fLo), Scale16(_mm512_unpacklo_epi8(d, zero), _mm512_sub_epi16(full, fLo)));
        const __m512i bHi =
            _mm512_add_epi16(Scale16(mHi, fHi), Scale16(_mm512_unpackhi_epi8(d, zero), _mm512_sub_epi16(full, fHi)));
        const __m512i blended = _mm512_or_si512(_mm512_packus_epi16(bLo, bHi), topByte);
        const __m512i modulated = _mm512_packus_epi16(mLo, mHi);
        return _mm512_mask_blend_epi32(opaque, blended, modulated);
    };
    // The lanes of the next eight pixels of a span with `left` to go (none
    // once it is done).
    auto eight = [](int32_t left) { return __mmask8((1u << std::clamp(left, 0, 8)) - 1); };

    const PendingSpan888* span = spans;
    // Two spans at a time, eight pixels of each a step: rows of a small
    // triangle are short, so this fills lanes that a span alone leaves empty.
    for (; span + 1 < spans + count; span += 2) {
        uint32_t* pa = span[0].px;
        uint32_t* pb = span[1].px;
        __m512i uu = _mm512_add_epi32(
            _mm512_inserti64x4(_mm512_set1_epi32(int(span[0].u)), _mm256_set1_epi32(int(span[1].u)), 1), laneU8);
        __m512i vv = _mm512_add_epi32(
            _mm512_inserti64x4(_mm512_set1_epi32(int(span[0].v)), _mm256_set1_epi32(int(span[1].v)), 1), laneV8);
        for (int32_t la = span[0].n, lb = span[1].n; la > 0 || lb > 0; la -= 8, lb -= 8, pa += 8, pb += 8) {
            const __mmask8 ma = eight(la), mb = eight(lb);
            const __mmask16 inSpan = __mmask16(ma | unsigned(mb) << 8);
            const __m512i d = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_maskz_loadu_epi32(ma, pa)),
                                                 _mm256_maskz_loadu_epi32(mb, pb), 1);
            __mmask16 drawn;
            const __m512i out = blend(uu, vv, inSpan, d, drawn);
            _mm256_mask_storeu_epi32(pa, __mmask8(drawn), _mm512_castsi512_si256(out));
            _mm256_mask_storeu_epi32(pb, __mmask8(drawn >> 8), _mm512_extracti64x4_epi64(out, 1));
            uu = _mm512_add_epi32(uu, du8);
            vv = _mm512_add_epi32(vv, dv8);
        }
    }
    // The last one alone, sixteen pixels a step.
    for (; span < spans + count; ++span) {
        uint32_t* px = span->px;
        __m512i uu = _mm512_add_epi32(_mm512_set1_epi32(int(span->u)), laneU);
        __m512i vv = _mm512_add_epi32(_mm512_set1_epi32(int(span->v)), laneV);
        for (int32_t left = span->n; left > 0; left -= 16, px += 16) {
            const __mmask16 inSpan = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
            __mmask16 drawn;
            const __m512i out = blend(uu, vv, inSpan, _mm512_maskz_loadu_epi32(inSpan, px), drawn);
            _mm512_mask_storeu_epi32(px, drawn, out);
            uu = _mm512_add_epi32(uu, du16);
            vv = _mm512_add_epi32(vv, dv16);
        }
    }
}

}  // namespace raster
