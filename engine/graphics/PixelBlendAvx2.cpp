// The AVX2 forms of the row kernels (eight pixels a step), compiled for AVX2
// and called only on processors that have it. Same lanes and formulas as the
// SSE2 forms in PixelBlend.cpp.
#include <immintrin.h>

#include "engine/graphics/PixelBlend.h"

// Enables AVX2 code generation per function, so only the functions marked with it need an AVX2
// processor.
#define BLEND_AVX2 __attribute__((target("avx2")))

namespace Brisk {
namespace blend {
namespace avx2 {

namespace {

// Unaligned loads and stores: rows need no particular alignment, and each step reads or writes
// exactly eight pixels.
BLEND_AVX2 inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
BLEND_AVX2 inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// See Blend16 and Blend4 in PixelBlend.cpp.
BLEND_AVX2 inline __m256i Blend16(__m256i s16, __m256i d16, __m256i w16) {
    // In 16-bit lanes each pixel is B, G, R, A from low to high. The 0xFF00 word sits on blue,
    // whose two products are cut to their high byte before the sum, as in the scalar blue term;
    // red and green are summed first and then shifted. Each product is at most 255 x 256 = 65280,
    // so the 16-bit multiplies and the sum lose nothing.
    const __m256i keep = _mm256_set_epi16(-1, -1, -1, short(0xFF00), -1, -1, -1, short(0xFF00), -1, -1, -1,
                                          short(0xFF00), -1, -1, -1, short(0xFF00));
    const __m256i x = _mm256_mullo_epi16(s16, w16);
    const __m256i y = _mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(256), w16));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_and_si256(x, keep), _mm256_and_si256(y, keep)), 8);
}

// w holds one weight per 32-bit pixel lane. Doubling it into both 16-bit halves and then unpacking
// by 32 bits gives four copies per pixel, lined up with the pixels that unpacklo/unpackhi_epi8
// widen in each 128-bit half. The packed result's alpha byte is then replaced by the matching lane
// of alpha.
BLEND_AVX2 inline __m256i Blend8(__m256i s, __m256i d, __m256i w, __m256i alpha) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w2 = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    const __m256i wLo = _mm256_unpacklo_epi32(w2, w2), wHi = _mm256_unpackhi_epi32(w2, w2);
    const __m256i lo = Blend16(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), wLo);
    const __m256i hi = Blend16(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), wHi);
    return _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF)), alpha);
}

// Scalar rule for the tail pixels, matching the per-lane select of the vector loop.
inline uint32_t OpaqueDestClass(uint32_t s, uint32_t d) {
    const uint32_t a = Alpha(s);
    return a == 255 ? s : a == 0 ? d : OpaqueDest(s, d, a);
}

}  // namespace

// All-transparent steps never touch the destination, and all-opaque ones store the source without
// reading it. Mixed steps blend every lane with its own alpha as the weight and then pick a result
// per lane.
BLEND_AVX2 void OpaqueDestClassRow(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i opaqueAlpha = _mm256_set1_epi32(int(0xFF000000u));
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = Load(s + i);
        const __m256i a = _mm256_srli_epi32(sv, 24);
        const __m256i transparent = _mm256_cmpeq_epi32(a, zero);
        const __m256i opaque = _mm256_cmpeq_epi32(a, full);
        if (_mm256_movemask_epi8(transparent) == -1) continue;
        if (_mm256_movemask_epi8(opaque) == -1) {
            Store(d + i, sv);
            continue;
        }
        const __m256i dv = Load(d + i);
        const __m256i blended = Blend8(sv, dv, a, opaqueAlpha);
        // Transparent lanes get the destination back and opaque lanes get the source; the two
        // masks never overlap.
        Store(d + i, _mm256_blendv_epi8(_mm256_blendv_epi8(blended, dv, transparent), sv, opaque));
    }
    for (; i < n; ++i) d[i] = OpaqueDestClass(s[i], d[i]);
}

