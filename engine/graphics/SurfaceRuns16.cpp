#include "engine/graphics/SurfaceRuns16.h"

#include <emmintrin.h>

#include "engine/base/SimdLevel.h"

namespace Brisk {
namespace surface_ops {

namespace {

// Channel places of a layout: red at RS, green at GS with GW bits, blue at 0
// with 5 bits.
template <int RS, int GS, int GW>
struct Form {
    static constexpr int kGreenMax = (1 << GW) - 1;
    static constexpr int kRedShift = RS;
    static constexpr int kGreenShift = GS;
    static __m128i Red(__m128i w) { return _mm_and_si128(_mm_srli_epi16(w, RS), _mm_set1_epi16(31)); }
    static __m128i Green(__m128i w) { return _mm_and_si128(_mm_srli_epi16(w, GS), _mm_set1_epi16(kGreenMax)); }
    static __m128i Blue(__m128i w) { return _mm_and_si128(w, _mm_set1_epi16(31)); }
    // Channel values (already below their limits) back into one word.
    static __m128i Join(__m128i r, __m128i g, __m128i b) {
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, RS), _mm_slli_epi16(g, GS)), b);
    }
    static __m128i Limit(__m128i r, __m128i g, __m128i b) {
        return Join(_mm_and_si128(r, _mm_set1_epi16(31)), _mm_and_si128(g, _mm_set1_epi16(kGreenMax)),
                    _mm_and_si128(b, _mm_set1_epi16(31)));
    }
    static __m128i Rgb() { return _mm_set1_epi16(short(uint16_t((31 << RS) | ((kGreenMax) << GS) | 31))); }
};
using Form565 = Form<11, 5, 6>;
using Form555 = Form<10, 5, 5>;

// Eight source words as 16-bit lanes: their low halves (the colour bits) and
// their alphas.
struct Source8 {
    __m128i colour;
    __m128i alpha;
};

inline Source8 Split(const uint32_t* src) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4));
    auto low16 = [](__m128i x) { return _mm_srai_epi32(_mm_slli_epi32(x, 16), 16); };
    return {_mm_packs_epi32(low16(lo), low16(hi)), _mm_packs_epi32(_mm_srli_epi32(lo, 24), _mm_srli_epi32(hi, 24))};
}

// The pixel operations; each gets eight source words and the eight
// destination words and gives the words to write.
template <class F>
struct CopyOp {
    __m128i operator()(const Source8& v, __m128i) const { return _mm_and_si128(v.colour, F::Rgb()); }
};

// White over a translucent run: per channel d x (256 - a) >> 8, then the
// source's colour bits added as one 16-bit sum.
template <class F>
struct WhiteOverOp {
    __m128i operator()(const Source8& v, __m128i d) const {
        const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), v.alpha);
        auto part = [&](__m128i ch) { return _mm_srli_epi16(_mm_mullo_epi16(ch, keep), 8); };
        const __m128i blended = F::Join(part(F::Red(d)), part(F::Green(d)), part(F::Blue(d)));
        return _mm_add_epi16(blended, _mm_and_si128(v.colour, F::Rgb()));
    }
};

// A tinted opaque run at full alpha: v x k >> 8 per channel.
template <class F>
struct TintOpaqueOp {
    __m128i k[3];
    __m128i operator()(const Source8& v, __m128i) const {
        auto part = [&](__m128i ch, int c) { return _mm_srli_epi16(_mm_mullo_epi16(ch, k[c]), 8); };
        return F::Join(part(F::Red(v.colour), 0), part(F::Green(v.colour), 1), part(F::Blue(v.colour), 2));
    }
};

