// The AVX2 forms of the 16-bit surface runs and the direct row (sixteen
// pixels a step), compiled for AVX2 and called only on processors that have
// it. Same lanes and formulas as the SSE2 forms in SurfaceRuns16.cpp.
#include <immintrin.h>

#include "engine/graphics/SurfaceRuns16.h"

// Every function and operator in this file carries this mark, helpers included, so each is
// compiled with AVX2 enabled and may use the 256-bit intrinsics.
#define RUNS16_AVX2 __attribute__((target("avx2")))

namespace Brisk {
namespace surface_ops {
namespace avx2 {

namespace {

// The short cast keeps the bit pattern of values up to 0xFFFF, so the 565 Rgb mask 0xFFFF goes in
// as -1 with the same bits.
RUNS16_AVX2 inline __m256i Set16(int x) { return _mm256_set1_epi16(short(x)); }

// The fields are red at bit RS and green at bit GS with GW bits, so kGreenMax is 63 for 565 and 31
// for 555; each accessor returns its channel right-aligned in its own lane.
template <int RS, int GS, int GW>
struct Form {
    static constexpr int kGreenMax = (1 << GW) - 1;
    // Shifting before masking drops every bit above red, so the top bit of a 555 word never
    // reaches the channel.
    RUNS16_AVX2 static __m256i Red(__m256i w) { return _mm256_and_si256(_mm256_srli_epi16(w, RS), Set16(31)); }
    RUNS16_AVX2 static __m256i Green(__m256i w) {
        return _mm256_and_si256(_mm256_srli_epi16(w, GS), Set16(kGreenMax));
    }
    RUNS16_AVX2 static __m256i Blue(__m256i w) { return _mm256_and_si256(w, Set16(31)); }
    // The fields are ORed without masking, so each value must already fit its field; Limit masks
    // first.
    RUNS16_AVX2 static __m256i Join(__m256i r, __m256i g, __m256i b) {
        return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, RS), _mm256_slli_epi16(g, GS)), b);
    }
    RUNS16_AVX2 static __m256i Limit(__m256i r, __m256i g, __m256i b) {
        return Join(_mm256_and_si256(r, Set16(31)), _mm256_and_si256(g, Set16(kGreenMax)),
                    _mm256_and_si256(b, Set16(31)));
    }
    // The mask is 0xFFFF for 565 and 0x7FFF for 555, so CopyOp clears the unused top bit of a 555
    // word.
    RUNS16_AVX2 static __m256i Rgb() { return Set16((31 << RS) | (kGreenMax << GS) | 31); }
};
using Form565 = Form<11, 5, 6>;
using Form555 = Form<10, 5, 5>;

// Sixteen 32-bit words as 16-bit lanes in their order: the packs work per
// 128-bit half, the permute puts the quarters back.
RUNS16_AVX2 inline __m256i Pack32(__m256i lo, __m256i hi) {
    // The pack gives the 64-bit quarters lo0-3, hi0-3, lo4-7, hi4-7; taking quarters 0, 2, 1, 3
    // puts words 0-7 (lo) in lanes 0-7 and words 8-15 (hi) in lanes 8-15.
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), _MM_SHUFFLE(3, 1, 2, 0));
}

// Lane i of both members belongs to source word i of the sixteen.
struct Source16 {
    __m256i colour;
    __m256i alpha;
};

// The low 16 bits of each word, kept as a signed value so the pack keeps it.
RUNS16_AVX2 inline __m256i Low16(__m256i x) { return _mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16); }

RUNS16_AVX2 inline Source16 Split(const uint32_t* src) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 8));
    // The top byte shifted down is at most 255, so the signed pack leaves alphas unchanged.
    return {Pack32(Low16(lo), Low16(hi)), Pack32(_mm256_srli_epi32(lo, 24), _mm256_srli_epi32(hi, 24))};
}

// Per lane (x * y) >> 8.
RUNS16_AVX2 inline __m256i Scale(__m256i x, __m256i y) { return _mm256_srli_epi16(_mm256_mullo_epi16(x, y), 8); }

