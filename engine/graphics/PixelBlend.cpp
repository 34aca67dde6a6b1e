#include "engine/graphics/PixelBlend.h"

#include <emmintrin.h>

#include "engine/base/SimdLevel.h"

namespace Brisk {
namespace blend {

namespace {
OverTables MakeOverTables() {
    OverTables t{};
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t da = 0; da < 256; ++da) {
            const uint32_t outA = da + (255 - da) * a / 255;
            t.outA[a][da] = uint8_t(outA);
            t.weight[a][da] = uint8_t(outA ? 255 * a / outA : 0);
        }
    }
    return t;
}

// Scalar tails of the row kernels.
inline uint32_t OpaqueDestClass(uint32_t s, uint32_t d) {
    const uint32_t a = Alpha(s);
    return a == 255 ? s : a == 0 ? d : OpaqueDest(s, d, a);
}

// Two pixels in 16-bit lanes (s16, d16) blended by the weights w16 (the same
// weight in the four lanes of a pixel, 0..256): red and green take
// (S x w + D x (256 - w)) >> 8, blue (S x w >> 8) + (D x (256 - w) >> 8),
// which is the same sum with the low byte of both products cleared first.
// Both products fit a lane (their sum is at most 255 x 256). The alpha lane
// is left for the caller to set.
inline __m128i Blend16(__m128i s16, __m128i d16, __m128i w16) {
    const __m128i keep = _mm_set_epi16(-1, -1, -1, short(0xFF00), -1, -1, -1, short(0xFF00));
    const __m128i x = _mm_mullo_epi16(s16, w16);
    const __m128i y = _mm_mullo_epi16(d16, _mm_sub_epi16(_mm_set1_epi16(256), w16));
    return _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(x, keep), _mm_and_si128(y, keep)), 8);
}

// Four pixels blended by per-pixel weights w (32-bit lanes, 0..256), alpha
// bytes taken from `alpha` (0xAA000000 per lane).
inline __m128i Blend4(__m128i s, __m128i d, __m128i w, __m128i alpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i w2 = _mm_or_si128(w, _mm_slli_epi32(w, 16));
    const __m128i wLo = _mm_unpacklo_epi32(w2, w2), wHi = _mm_unpackhi_epi32(w2, w2);
    const __m128i lo = Blend16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), wLo);
    const __m128i hi = Blend16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), wHi);
    return _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF)), alpha);
}

inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The entries [a][da] of the "over" tables for four pixels (32-bit lanes),
// worked out instead of looked up, to the same values: x / 255 is
// (x + 1 + (x >> 8)) >> 8 for x = (255 - da) x a (below 2^16), and the
// single-precision quotient 255 x a / outA truncates to the integer one, as
// its rounding error (below 2^-16) is smaller than the distance 1 / outA of
// any inexact quotient to the next integer. Lanes of a = da = 0 (outA 0)
// come out undefined; the kernels leave those pixels alone.
struct OverWeights {
    __m128i outA;
    __m128i weight;
};

inline OverWeights WorkOutOver(__m128i a, __m128i da) {
    const __m128i x = _mm_mullo_epi16(_mm_sub_epi32(_mm_set1_epi32(255), da), a);
    const __m128i outA =
        _mm_add_epi32(da, _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8));
    const __m128 share = _mm_cvtepi32_ps(_mm_mullo_epi16(a, _mm_set1_epi32(255)));
    return {outA, _mm_cvttps_epi32(_mm_div_ps(share, _mm_cvtepi32_ps(outA)))};
}

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

const OverTables& GetOverTables() {
    static const OverTables tables = MakeOverTables();
    return tables;
}