// The rest: (d x J + v x k) >> 8 per channel, limited to the channel's
// bits, J = 256 - a x A / 255.
template <class F>
struct TintOverOp {
    __m128i k[3];
    __m128i A;
    __m128i operator()(const Source8& v, __m128i d) const {
        const __m128i x = _mm_mullo_epi16(v.alpha, A);  // a x A, below 2^16
        const __m128i div = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
        const __m128i J = _mm_sub_epi16(_mm_set1_epi16(256), div);
        auto part = [&](__m128i dc, __m128i vc, int c) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dc, J), _mm_mullo_epi16(vc, k[c])), 8);
        };
        return F::Limit(part(F::Red(d), F::Red(v.colour), 0), part(F::Green(d), F::Green(v.colour), 1),
                        part(F::Blue(d), F::Blue(v.colour), 2));
    }
};

// Additive: d + v (white) or d + (k x v >> 8) (tinted) per channel, limited
// to the channel's largest value.
template <class F, bool kTinted>
struct AddOp {
    __m128i k[3];
    __m128i operator()(const Source8& v, __m128i d) const {
        auto part = [&](__m128i dc, __m128i vc, int c, int max) {
            const __m128i add = kTinted ? _mm_srli_epi16(_mm_mullo_epi16(vc, k[c]), 8) : vc;
            return _mm_min_epi16(_mm_add_epi16(dc, add), _mm_set1_epi16(short(max)));
        };
        return F::Join(part(F::Red(d), F::Red(v.colour), 0, 31),
                       part(F::Green(d), F::Green(v.colour), 1, F::kGreenMax),
                       part(F::Blue(d), F::Blue(v.colour), 2, 31));
    }
};

// The direct blend of eight straight-alpha source words: per channel of
// mask m = M << s, ((D << s) x (256 - a) + (m >> 1) + m x c x a / 256) >> 8
// masked to m. Taken apart by powers of two, the channel value is
// (D x (256 - a) + E) >> 8 with E = M x (c x a + 128) / 256 where s > 0 and
// E = 31 x c x a / 256 + 15 for blue (s = 0); every sum fits 16 bits.
template <class F>
struct DirectOp {
    __m128i operator()(const uint32_t* src, __m128i d) const {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4));
        const __m128i byte = _mm_set1_epi32(0xFF);
        auto channel = [&](int shift) {
            return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, shift), byte),
                                   _mm_and_si128(_mm_srli_epi32(hi, shift), byte));
        };
        const __m128i a = channel(24);
        const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), a);
        auto part = [&](__m128i dc, __m128i e, int max) {
            return _mm_and_si128(_mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dc, keep), e), 8),
                                 _mm_set1_epi16(short(max)));
        };
        auto upper = [&](__m128i c, int max) {
            const __m128i p = _mm_add_epi16(_mm_mullo_epi16(c, a), _mm_set1_epi16(128));
            return _mm_mulhi_epu16(p, _mm_set1_epi16(short(max << 8)));
        };
        const __m128i eBlue = _mm_add_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(channel(0), a), _mm_set1_epi16(31 << 8)),
                                            _mm_set1_epi16(15));
        return F::Join(part(F::Red(d), upper(channel(16), 31), 31),
                       part(F::Green(d), upper(channel(8), F::kGreenMax), F::kGreenMax), part(F::Blue(d), eBlue, 31));
    }
};

inline __m128i Reverse(__m128i x) {
    x = _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2));
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(0, 1, 2, 3)), _MM_SHUFFLE(0, 1, 2, 3));
}
inline __m128i Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint16_t* p, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }

// The last one to seven pixels of a run or row through a copy: `step` gets
// the eight source words and destination words and gives the words to write.
template <class Step>
void Tail(uint16_t* d, const uint32_t* src, int j, int n, bool mirrored, const Step& step) {
    const int left = n - j;
    if (left == 0) return;
    uint32_t v[8] = {};
    uint16_t w[8] = {};
    for (int i = 0; i < left; ++i) {
        v[i] = src[j + i];
        w[i] = mirrored ? d[-(j + i)] : d[j + i];
    }
    Store(w, step(v, Load(w)));
    for (int i = 0; i < left; ++i) (mirrored ? d[-(j + i)] : d[j + i]) = w[i];
}