template <class F>
struct CopyOp {
    // With opaque white, the source colour bits are written as they are and the destination is not
    // read.
    RUNS16_AVX2 __m256i operator()(const Source16& v, __m256i) const { return _mm256_and_si256(v.colour, F::Rgb()); }
};

template <class F>
struct WhiteOverOp {
    RUNS16_AVX2 __m256i operator()(const Source16& v, __m256i d) const {
        // keep runs from 1 to 256, so a channel of at most 63 times keep fits a lane; for example
        // red 20 at alpha 64 gives keep 192 and 20 x 192 >> 8 = 15.
        const __m256i keep = _mm256_sub_epi16(Set16(256), v.alpha);
        const __m256i blended = F::Join(Scale(F::Red(d), keep), Scale(F::Green(d), keep), Scale(F::Blue(d), keep));
        // One 16-bit add covers all channels; it matches the per-channel sum only while each
        // channel's sum stays within its field.
        return _mm256_add_epi16(blended, _mm256_and_si256(v.colour, F::Rgb()));
    }
};

template <class F>
struct TintOpaqueOp {
    __m256i k[3];
    RUNS16_AVX2 __m256i operator()(const Source16& v, __m256i) const {
        // The destination is ignored; each product is at most 63 x 255 = 16065 before the shift.
        return F::Join(Scale(F::Red(v.colour), k[0]), Scale(F::Green(v.colour), k[1]), Scale(F::Blue(v.colour), k[2]));
    }
};

template <class F>
struct TintOverOp {
    __m256i k[3];
    __m256i A;
    RUNS16_AVX2 __m256i operator()(const Source16& v, __m256i d) const {
        const __m256i x = _mm256_mullo_epi16(v.alpha, A);
        // (x + 1 + (x >> 8)) >> 8 stands for x / 255: a = A = 255 gives x = 65025, (65025 + 1 +
        // 254) >> 8 = 255 and J = 1, while a = 0 gives J = 256; the sum peaks at 65280, so it
        // stays unsigned in 16 bits.
        const __m256i div = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, Set16(1)), _mm256_srli_epi16(x, 8)), 8);
        const __m256i J = _mm256_sub_epi16(Set16(256), div);
        // Limit masks each shifted sum to its field width, so no channel's bits reach a
        // neighbouring field.
        return F::Limit(Part(F::Red(d), F::Red(v.colour), J, k[0]), Part(F::Green(d), F::Green(v.colour), J, k[1]),
                        Part(F::Blue(d), F::Blue(v.colour), J, k[2]));
    }
    // dc x J is at most 63 x 256 and vc x kc at most 63 x 255, so the sum stays below 2^16 and the
    // logical shift reads it as unsigned.
    RUNS16_AVX2 static __m256i Part(__m256i dc, __m256i vc, __m256i J, __m256i kc) {
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dc, J), _mm256_mullo_epi16(vc, kc)), 8);
    }
};

template <class F, bool kTinted>
struct AddOp {
    __m256i k[3];
    RUNS16_AVX2 __m256i operator()(const Source16& v, __m256i d) const {
        return F::Join(Part(F::Red(d), F::Red(v.colour), k[0], 31),
                       Part(F::Green(d), F::Green(v.colour), k[1], F::kGreenMax),
                       Part(F::Blue(d), F::Blue(v.colour), k[2], 31));
    }
    // kTinted is fixed per instantiation, so only one form is compiled; both terms are small and
    // non-negative, so the signed min acts as a clamp to the field's largest value.
    RUNS16_AVX2 static __m256i Part(__m256i dc, __m256i vc, __m256i kc, int max) {
        return _mm256_min_epi16(_mm256_add_epi16(dc, kTinted ? Scale(vc, kc) : vc), Set16(max));
    }
};

