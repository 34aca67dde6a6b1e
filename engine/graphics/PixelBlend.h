#pragma once
// The per-pixel blend formulas of the software blitters and the row kernels
// built on them. All arithmetic is unsigned integer; divisions truncate. The
// kernels give exactly the results of the scalar formulas.
#include <algorithm>
#include <cstdint>

namespace Brisk {
namespace blend {

inline uint32_t Alpha(uint32_t p) { return p >> 24; }
inline uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t p) { return p & 0xFF; }
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
inline uint32_t Sat(uint32_t v) { return v > 255 ? 255 : v; }

// Composed alpha and source weight of "over" for every (source alpha,
// destination alpha): outA = Da + (255 - Da) x a / 255, l = 255 x a / outA.
// Vector kernels read each entry as a 32-bit word, hence the padding.
struct OverTables {
    uint8_t outA[256][256];
    uint8_t weight[256][256];
    uint8_t padding[4];
};
const OverTables& GetOverTables();

// "over" without a tint (K = 256): a is the source alpha, 1..255.
inline uint32_t Over(uint32_t s, uint32_t d, uint32_t a, const OverTables& t) {
    const uint32_t da = Alpha(d);
    const uint32_t l = t.weight[a][da];
    const uint32_t il = 256 - l;
    const uint32_t r = (Red(s) * l + Red(d) * il) >> 8;
    const uint32_t g = (Green(s) * l + Green(d) * il) >> 8;
    const uint32_t b = ((Blue(s) * l) >> 8) + ((Blue(d) * il) >> 8);
    return Pack(t.outA[a][da], r, g, b);
}

// "over" with a tint: a = source alpha x colour alpha / 255 (1..255), k the
// colour's channels (0..256). Channels saturate at 255 for colours above 255.
inline uint32_t OverTinted(uint32_t s, uint32_t d, uint32_t a, uint32_t kr, uint32_t kg, uint32_t kb,
                           const OverTables& t) {
    const uint32_t da = Alpha(d);
    const uint32_t l = t.weight[a][da];
    const uint32_t il = 256 - l;
    const uint32_t r = (Red(s) * l * kr + Red(d) * il * 256) >> 16;
    const uint32_t g = (Green(s) * l * kg + Green(d) * il * 256) >> 16;
    const uint32_t b = ((Blue(s) * l * kb) >> 16) + ((Blue(d) * il) >> 8);
    return Pack(t.outA[a][da], Sat(r), Sat(g), Sat(b));
}

// Blend onto a destination that counts as opaque; the result is opaque.
inline uint32_t OpaqueDest(uint32_t s, uint32_t d, uint32_t a) {
    const uint32_t ia = 256 - a;
    const uint32_t r = (Red(s) * a + Red(d) * ia) >> 8;
    const uint32_t g = (Green(s) * a + Green(d) * ia) >> 8;
    const uint32_t b = ((Blue(s) * a) >> 8) + ((Blue(d) * ia) >> 8);
    return Pack(255, r, g, b);
}

// Saturating add of the increments; the destination's alpha stays.
inline uint32_t Add(uint32_t d, uint32_t vr, uint32_t vg, uint32_t vb) {
    return (d & 0xFF000000u) | (Sat(Red(d) + vr) << 16) | (Sat(Green(d) + vg) << 8) | Sat(Blue(d) + vb);
}

// Limits a colour channel to 0..255.
inline uint32_t ClampChannel(int c) { return uint32_t(std::min(std::max(c, 0), 255)); }

// Row kernels over n pixels: SSE2, or AVX2 where the processor has it (see
// engine/base/SimdLevel.h); both give the results of the formulas above,
// which a Scalar cap applies one pixel at a time.
// Onto an opaque destination, each source pixel by its own alpha: opaque
// pixels are copied, transparent ones skipped, the rest blended (OpaqueDest).
void OpaqueDestClassRow(uint32_t* d, const uint32_t* s, int n);
// "over" without a tint; pixels of alpha 0 are left alone.
void OverRow(uint32_t* d, const uint32_t* s, int n);
// Additive, v = S x a / 256 with the source pixel's alpha a.
void AddScaledRow(uint32_t* d, const uint32_t* s, int n);
// The increments of AddScaledRow for a row: S x a / 256 per channel, alpha 0.
void ScaledColourRow(uint32_t* out, const uint32_t* s, int n);
// Additive, v = S; with skipTransparent, pixels of alpha 0 add nothing.
void AddRow(uint32_t* d, const uint32_t* s, int n, bool skipTransparent);

// The AVX2 forms, called by the ones above.
namespace avx2 {
void OpaqueDestClassRow(uint32_t* d, const uint32_t* s, int n);
void OverRow(uint32_t* d, const uint32_t* s, int n, const OverTables& t);
void ScaledColourRow(uint32_t* out, const uint32_t* s, int n);
void AddRow(uint32_t* d, const uint32_t* s, int n, bool skipTransparent);
}  // namespace avx2

}  // namespace blend
}  // namespace Brisk
