// Eight pixels at a time of the key-13 span into 0x888 (see SpanBlend888.h),
// compiled for AVX2 and called only on processors that have it.
#include <immintrin.h>

#include <cstddef>

#include "engine/rasterizer/SpanBlend888.h"

namespace raster {

namespace {

// Gives each function below AVX2 code generation without raising the level of the rest of the
// build, so these may run only after the caller has checked for AVX2.
#define RASTER_AVX2 __attribute__((target("avx2")))

// Per 16-bit lane (x * y) >> 8. With both at most 255 the product is at most 65025, which fits an
// unsigned lane, so the logical shift is exact: 200 x 128 = 25600, and 25600 >> 8 = 100.
RASTER_AVX2 inline __m256i Scale16(__m256i x, __m256i y) { return _mm256_srli_epi16(_mm256_mullo_epi16(x, y), 8); }

// The factors of two pixels per 128-bit half spread over their four lanes each.
RASTER_AVX2 inline __m256i Spread(__m256i pairs) {
    // Within each 128-bit half, word 0 fills the low four words and word 4 fills the high four.
    // After unpacking f with itself these hold the two pixels' factors, which matches the
    // unpack-by-byte layout of their channels.
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(pairs, 0), 0);
}

// An aligned load, so it relies on the alignas(32) arrays of Span888Steps.
RASTER_AVX2 inline __m256i Load(const void* p) { return _mm256_load_si256(static_cast<const __m256i*>(p)); }

}  // namespace

RASTER_AVX2 void SpansBlendModulate888Avx2(const PendingSpan888* spans, int count, const Span888Steps& steps,
                                           const TextureDesc& tex) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i laneU = Load(steps.du), laneV = Load(steps.dv);
    // du[1] is stepU, as Make sets it, so this moves every lane on by eight pixels.
    const __m256i du8 = _mm256_set1_epi32(int(steps.du[1] * 8)), dv8 = _mm256_set1_epi32(int(steps.dv[1] * 8));
    const __m256i width = _mm256_set1_epi32(int(tex.width));
    const __m256i signBit = _mm256_set1_epi32(int(0x80000000u));
    // Flipping the sign bit of both sides turns the signed compare into an unsigned one. With size
    // 100, index 0xFFFFFFFF (from a wrapped u or v) becomes 0x7FFFFFFF against 0x80000064, so it
    // is not read.
    const __m256i sizeBiased = _mm256_set1_epi32(int(tex.size ^ 0x80000000u));
    const int* texels = reinterpret_cast<const int*>(tex.texels);
    const __m256i colour = Load(steps.colour);
    const __m256i colourAlpha = _mm256_set1_epi32(int(steps.alpha));
    const __m256i skipAtOrBelow = _mm256_set1_epi32(int(kSkipAlpha));
    const __m256i opaqueAbove = _mm256_set1_epi32(int(kOpaqueFactor) - 1);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i topByte = _mm256_set1_epi32(int(0xFF000000u));

  for (const PendingSpan888* span = spans; span < spans + count; ++span) {
    uint32_t* px = span->px;
    uint32_t* const end = px + span->n;
    // Sums wrap in 32 bits, as the one-pixel loop's do.
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(int(span->u)), laneU);
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(int(span->v)), laneV);
    while (px < end) {
        const std::ptrdiff_t left = end - px;
        // Texel index (v >> 16) x width + (u >> 16), in 32 bits; read only
        // below the texture's size, 0 elsewhere.
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), width), _mm256_srli_epi32(uu, 16));
        // The tail mask sets lane i only while left > i. With left = 3, lanes 0 to 2 draw.
        __m256i inSpan = _mm256_set1_epi32(-1);
        if (left < 8) inSpan = _mm256_cmpgt_epi32(_mm256_set1_epi32(int(left)), lane);
        const __m256i inside = _mm256_and_si256(inSpan, _mm256_cmpgt_epi32(sizeBiased, _mm256_xor_si256(index, signBit)));
        // Lanes outside the span or the texture keep 0 and are never read.
        const __m256i t = _mm256_mask_i32gather_epi32(zero, texels, index, inside, 4);
        const __m256i ta = _mm256_srli_epi32(t, 24);
        const __m256i drawn = _mm256_cmpgt_epi32(ta, skipAtOrBelow);
        // A block with no drawn lane leaves the destination untouched. If it was the last block,
        // the span ends here.
        if (_mm256_testz_si256(drawn, drawn)) {
            if (left <= 8) break;
            uu = _mm256_add_epi32(uu, du8);
            vv = _mm256_add_epi32(vv, dv8);
            px += 8;
            continue;
        }
        // A short tail is read through the mask, so no pixel past end is touched.
        const __m256i d = left >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px))
                                    : _mm256_maskload_epi32(reinterpret_cast<const int*>(px), inSpan);
        // The lanes hold values of at most 255 in their low word and 0 in the high word, so the
        // 16-bit multiply is exact: 255 x 255 = 65025, and 65025 >> 8 = 254.
        const __m256i f = _mm256_srli_epi32(_mm256_mullo_epi16(ta, colourAlpha), 8);
        const __m256i opaque = _mm256_cmpgt_epi32(f, opaqueAbove);
        const __m256i mLo = Scale16(_mm256_unpacklo_epi8(t, zero), colour);
        const __m256i mHi = Scale16(_mm256_unpackhi_epi8(t, zero), colour);
        const __m256i fLo = Spread(_mm256_unpacklo_epi32(f, f));
        const __m256i fHi = Spread(_mm256_unpackhi_epi32(f, f));
        const __m256i bLo =
            _mm256_add_epi16(Scale16(mLo, fLo), Scale16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(full, fLo)));
        const __m256i bHi =
            _mm256_add_epi16(Scale16(mHi, fHi), Scale16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(full, fHi)));
        const __m256i blended = _mm256_or_si256(_mm256_packus_epi16(bLo, bHi), topByte);
        const __m256i modulated = _mm256_packus_epi16(mLo, mHi);
        // Every mask is all ones or all zeros per 32-bit lane, so whole pixels are chosen. Undrawn
        // lanes keep d.
        const __m256i out = _mm256_blendv_epi8(d, _mm256_blendv_epi8(blended, modulated, opaque), drawn);
        if (left >= 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), out);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(px), inSpan, out);
        // At most eight pixels were left, so this block finished the span.
        if (left <= 8) break;
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
        px += 8;
    }
  }
}

}  // namespace raster
