#include "engine/graphics/PixelBlend.h"

#include <emmintrin.h>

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
}  // namespace

const OverTables& GetOverTables() {
    static const OverTables tables = MakeOverTables();
    return tables;
}

void OpaqueDestRow(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    // Two pixels per step in 16-bit lanes: x = S x a and y = D x (256 - a)
    // both fit (at most 65280 together); red and green take (x + y) >> 8, blue
    // (x >> 8) + (y >> 8), alpha is 255.
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i blueLanes = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i rgLanes = _mm_set_epi16(0, -1, -1, 0, 0, -1, -1, 0);
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i out[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i s16 = half ? _mm_unpackhi_epi8(sv, zero) : _mm_unpacklo_epi8(sv, zero);
            const __m128i d16 = half ? _mm_unpackhi_epi8(dv, zero) : _mm_unpacklo_epi8(dv, zero);
            __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
            a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
            const __m128i x = _mm_mullo_epi16(s16, a);
            const __m128i y = _mm_mullo_epi16(d16, _mm_sub_epi16(k256, a));
            const __m128i rg = _mm_srli_epi16(_mm_add_epi16(x, y), 8);
            const __m128i b = _mm_add_epi16(_mm_srli_epi16(x, 8), _mm_srli_epi16(y, 8));
            out[half] = _mm_or_si128(_mm_or_si128(_mm_and_si128(rg, rgLanes), _mm_and_si128(b, blueLanes)),
                                     alphaLanes);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(out[0], out[1]));
    }
    for (; i < n; ++i) d[i] = OpaqueDest(s[i], d[i], Alpha(s[i]));
}

void OverRow(uint32_t* d, const uint32_t* s, int n) {
    const OverTables& t = GetOverTables();
    for (int i = 0; i < n; ++i) {
        const uint32_t p = s[i];
        const uint32_t a = Alpha(p);
        if (a == 0) continue;
        d[i] = Over(p, d[i], a, t);
    }
}

void AddScaledRow(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i v[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i s16 = half ? _mm_unpackhi_epi8(sv, zero) : _mm_unpacklo_epi8(sv, zero);
            __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
            a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
            v[half] = _mm_and_si128(_mm_srli_epi16(_mm_mullo_epi16(s16, a), 8), colourLanes);
        }
        const __m128i inc = _mm_packus_epi16(v[0], v[1]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(dv, inc));
    }
    for (; i < n; ++i) {
        const uint32_t p = s[i];
        const uint32_t a = Alpha(p);
        d[i] = Add(d[i], Red(p) * a >> 8, Green(p) * a >> 8, Blue(p) * a >> 8);
    }
}

void AddRow(uint32_t* d, const uint32_t* s, int n, bool skipTransparent) {
    int i = 0;
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i inc = _mm_and_si128(sv, colour);
        if (skipTransparent) {
            const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(sv, alpha), zero);
            inc = _mm_andnot_si128(transparent, inc);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(dv, inc));
    }
    for (; i < n; ++i) {
        const uint32_t p = s[i];
        if (skipTransparent && Alpha(p) == 0) continue;
        d[i] = Add(d[i], Red(p), Green(p), Blue(p));
    }
}

}  // namespace blend
}  // namespace Brisk