// The tables are used only for the scalar tail; the vector path computes the same entries.
BLEND_AVX2 void OverRow(uint32_t* d, const uint32_t* s, int n, const OverTables& t) {
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = Load(s + i);
        const __m256i a = _mm256_srli_epi32(sv, 24);
        const __m256i transparent = _mm256_cmpeq_epi32(a, zero);
        if (_mm256_movemask_epi8(transparent) == -1) continue;
        const __m256i dv = Load(d + i);
        // The table entries [a][da], worked out (see OverWeights in
        // PixelBlend.cpp).
        const __m256i da = _mm256_srli_epi32(dv, 24);
        // (255 - da) x a is at most 65025, so the 16-bit multiply of these zero-extended lanes
        // gives the full product in each 32-bit lane. The next line divides it by 255 with shifts:
        // for a = 128 and da = 0, x = 32640 and (32640 + 1 + 127) >> 8 = 128.
        const __m256i x = _mm256_mullo_epi16(_mm256_sub_epi32(_mm256_set1_epi32(255), da), a);
        const __m256i outA = _mm256_add_epi32(
            da, _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8));
        // The weight is 255 x a / outA, truncated: a = 128 and da = 0 give 32640 / 128 = 255, and
        // for an opaque destination outA = 255, so the weight is a itself. Lanes with a = 0 may
        // divide by zero, but the final select throws their result away.
        const __m256 share = _mm256_cvtepi32_ps(_mm256_mullo_epi16(a, _mm256_set1_epi32(255)));
        const __m256i w = _mm256_cvttps_epi32(_mm256_div_ps(share, _mm256_cvtepi32_ps(outA)));
        const __m256i blended = Blend8(sv, dv, w, _mm256_slli_epi32(outA, 24));
        Store(d + i, _mm256_blendv_epi8(blended, dv, transparent));
    }
    for (; i < n; ++i) {
        const uint32_t p = s[i];
        const uint32_t a = Alpha(p);
        if (a == 0) continue;
        d[i] = Over(p, d[i], a, t);
    }
}

// Each pixel's alpha word is copied to its four 16-bit lanes, every channel is multiplied by it
// and shifted down by 8, and the alpha lanes are zeroed. Results are at most 254, so the pack
// never saturates.
BLEND_AVX2 void ScaledColourRow(uint32_t* out, const uint32_t* s, int n) {
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colourLanes = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = Load(s + i);
        const __m256i lo = _mm256_unpacklo_epi8(sv, zero), hi = _mm256_unpackhi_epi8(sv, zero);
        const __m256i aLo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xFF), 0xFF);
        const __m256i aHi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xFF), 0xFF);
        const __m256i vLo = _mm256_and_si256(_mm256_srli_epi16(_mm256_mullo_epi16(lo, aLo), 8), colourLanes);
        const __m256i vHi = _mm256_and_si256(_mm256_srli_epi16(_mm256_mullo_epi16(hi, aHi), 8), colourLanes);
        Store(out + i, _mm256_packus_epi16(vLo, vHi));
    }
    for (; i < n; ++i) {
        const uint32_t p = s[i];
        const uint32_t a = Alpha(p);
        out[i] = Pack(0, Red(p) * a >> 8, Green(p) * a >> 8, Blue(p) * a >> 8);
    }
}

// Per-byte saturating add. The increment's alpha byte is zero, so the destination keeps its alpha;
// with skipTransparent, lanes whose source alpha is 0 get a zero increment.
BLEND_AVX2 void AddRow(uint32_t* d, const uint32_t* s, int n, bool skipTransparent) {
    int i = 0;
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = Load(s + i);
        __m256i inc = _mm256_and_si256(sv, colour);
        if (skipTransparent)
            inc = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(sv, alpha), zero), inc);
        Store(d + i, _mm256_adds_epu8(Load(d + i), inc));
    }
    for (; i < n; ++i) {
        const uint32_t p = s[i];
        if (skipTransparent && Alpha(p) == 0) continue;
        d[i] = Add(d[i], Red(p), Green(p), Blue(p));
    }
}

}  // namespace avx2
}  // namespace blend
}  // namespace Brisk