void OpaqueDestClassRow(uint32_t* d, const uint32_t* s, int n) {
    if (UseAvx2()) return avx2::OpaqueDestClassRow(d, s, n);
    int i = 0;
    const bool vectors = UseVectors();
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i opaqueAlpha = _mm_set1_epi32(int(0xFF000000u));
    for (; vectors && i + 4 <= n; i += 4) {
        // Four at a time by class: all transparent are skipped, all opaque
        // stored, any other mix blended.
        const __m128i sv = Load(s + i);
        const __m128i a = _mm_srli_epi32(sv, 24);
        const __m128i transparent = _mm_cmpeq_epi32(a, zero);
        const __m128i opaque = _mm_cmpeq_epi32(a, full);
        const int skip = _mm_movemask_epi8(transparent), copy = _mm_movemask_epi8(opaque);
        if (skip == 0xFFFF) continue;
        if (copy == 0xFFFF) {
            Store(d + i, sv);
            continue;
        }
        const __m128i dv = Load(d + i);
        const __m128i blended = Blend4(sv, dv, a, opaqueAlpha);
        Store(d + i, Select(opaque, sv, Select(transparent, dv, blended)));
    }
    for (; i < n; ++i) d[i] = OpaqueDestClass(s[i], d[i]);
}

void OverRow(uint32_t* d, const uint32_t* s, int n) {
    const OverTables& t = GetOverTables();
    if (UseAvx2()) return avx2::OverRow(d, s, n, t);
    int i = 0;
    const bool vectors = UseVectors();
    const __m128i zero = _mm_setzero_si128();
    for (; vectors && i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i);
        const __m128i a = _mm_srli_epi32(sv, 24);
        const __m128i transparent = _mm_cmpeq_epi32(a, zero);
        if (_mm_movemask_epi8(transparent) == 0xFFFF) continue;
        const __m128i dv = Load(d + i);
        const OverWeights w = WorkOutOver(a, _mm_srli_epi32(dv, 24));
        Store(d + i, Select(transparent, dv, Blend4(sv, dv, w.weight, _mm_slli_epi32(w.outA, 24))));
    }
    for (; i < n; ++i) {
        const uint32_t p = s[i];
        const uint32_t a = Alpha(p);
        if (a == 0) continue;
        d[i] = Over(p, d[i], a, t);
    }
}

void ScaledColourRow(uint32_t* out, const uint32_t* s, int n) {
    if (UseAvx2()) return avx2::ScaledColourRow(out, s, n);
    int i = 0;
    const bool vectors = UseVectors();
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    for (; vectors && i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i);
        __m128i v[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i s16 = half ? _mm_unpackhi_epi8(sv, zero) : _mm_unpacklo_epi8(sv, zero);
            __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
            a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
            v[half] = _mm_and_si128(_mm_srli_epi16(_mm_mullo_epi16(s16, a), 8), colourLanes);
        }
        Store(out + i, _mm_packus_epi16(v[0], v[1]));
    }
    for (; i < n; ++i) {
        const uint32_t p = s[i];
        const uint32_t a = Alpha(p);
        out[i] = Pack(0, Red(p) * a >> 8, Green(p) * a >> 8, Blue(p) * a >> 8);
    }
}

void AddScaledRow(uint32_t* d, const uint32_t* s, int n) {
    // In slices, through a small buffer of increments.
    uint32_t inc[256];
    for (int i = 0; i < n; i += 256) {
        const int m = n - i < 256 ? n - i : 256;
        ScaledColourRow(inc, s + i, m);
        AddRow(d + i, inc, m, false);
    }
}

void AddRow(uint32_t* d, const uint32_t* s, int n, bool skipTransparent) {
    if (UseAvx2()) return avx2::AddRow(d, s, n, skipTransparent);
    int i = 0;
    const bool vectors = UseVectors();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; vectors && i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i);
        const __m128i dv = Load(d + i);
        __m128i inc = _mm_and_si128(sv, colour);
        if (skipTransparent) {
            const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(sv, alpha), zero);
            inc = _mm_andnot_si128(transparent, inc);
        }
        Store(d + i, _mm_adds_epu8(dv, inc));
    }
    for (; i < n; ++i) {
        const uint32_t p = s[i];
        if (skipTransparent && Alpha(p) == 0) continue;
        d[i] = Add(d[i], Red(p), Green(p), Blue(p));
    }
}

}  // namespace blend
}  // namespace Brisk
