#pragma once
// The scan-conversion frame that every triangle variant runs: sort by y,
// 16.16 edge slopes and attribute gradients with 64-bit intermediates, then
// rows top to bottom and spans left to right. Pixel centres sit at integer
// coordinates; a pixel is drawn when its centre is inside, or on a top or
// left edge. The per-pixel operation is a functor inlined into the row loop.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/rasterizer/FixedMath.h"
#include "engine/rasterizer/RasterTypes.h"

namespace raster {

// An edge's x while walking rows. Kept in 64 bits: with slopes that fit, the
// values never leave 32 bits, so this equals the 32-bit walk; an edge whose
// slope saturated is held between its end points' x.
struct EdgeWalk {
    int64_t x = 0;
    int32_t dx = 0;
    bool saturated = false;
    int64_t lo = 0;
    int64_t hi = 0;

    void Setup(int32_t x0, int32_t x1, int32_t dxStep, bool sat, int64_t prestepped) {
        dx = dxStep;
        saturated = sat;
        lo = std::min(x0, x1);
        hi = std::max(x0, x1);
        x = prestepped;
        Limit();
    }
    void Limit() {
        if (saturated) x = std::clamp(x, lo, hi);
    }
    void Step() {
        x += dx;
        Limit();
    }
    // `rows` steps at once (|dx| < 2^31 and rows < 2^17: no overflow); a
    // saturated edge ends at the same end point as stepping row by row.
    void Skip(int64_t rows) {
        x += rows * dx;
        Limit();
    }
};

// The attributes of the textured operations: u and v.
struct UvAttributes {
    static constexpr int kAttributes = 2;
    static void Load(const FixedVertex& v, int32_t* q) {
        q[0] = v.u;
        q[1] = v.v;
    }
};

// Whether the operation draws whole spans itself (Span(px, end, q, dq): the
// pixels px .. end - 1, the attributes q stepping by dq per pixel).
template <class Op, class = void>
struct HasSpan : std::false_type {};
template <class Op>
struct HasSpan<Op, std::void_t<decltype(&Op::Span)>> : std::true_type {};

// Whether the operation only notes the spans and draws them once the walk
// is done (kDrawsLater).
template <class Op, class = void>
struct HasDrawsLater : std::false_type {};
template <class Op>
struct HasDrawsLater<Op, std::void_t<decltype(Op::kDrawsLater)>> : std::bool_constant<Op::kDrawsLater> {};

// Whether the operation wants the horizontal gradients before the first span
// (Gradients(dq)).
template <class Op, class = void>
struct HasGradients : std::false_type {};
template <class Op>
struct HasGradients<Op, std::void_t<decltype(&Op::Gradients)>> : std::true_type {};

// Runs `op` on every covered pixel of the triangle (v0, v1, v2) inside
// `bounds`. Op provides: Pixel (the pixel type), kAttributes (1..4),
// static Load(const FixedVertex&, int32_t*) (the attributes it interpolates),
// and operator()(Pixel*, const uint32_t* attributes); optionally Span and
// Gradients.
template <class Op>
void ScanTriangle(const FixedVertex& v0, const FixedVertex& v1, const FixedVertex& v2,
                  typename Op::Pixel* pixels, ptrdiff_t pitchPixels, const PixelBounds& bounds, const Op& op) {
    constexpr int N = Op::kAttributes;
    using Pixel = typename Op::Pixel;

    // 1. Sort by y; equal y keep their given order.
    const FixedVertex* A = &v0;
    const FixedVertex* B = &v1;
    const FixedVertex* C = &v2;
    if (A->y > B->y) std::swap(A, B);
    if (B->y > C->y) std::swap(B, C);
    if (A->y > B->y) std::swap(A, B);
    const FixedVertex& T = *A;
    const FixedVertex& M = *B;
    const FixedVertex& L = *C;

    // 2. Rows.
    const int64_t yTop = Ceil16(T.y);
    const int64_t yMid = Ceil16(M.y);
    const int64_t yEnd = Ceil16(L.y);
    if (yTop == yEnd) return;

    int32_t tq[N], mq[N], lq[N];
    Op::Load(T, tq);
    Op::Load(M, mq);
    Op::Load(L, lq);

    // 3. Long edge T to L.
    const int64_t RL = Recip48(Diff32(L.y, T.y));
    bool satL = false;
    const int32_t dxL = Slope(Diff32(L.x, T.x), RL, &satL);
    int32_t dqL[N];
    for (int i = 0; i < N; ++i) dqL[i] = Slope(Diff32(lq[i], tq[i]), RL);

    // 4. Long-edge x at the middle vertex's height; no width there: nothing.
    const int32_t dyTM = Diff32(M.y, T.y);
    int64_t xAtMid64 = int64_t(T.x) + (MulWrap64(dyTM, dxL) >> 16);
    if (satL) xAtMid64 = std::clamp<int64_t>(xAtMid64, std::min(T.x, L.x), std::max(T.x, L.x));
    const int32_t xAtMid = int32_t(uint32_t(uint64_t(xAtMid64)));
    if (M.x == xAtMid) return;

    // 5. Prestep to the first row.
    const int64_t p = yTop * 65536 - T.y;
    EdgeWalk longEdge;
    longEdge.Setup(T.x, L.x, dxL, satL, int64_t(T.x) + (MulWrap64(p, dxL) >> 16));
    uint32_t qLong[N];
    for (int i = 0; i < N; ++i) qLong[i] = uint32_t(tq[i]) + MulShift16(p, dqL[i]);

    // 6. Horizontal gradients, measured from the long edge at the middle
    //    vertex's height.
    const int64_t RW = Recip48(Diff32(M.x, xAtMid));
    uint32_t dqX[N];
    for (int i = 0; i < N; ++i) {
        const int64_t D = int64_t(mq[i]) - (MulWrap64(dyTM, dqL[i]) >> 16) - int64_t(tq[i]);
        dqX[i] = uint32_t(Slope(D, RW));
    }

    if constexpr (HasGradients<Op>::value) op.Gradients(dqX);

    // 7. Side of the long edge.
    const bool longIsLeft = xAtMid < M.x;

    // The bounds as plain values, and the walk inlined into both halves: the
    // row loop then keeps the edges, the attributes and the bounds in
    // registers instead of reading them back after every span the operation
    // stores. The checked walk limits every row and span to the bounds and
    // keeps saturated edges between their end points; the plain one, for a
    // half that lies wholly inside with no saturated edge (most triangles),
    // leaves those tests out, which changes nothing there.
    const int64_t boundLeft = bounds.left, boundTop = bounds.top;
    const int64_t boundRight = bounds.right, boundBottom = bounds.bottom;
    auto walk = [&](int64_t rowBegin, int64_t rowEnd, EdgeWalk& shortEdge, auto checked) __attribute__((always_inline)) {
        constexpr bool kChecked = decltype(checked)::value;
        // Rows above the bounds only move the edges on.
        if (kChecked && rowBegin < boundTop) {
            const int64_t skipped = std::min<int64_t>(boundTop, rowEnd) - rowBegin;
            longEdge.Skip(skipped);
            shortEdge.Skip(skipped);
            for (int i = 0; i < N; ++i) qLong[i] += uint32_t(uint64_t(skipped) * uint32_t(dqL[i]));
            rowBegin += skipped;
        }
        int64_t longX = longEdge.x, shortX = shortEdge.x;
        const int64_t longDx = longEdge.dx, shortDx = shortEdge.dx;
        Pixel* rowPixels = pixels + rowBegin * pitchPixels;
        for (int64_t row = rowBegin; row < rowEnd; ++row, rowPixels += pitchPixels) {
            if (kChecked && row >= boundBottom) break;
            const int64_t xLeft = longIsLeft ? longX : shortX;
            const int64_t xRight = longIsLeft ? shortX : longX;
            const int64_t xStart = (xLeft + 0xFFFF) & ~int64_t(0xFFFF);
            const int64_t xStop = (xRight + 0xFFFF) & ~int64_t(0xFFFF);
            int64_t col = xStart >> 16;
            const int64_t colEnd = kChecked ? std::min<int64_t>(xStop >> 16, boundRight) : xStop >> 16;
            if (col < colEnd) {
                uint32_t q[N];
                const int64_t toLong = xStart - longX;
                for (int i = 0; i < N; ++i) q[i] = qLong[i] + MulShift16(toLong, int32_t(dqX[i]));
                if (kChecked && col < boundLeft) {
                    const uint32_t skipped = uint32_t(boundLeft - col);
                    for (int i = 0; i < N; ++i) q[i] += skipped * dqX[i];
                    col = boundLeft;
                }
                if (!kChecked || col < colEnd) {
                    Pixel* px = rowPixels + col;
                    // The pixels the operation reads next lie about here: ask
                    // for them now, so that its reads do not wait on memory.
                    // An operation that draws at once reads two rows on by
                    // then; one that draws the triangle's spans when the walk
                    // is done reads this very span.
                    Pixel* const ahead = HasDrawsLater<Op>::value ? px : px + 2 * pitchPixels;
                    __builtin_prefetch(ahead, 1);
                    __builtin_prefetch(ahead + (colEnd - col - 1), 1);
                    Pixel* const end = rowPixels + colEnd;
                    if constexpr (HasSpan<Op>::value) {
                        op.Span(px, end, q, dqX);
                    } else {
                        for (; px < end; ++px) {
                            op(px, q);
                            for (int i = 0; i < N; ++i) q[i] += dqX[i];
                        }
                    }
                }
            }
            longX += longDx;
            shortX += shortDx;
            if (kChecked) {
                longEdge.x = longX;
                shortEdge.x = shortX;
                longEdge.Limit();
                shortEdge.Limit();
                longX = longEdge.x;
                shortX = shortEdge.x;
            }
            for (int i = 0; i < N; ++i) qLong[i] += uint32_t(dqL[i]);
        }
        longEdge.x = longX;
        shortEdge.x = shortX;
    };
    // Whether every row of the half from here to rowEnd lies inside the
    // bounds with both edges unsaturated: each edge moves linearly, so its
    // first and last rows bound the spans of the rows between.
    auto inside = [&](int64_t rowBegin, int64_t rowEnd, const EdgeWalk& shortEdge) {
        if (longEdge.saturated || shortEdge.saturated || rowBegin < boundTop || rowEnd > boundBottom) return false;
        const int64_t steps = rowEnd - 1 - rowBegin;
        for (const int64_t x : {longEdge.x, longEdge.x + steps * longEdge.dx, shortEdge.x,
                                shortEdge.x + steps * shortEdge.dx}) {
            const int64_t column = (x + 0xFFFF) >> 16;
            if (column < boundLeft || column > boundRight) return false;
        }
        return true;
    };
    auto walkHalf = [&](int64_t rowBegin, int64_t rowEnd, EdgeWalk& shortEdge) __attribute__((always_inline)) {
        if (inside(rowBegin, rowEnd, shortEdge))
            walk(rowBegin, rowEnd, shortEdge, std::false_type());
        else
            walk(rowBegin, rowEnd, shortEdge, std::true_type());
    };

    // Upper half: short edge T to M.
    if (yMid != yTop) {
        bool sat = false;
        const int32_t dxS = Slope(Diff32(M.x, T.x), Recip48(dyTM), &sat);
        EdgeWalk shortEdge;
        shortEdge.Setup(T.x, M.x, dxS, sat, int64_t(T.x) + (MulWrap64(p, dxS) >> 16));
        walkHalf(yTop, yMid, shortEdge);
    }
    // Lower half: short edge M to L; the long edge goes on where it stopped.
    if (yEnd != yMid) {
        bool sat = false;
        const int32_t dxS = Slope(Diff32(L.x, M.x), Recip48(Diff32(L.y, M.y)), &sat);
        const int64_t pm = yMid * 65536 - M.y;
        EdgeWalk shortEdge;
        shortEdge.Setup(M.x, L.x, dxS, sat, int64_t(M.x) + (MulWrap64(pm, dxS) >> 16));
        walkHalf(yMid, yEnd, shortEdge);
    }
}

}  // namespace raster