// See DirectOp in SurfaceRuns16.cpp.
template <class F>
struct DirectOp {
    // Channel bytes of sixteen words at `shift`, in 16-bit lanes.
    RUNS16_AVX2 static __m256i Channel(__m256i lo, __m256i hi, int shift) {
        const __m256i byte = _mm256_set1_epi32(0xFF);
        // shift is an ordinary argument rather than an immediate, so the shift takes its count
        // from a vector register.
        const __m128i count = _mm_cvtsi32_si128(shift);
        return Pack32(_mm256_and_si256(_mm256_srl_epi32(lo, count), byte),
                      _mm256_and_si256(_mm256_srl_epi32(hi, count), byte));
    }
    RUNS16_AVX2 static __m256i Part(__m256i dc, __m256i keep, __m256i e, int max) {
        return _mm256_and_si256(_mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dc, keep), e), 8), Set16(max));
    }
    RUNS16_AVX2 static __m256i Upper(__m256i c, __m256i a, int max) {
        // Multiplying the high half by max << 8 (7936 for 31, 16128 for 63) gives p x max >> 8
        // with no division; p = c x a + 128 is at most 65153, which fits as unsigned.
        return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(c, a), Set16(128)), Set16(max << 8));
    }
    RUNS16_AVX2 __m256i operator()(const uint32_t* src, __m256i d) const {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 8));
        const __m256i a = Channel(lo, hi, 24);
        const __m256i keep = _mm256_sub_epi16(Set16(256), a);
        // Blue scales c x a without the + 128 and then adds 15, as the formula in
        // SurfaceRuns16.cpp gives for s = 0.
        const __m256i eBlue =
            _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(Channel(lo, hi, 0), a), Set16(31 << 8)), Set16(15));
        return F::Join(Part(F::Red(d), keep, Upper(Channel(lo, hi, 16), a, 31), 31),
                       Part(F::Green(d), keep, Upper(Channel(lo, hi, 8), a, F::kGreenMax), F::kGreenMax),
                       Part(F::Blue(d), keep, eBlue, 31));
    }
};

RUNS16_AVX2 inline __m256i Reverse(__m256i x) {
    // The byte shuffle reverses the eight words within each 128-bit half, with each word's byte
    // pair kept in order; the permute then swaps the halves, so lane i ends up in lane 15 - i.
    const __m256i words = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10,
                                           11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(x, words), _MM_SHUFFLE(1, 0, 3, 2));
}
// The loads and stores are unaligned because run pointers carry no alignment, and the mirrored
// path starts at d - j - 15.
RUNS16_AVX2 inline __m256i Load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
RUNS16_AVX2 inline void Store(uint16_t* p, __m256i x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }

// The last one to fifteen pixels of a run or row through a copy.
template <class Step>
RUNS16_AVX2 void Tail(uint16_t* d, const uint32_t* src, int j, int n, bool mirrored, const Step& step) {
    const int left = n - j;
    if (left == 0) return;
    // Zeroed sixteen-entry buffers let the full-width step run without touching pixels past the
    // run; lanes beyond left work on zeros and are dropped.
    uint32_t v[16] = {};
    uint16_t w[16] = {};
    for (int i = 0; i < left; ++i) {
        v[i] = src[j + i];
        // A mirrored run is gathered backward into forward buffer order, so this path needs no
        // Reverse.
        w[i] = mirrored ? d[-(j + i)] : d[j + i];
    }
    Store(w, step(v, Load(w)));
    for (int i = 0; i < left; ++i) (mirrored ? d[-(j + i)] : d[j + i]) = w[i];
}

// A run's operation on sixteen source words, as the tail takes it.
template <class Op>
struct OnWords {
    // This holds only a reference; the op lives in Apply's caller for the whole call.
    const Op& op;
    RUNS16_AVX2 __m256i operator()(const uint32_t* v, __m256i w) const { return op(Split(v), w); }
};