// Runs `op` over the run, eight pixels a step.
template <class Op>
void Apply(uint16_t* d, const uint32_t* src, int n, bool mirrored, const Op& op) {
    int j = 0;
    if (mirrored) {
        for (; j + 8 <= n; j += 8) {
            uint16_t* at = d - j - 7;
            Store(at, Reverse(op(Split(src + j), Reverse(Load(at)))));
        }
    } else {
        for (; j + 8 <= n; j += 8) Store(d + j, op(Split(src + j), Load(d + j)));
    }
    Tail(d, src, j, n, mirrored, [&](const uint32_t* v, __m128i w) { return op(Split(v), w); });
}

template <class F>
void Blend(uint16_t* d, const uint32_t* src, int n, bool mirrored, uint32_t a0, const RunColour& c) {
    const __m128i k[3] = {_mm_set1_epi16(short(c.k[0])), _mm_set1_epi16(short(c.k[1])), _mm_set1_epi16(short(c.k[2]))};
    if (c.white) {
        if (a0 == 255)
            Apply(d, src, n, mirrored, CopyOp<F>{});
        else
            Apply(d, src, n, mirrored, WhiteOverOp<F>{});
    } else if (a0 == 255 && c.A == 255) {
        Apply(d, src, n, mirrored, TintOpaqueOp<F>{{k[0], k[1], k[2]}});
    } else {
        Apply(d, src, n, mirrored, TintOverOp<F>{{k[0], k[1], k[2]}, _mm_set1_epi16(short(c.A))});
    }
}

template <class F>
void Add(uint16_t* d, const uint32_t* src, int n, bool mirrored, const RunColour& c) {
    const __m128i k[3] = {_mm_set1_epi16(short(c.k[0])), _mm_set1_epi16(short(c.k[1])), _mm_set1_epi16(short(c.k[2]))};
    if (c.white)
        Apply(d, src, n, mirrored, AddOp<F, false>{{k[0], k[1], k[2]}});
    else
        Apply(d, src, n, mirrored, AddOp<F, true>{{k[0], k[1], k[2]}});
}

template <class F>
void Direct(uint16_t* d, const uint32_t* src, int n) {
    const DirectOp<F> op;
    int j = 0;
    for (; j + 8 <= n; j += 8) Store(d + j, op(src + j, Load(d + j)));
    Tail(d, src, j, n, false, op);
}

}  // namespace

void BlendRun16(Words16 layout, uint16_t* d, const uint32_t* src, int n, bool mirrored, uint32_t a0,
                const RunColour& c) {
    if (n >= 16 && UseAvx2()) return avx2::BlendRun16(layout, d, src, n, mirrored, a0, c);
    if (layout == Words16::R5G6B5)
        Blend<Form565>(d, src, n, mirrored, a0, c);
    else if (layout == Words16::X1R5G5B5)
        Blend<Form555>(d, src, n, mirrored, a0, c);
}

void AddRun16(Words16 layout, uint16_t* d, const uint32_t* src, int n, bool mirrored, const RunColour& c) {
    if (n >= 16 && UseAvx2()) return avx2::AddRun16(layout, d, src, n, mirrored, c);
    if (layout == Words16::R5G6B5)
        Add<Form565>(d, src, n, mirrored, c);
    else if (layout == Words16::X1R5G5B5)
        Add<Form555>(d, src, n, mirrored, c);
}

void DirectRow16(Words16 layout, uint16_t* d, const uint32_t* src, int n) {
    if (n >= 16 && UseAvx2()) return avx2::DirectRow16(layout, d, src, n);
    if (layout == Words16::R5G6B5)
        Direct<Form565>(d, src, n);
    else if (layout == Words16::X1R5G5B5)
        Direct<Form555>(d, src, n);
}

}  // namespace surface_ops
}  // namespace Brisk
