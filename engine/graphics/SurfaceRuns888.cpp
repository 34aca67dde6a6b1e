#include "engine/graphics/SurfaceRuns888.h"

#include <emmintrin.h>

#include "engine/base/SimdLevel.h"

namespace Brisk {
namespace surface_ops {

namespace {

inline __m128i ColourBits() { return _mm_set1_epi32(0x00FFFFFF); }

// 16-bit lanes b, g, r, a of the two low (Lo) or high (Hi) pixels.
inline __m128i Lo(__m128i x) { return _mm_unpacklo_epi8(x, _mm_setzero_si128()); }
inline __m128i Hi(__m128i x) { return _mm_unpackhi_epi8(x, _mm_setzero_si128()); }

// A 32-bit value per pixel (below 2^16) spread over its pixel's four lanes.
inline __m128i SpreadLo(__m128i w) {
    const __m128i p = _mm_unpacklo_epi32(w, w);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0), 0);
}
inline __m128i SpreadHi(__m128i w) {
    const __m128i p = _mm_unpackhi_epi32(w, w);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0), 0);
}

// Per lane (x * y) >> 8 of products below 2^16.
inline __m128i Scale(__m128i x, __m128i y) { return _mm_srli_epi16(_mm_mullo_epi16(x, y), 8); }

inline __m128i Pack(__m128i lo, __m128i hi) { return _mm_and_si128(_mm_packus_epi16(lo, hi), ColourBits()); }

// The four pixel operations of a run; each gets four source words `v` and
// the four destination words `d` and gives the words to write.
struct CopyOp {
    __m128i operator()(__m128i v, __m128i) const { return _mm_and_si128(v, ColourBits()); }
};

// White over a translucent run: d x (256 - a) >> 8 per channel, plus the
// source's colour bits as one word sum.
struct WhiteOverOp {
    __m128i operator()(__m128i v, __m128i d) const {
        const __m128i keep = _mm_sub_epi32(_mm_set1_epi32(256), _mm_srli_epi32(v, 24));
        const __m128i blended = Pack(Scale(Lo(d), SpreadLo(keep)), Scale(Hi(d), SpreadHi(keep)));
        return _mm_add_epi32(blended, _mm_and_si128(v, ColourBits()));
    }
};

// A tinted opaque run at full alpha: v x k >> 8 per channel.
struct TintOpaqueOp {
    __m128i k;  // k blue, green, red, 0 of two pixels
    __m128i operator()(__m128i v, __m128i) const { return Pack(Scale(Lo(v), k), Scale(Hi(v), k)); }
};

// The rest: (d x J + v x k) >> 8 per channel, J = 256 - a x A / 255; the
// sum is kept in 16 bits, as the channel mask after the shift keeps it.
struct TintOverOp {
    __m128i k;
    __m128i A;  // the colour alpha in 32-bit lanes
    __m128i operator()(__m128i v, __m128i d) const {
        const __m128i x = _mm_mullo_epi16(_mm_srli_epi32(v, 24), A);  // a x A, below 2^16
        const __m128i div = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
        const __m128i J = _mm_sub_epi32(_mm_set1_epi32(256), div);
        auto half = [&](__m128i d16, __m128i v16, __m128i j16) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, j16), _mm_mullo_epi16(v16, k)), 8);
        };
        return Pack(half(Lo(d), Lo(v), SpreadLo(J)), half(Hi(d), Hi(v), SpreadHi(J)));
    }
};

// Additive, white: d + v per channel, limited to 255.
struct AddWhiteOp {
    __m128i operator()(__m128i v, __m128i d) const { return _mm_and_si128(_mm_adds_epu8(d, v), ColourBits()); }
};

// Additive, tinted: d + (v x k >> 8) per channel, limited to 255.
struct AddTintOp {
    __m128i k;
    __m128i operator()(__m128i v, __m128i d) const {
        return Pack(_mm_add_epi16(Lo(d), Scale(Lo(v), k)), _mm_add_epi16(Hi(d), Scale(Hi(v), k)));
    }
};

inline __m128i LoadU(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreU(uint32_t* p, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
inline __m128i Reverse(__m128i x) { return _mm_shuffle_epi32(x, _MM_SHUFFLE(0, 1, 2, 3)); }

// Runs `op` over the run, four pixels a step; the last one to three go
// through a copy.
template <class Op>
void Apply(uint32_t* d, const uint32_t* src, int n, bool mirrored, const Op& op) {
    int j = 0;
    if (mirrored) {
        for (; j + 4 <= n; j += 4) {
            uint32_t* at = d - j - 3;
            StoreU(at, Reverse(op(LoadU(src + j), Reverse(LoadU(at)))));
        }
    } else {
        for (; j + 4 <= n; j += 4) StoreU(d + j, op(LoadU(src + j), LoadU(d + j)));
    }
    const int left = n - j;
    if (left == 0) return;
    alignas(16) uint32_t v[4] = {0, 0, 0, 0}, w[4] = {0, 0, 0, 0};
    for (int i = 0; i < left; ++i) {
        v[i] = src[j + i];
        w[i] = mirrored ? d[-(j + i)] : d[j + i];
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(w), op(_mm_load_si128(reinterpret_cast<const __m128i*>(v)),
                                                        _mm_load_si128(reinterpret_cast<const __m128i*>(w))));
    for (int i = 0; i < left; ++i) (mirrored ? d[-(j + i)] : d[j + i]) = w[i];
}

__m128i Weights(const RunColour& c) {
    return _mm_set_epi16(0, short(c.k[0]), short(c.k[1]), short(c.k[2]), 0, short(c.k[0]), short(c.k[1]),
                         short(c.k[2]));
}

}  // namespace

void BlendRun888(uint32_t* d, const uint32_t* src, int n, bool mirrored, uint32_t a0, const RunColour& c) {
    if (n >= 8 && UseAvx2()) {
        avx2::BlendRun888(d, src, n, mirrored, a0, c);
        return;
    }
    if (c.white) {
        if (a0 == 255)
            Apply(d, src, n, mirrored, CopyOp{});
        else
            Apply(d, src, n, mirrored, WhiteOverOp{});
    } else if (a0 == 255 && c.A == 255) {
        Apply(d, src, n, mirrored, TintOpaqueOp{Weights(c)});
    } else {
        Apply(d, src, n, mirrored, TintOverOp{Weights(c), _mm_set1_epi32(int(c.A))});
    }
}

void AddRun888(uint32_t* d, const uint32_t* src, int n, bool mirrored, const RunColour& c) {
    if (n >= 8 && UseAvx2()) {
        avx2::AddRun888(d, src, n, mirrored, c);
        return;
    }
    if (c.white)
        Apply(d, src, n, mirrored, AddWhiteOp{});
    else
        Apply(d, src, n, mirrored, AddTintOp{Weights(c)});
}

}  // namespace surface_ops
}  // namespace Brisk