template <class Op>
RUNS16_AVX2 void Apply(uint16_t* d, const uint32_t* src, int n, bool mirrored, const Op& op) {
    int j = 0;
    if (mirrored) {
        for (; j + 16 <= n; j += 16) {
            // at is the lowest of d[-j-15] .. d[-j]; reversing the load puts d[-(j + i)] in lane i
            // to meet src[j + i], and reversing the result puts each word back.
            uint16_t* at = d - j - 15;
            Store(at, Reverse(op(Split(src + j), Reverse(Load(at)))));
        }
    } else {
        for (; j + 16 <= n; j += 16) Store(d + j, op(Split(src + j), Load(d + j)));
    }
    // Tail handles the 0 to 15 pixels left over, which is the whole run when n is below sixteen.
    Tail(d, src, j, n, mirrored, OnWords<Op>{op});
}

template <class F>
RUNS16_AVX2 void Blend(uint16_t* d, const uint32_t* src, int n, bool mirrored, uint32_t a0, const RunColour& c) {
    const __m256i k0 = Set16(int(c.k[0])), k1 = Set16(int(c.k[1])), k2 = Set16(int(c.k[2]));
    if (c.white) {
        // a0, the first word's alpha, chooses the op for the entire run, so CopyOp serves a white
        // run only when that word is opaque.
        if (a0 == 255)
            Apply(d, src, n, mirrored, CopyOp<F>{});
        else
            Apply(d, src, n, mirrored, WhiteOverOp<F>{});
    } else if (a0 == 255 && c.A == 255) {
        // The opaque tint needs both the first word and the colour at alpha 255; any other case
        // goes to TintOverOp, which also reads the destination.
        Apply(d, src, n, mirrored, TintOpaqueOp<F>{{k0, k1, k2}});
    } else {
        Apply(d, src, n, mirrored, TintOverOp<F>{{k0, k1, k2}, Set16(int(c.A))});
    }
}

template <class F>
RUNS16_AVX2 void Add(uint16_t* d, const uint32_t* src, int n, bool mirrored, const RunColour& c) {
    const __m256i k0 = Set16(int(c.k[0])), k1 = Set16(int(c.k[1])), k2 = Set16(int(c.k[2]));
    if (c.white)
        Apply(d, src, n, mirrored, AddOp<F, false>{{k0, k1, k2}});
    else
        Apply(d, src, n, mirrored, AddOp<F, true>{{k0, k1, k2}});
}

template <class F>
RUNS16_AVX2 void Direct(uint16_t* d, const uint32_t* src, int n) {
    const DirectOp<F> op;
    int j = 0;
    // The direct row has no mirrored form.
    for (; j + 16 <= n; j += 16) Store(d + j, op(src + j, Load(d + j)));
    // DirectOp already takes raw words, so it serves as the tail's step with no adapter.
    Tail(d, src, j, n, false, op);
}

}  // namespace

// The SSE2 BlendRun16 calls this for runs of sixteen or more when AVX2 is present, but Apply
// handles any n.
RUNS16_AVX2 void BlendRun16(Words16 layout, uint16_t* d, const uint32_t* src, int n, bool mirrored, uint32_t a0,
                            const RunColour& c) {
    // Any other layout, Words16::None included, leaves d untouched; the same holds for the two
    // functions below.
    if (layout == Words16::R5G6B5)
        Blend<Form565>(d, src, n, mirrored, a0, c);
    else if (layout == Words16::X1R5G5B5)
        Blend<Form555>(d, src, n, mirrored, a0, c);
}

RUNS16_AVX2 void AddRun16(Words16 layout, uint16_t* d, const uint32_t* src, int n, bool mirrored, const RunColour& c) {
    if (layout == Words16::R5G6B5)
        Add<Form565>(d, src, n, mirrored, c);
    else if (layout == Words16::X1R5G5B5)
        Add<Form555>(d, src, n, mirrored, c);
}

RUNS16_AVX2 void DirectRow16(Words16 layout, uint16_t* d, const uint32_t* src, int n) {
    if (layout == Words16::R5G6B5)
        Direct<Form565>(d, src, n);
    else if (layout == Words16::X1R5G5B5)
        Direct<Form555>(d, src, n);
}

}  // namespace avx2
}  // namespace surface_ops
}  // namespace Brisk
