#pragma once
// The row walk of the rotated copies, shared by the memory image and the
// surface image: 16.16 fixed-point stepping through the source, each
// destination row's span cut so that the inner loop needs no bounds tests, and
// a bilinear sample of four taps at every pixel. The callers supply, as
// inlined functors, where a destination row starts and how a sample is
// written, so the inner loop makes no indirect calls.
#include <algorithm>
#include <cstdint>

#include "engine/base/TRect.h"
#include "engine/base/TruncToInt.h"

namespace Brisk {
namespace rotated {

// Where a rotated copy reads and draws: the source rectangle, the clipped
// destination bounds (from MemoryImage::GetRotatedBounds), the position, the
// centre of rotation, and the cosine and sine of the angle.
struct Placement {
    Rect sr;
    FRect bounds;
    float x, y;
    float cx, cy;
    double cosA, sinA;
};

// A bilinear sample: `t` is the total of the four tap alphas, `p` per channel
// (red, green, blue) the sum of channel x tap alpha, so the channels come out
// premultiplied and about 256 times too large.
struct Sample {
    uint32_t t;
    uint32_t p[3];
};

// Tap alphas as they are.
struct PlainTapAlpha {
    uint32_t operator()(uint32_t a) const { return a; }
};

// Bilinear sample at 16.16 (u, v) relative to the source rectangle's corner
// (rx, ry). The fractions are made odd; each tap's alpha is its weight x its
// pixel's alpha >> 16, passed through `tapAlpha` (a tint's alpha, say).
template <typename Taps, typename TapAlpha>
inline Sample SampleBilinear(const Taps& taps, int rx, int ry, int u, int v, TapAlpha tapAlpha) {
    const int col = (u >> 16) + rx;
    const int row = (v >> 16) + ry;
    const uint32_t px[4] = {taps.At(col, row), taps.At(col + 1, row), taps.At(col, row + 1),
                            taps.At(col + 1, row + 1)};
    const uint32_t fu = (uint32_t(u) & 0xFFFE) | 1;
    const uint32_t fv = (uint32_t(v) & 0xFFFE) | 1;
    const uint32_t w[4] = {((65536 - fu) * (65536 - fv)) >> 16, (fu * (65536 - fv)) >> 16,
                           ((65536 - fu) * fv) >> 16, (fu * fv) >> 16};
    // Every tap alpha is at most 255 and the weights add up to at most 65536,
    // so the sums fit 32 bits.
    Sample s{0, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const uint32_t a = tapAlpha((w[i] * (px[i] >> 24)) >> 16);
        s.t += a;
        s.p[0] += ((px[i] >> 16) & 0xFF) * a;
        s.p[1] += ((px[i] >> 8) & 0xFF) * a;
        s.p[2] += (px[i] & 0xFF) * a;
    }
    return s;
}

// Narrows [f, l] to the indices whose 2 x 2 samples stay inside a source side
// of n pixels, for coordinate c stepping by s; false when the row is empty.
// Kept out of line: it runs once per row, and inlined into the row loop it
// costs the per-pixel loop registers (measurably slower on 16-bit surfaces).
[[gnu::noinline]] inline bool CutSpan(int64_t c, int64_t s, int64_t n, bool isU, int64_t& f, int64_t& l) {
    if (s > 0) {
        if ((c >> 16) >= n - 1) return false;
        f = std::max(f, (65536 - c) / s);
        l = std::min(l, (n * 65536 - c - 98303) / s);
    } else if (s < 0) {
        if ((c >> 16) < 0) return false;
        f = std::max(f, (n * 65536 - c - 163839) / s);
        l = std::min(l, isU ? (32767 - c) / s : -(c / s));
    } else {
        if (c < 0 || c >= (n - 1) * 65536) return false;
    }
    return true;
}

// Walks the destination rows of a rotated copy. For each row r of the bounds,
// the source position of its first pixel is computed in 16.16, the row's span
// is cut to the pixels whose samples lie inside the source rectangle, and each
// of those pixels is sampled from `taps`; a sample with any alpha is handed to
// `blend(pixel, sample)`, `pixel` being a reference into the row that
// `rowAt(r)` starts (column 0 of destination row r).
template <typename Taps, typename TapAlpha, typename RowAt, typename Blend>
inline void WalkRotatedRows(const Placement& at, const Taps& taps, TapAlpha tapAlpha, RowAt rowAt, Blend blend) {
    const Rect& sr = at.sr;
    const int du = TruncToInt(at.cosA * 65536), dv = TruncToInt(at.sinA * 65536);
    const int top = int(at.bounds.y);
    const int c0 = int(at.bounds.x);
    const int lastIndex = int(at.bounds.width - 1);
    for (int i = 0; float(i) < at.bounds.height; ++i) {
        const int r = top + i;
        const double ex = double(c0) - at.cx - at.x;
        const double ey = double(r) - at.cy - at.y;
        int u = TruncToInt((at.cx + ex * at.cosA - ey * at.sinA) * 65536);
        int v = TruncToInt((at.cy + ex * at.sinA + ey * at.cosA) * 65536);
        int64_t f = 0, l = lastIndex;
        if (!CutSpan(u, du, sr.width, true, f, l) || !CutSpan(v, dv, sr.height, false, f, l) || f > l) continue;
        u += int(f) * du;
        v += int(f) * dv;
        auto* d = rowAt(r) + c0;
        for (int64_t k = f; k <= l; ++k, u += du, v += dv) {
            const Sample s = SampleBilinear(taps, sr.x, sr.y, u, v, tapAlpha);
            if (s.t != 0) blend(d[k], s);
        }
    }
}

}  // namespace rotated
}  // namespace Brisk
