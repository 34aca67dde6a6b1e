// The AVX2 forms of the surface run blends (eight pixels a step), compiled
// for AVX2 and called only on processors that have it. Same lanes and
// formulas as the SSE2 forms in SurfaceRuns888.cpp.
#include <immintrin.h>

#include "engine/graphics/SurfaceRuns888.h"

// Every function here carries this mark, helpers included, so each is compiled with AVX2 enabled.
#define RUNS_AVX2 __attribute__((target("avx2")))

namespace Brisk {
namespace surface_ops {
namespace avx2 {

namespace {

// The mask keeps the blue, green and red bytes and clears the alpha byte of each word.
RUNS_AVX2 inline __m256i ColourBits() { return _mm256_set1_epi32(0x00FFFFFF); }
// Unpacking works within each 128-bit half, so Lo widens pixels 0, 1 and 4, 5 and Hi widens pixels
// 2, 3 and 6, 7, each as lanes b, g, r, a.
RUNS_AVX2 inline __m256i Lo(__m256i x) { return _mm256_unpacklo_epi8(x, _mm256_setzero_si256()); }
RUNS_AVX2 inline __m256i Hi(__m256i x) { return _mm256_unpackhi_epi8(x, _mm256_setzero_si256()); }
// Each pixel's value fills its four lanes in Lo's pixel order; only the low 16 bits survive, so
// the value must be below 2^16. SpreadHi does the same for Hi's pixels.
RUNS_AVX2 inline __m256i SpreadLo(__m256i w) {
    const __m256i p = _mm256_unpacklo_epi32(w, w);
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0), 0);
}
RUNS_AVX2 inline __m256i SpreadHi(__m256i w) {
    const __m256i p = _mm256_unpackhi_epi32(w, w);
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0), 0);
}
RUNS_AVX2 inline __m256i Scale(__m256i x, __m256i y) { return _mm256_srli_epi16(_mm256_mullo_epi16(x, y), 8); }
// packus works per half too, so pixels return to their original order; it saturates each lane to
// 0..255, which gives AddTintOp its limit, and the AND then clears alpha.
RUNS_AVX2 inline __m256i Pack(__m256i lo, __m256i hi) {
    return _mm256_and_si256(_mm256_packus_epi16(lo, hi), ColourBits());
}

struct CopyOp {
    RUNS_AVX2 __m256i operator()(__m256i v, __m256i) const { return _mm256_and_si256(v, ColourBits()); }
};

struct WhiteOverOp {
    RUNS_AVX2 __m256i operator()(__m256i v, __m256i d) const {
        // keep = 256 - a is 1..256 in 32-bit lanes; 255 x 256 = 65280 still fits an unsigned
        // 16-bit lane.
        const __m256i keep = _mm256_sub_epi32(_mm256_set1_epi32(256), _mm256_srli_epi32(v, 24));
        const __m256i blended = Pack(Scale(Lo(d), SpreadLo(keep)), Scale(Hi(d), SpreadHi(keep)));
        return _mm256_add_epi32(blended, _mm256_and_si256(v, ColourBits()));
    }
};

struct TintOpaqueOp {
    __m256i k;
    // Weights sets the alpha lane to zero, so the scaled alpha is 0.
    RUNS_AVX2 __m256i operator()(__m256i v, __m256i) const { return Pack(Scale(Lo(v), k), Scale(Hi(v), k)); }
};

struct TintOverOp {
    __m256i k;
    __m256i A;
    RUNS_AVX2 __m256i operator()(__m256i v, __m256i d) const {
        // The upper 16 bits of both factors are zero, so the 16-bit multiply holds the whole
        // product a x A in each 32-bit lane.
        const __m256i x = _mm256_mullo_epi16(_mm256_srli_epi32(v, 24), A);
        // This stands for x / 255: a = 128 and A = 255 give x = 32640, (32640 + 1 + 127) >> 8 =
        // 128, and J = 128.
        const __m256i div =
            _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
        const __m256i J = _mm256_sub_epi32(_mm256_set1_epi32(256), div);
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(Lo(d), SpreadLo(J)), _mm256_mullo_epi16(Lo(v), k)), 8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(Hi(d), SpreadHi(J)), _mm256_mullo_epi16(Hi(v), k)), 8);
        return Pack(lo, hi);
    }
};

struct AddWhiteOp {
    RUNS_AVX2 __m256i operator()(__m256i v, __m256i d) const {
        // The saturating byte add caps each channel at 255, and the AND then clears alpha.
        return _mm256_and_si256(_mm256_adds_epu8(d, v), ColourBits());
    }
};

struct AddTintOp {
    __m256i k;
    RUNS_AVX2 __m256i operator()(__m256i v, __m256i d) const {
        return Pack(_mm256_add_epi16(Lo(d), Scale(Lo(v), k)), _mm256_add_epi16(Hi(d), Scale(Hi(v), k)));
    }
};

RUNS_AVX2 inline __m256i LoadU(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
RUNS_AVX2 inline void StoreU(uint32_t* p, __m256i x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
RUNS_AVX2 inline __m256i Reverse(__m256i x) {
    // The index vector reverses all eight words across both halves in one step.
    return _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

// Eight pixels a step; the last one to seven go through a copy.
template <class Op>
RUNS_AVX2 void Apply(uint32_t* d, const uint32_t* src, int n, bool mirrored, const Op& op) {
    int j = 0;
    if (mirrored) {
        for (; j + 8 <= n; j += 8) {
            // at is the lowest of d[-j-7] .. d[-j]; once reversed, lane i holds d[-(j + i)].
            uint32_t* at = d - j - 7;
            StoreU(at, Reverse(op(LoadU(src + j), Reverse(LoadU(at)))));
        }
    } else {
        for (; j + 8 <= n; j += 8) StoreU(d + j, op(LoadU(src + j), LoadU(d + j)));
    }
    const int left = n - j;
    if (left == 0) return;
    // The aligned 256-bit load and store below need these 32-byte-aligned buffers; the zeroed
    // lanes past left are computed and then dropped.
    alignas(32) uint32_t v[8] = {0, 0, 0, 0, 0, 0, 0, 0}, w[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < left; ++i) {
        v[i] = src[j + i];
        w[i] = mirrored ? d[-(j + i)] : d[j + i];
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(w), op(_mm256_load_si256(reinterpret_cast<const __m256i*>(v)),
                                                          _mm256_load_si256(reinterpret_cast<const __m256i*>(w))));
    for (int i = 0; i < left; ++i) (mirrored ? d[-(j + i)] : d[j + i]) = w[i];
}

RUNS_AVX2 __m256i Weights(const RunColour& c) {
    // The byte order of a little-endian word puts blue lowest, so lanes go b, g, r, 0 for each
    // pixel, while k[] holds red, green, blue.
    const short b = short(c.k[2]), g = short(c.k[1]), r = short(c.k[0]);
    return _mm256_setr_epi16(b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0);
}

}  // namespace

// The SSE2 form calls this for runs of eight or more; Apply still handles any n.
RUNS_AVX2 void BlendRun888(uint32_t* d, const uint32_t* src, int n, bool mirrored, uint32_t a0, const RunColour& c) {
    // The first word's alpha a0 picks the op for the whole run.
    if (c.white) {
        if (a0 == 255)
            Apply(d, src, n, mirrored, CopyOp{});
        else
            Apply(d, src, n, mirrored, WhiteOverOp{});
    } else if (a0 == 255 && c.A == 255) {
        Apply(d, src, n, mirrored, TintOpaqueOp{Weights(c)});
    } else {
        Apply(d, src, n, mirrored, TintOverOp{Weights(c), _mm256_set1_epi32(int(c.A))});
    }
}

RUNS_AVX2 void AddRun888(uint32_t* d, const uint32_t* src, int n, bool mirrored, const RunColour& c) {
    if (c.white)
        Apply(d, src, n, mirrored, AddWhiteOp{});
    else
        Apply(d, src, n, mirrored, AddTintOp{Weights(c)});
}

}  // namespace avx2
}  // namespace surface_ops
}  // namespace Brisk
