/*
 * Clips one strip triangle to a rectangle with four Sutherland-Hodgman passes, one per side. Each
 * pass reads a null-ended list of vertex pointers and writes another. Vertices made where an edge
 * crosses a side come from a caller-owned pool, and ClipPolygonToRect resets that pool first, so
 * the pointers it returns stay valid only until the pool is reset again. Any pass that leaves
 * fewer than three vertices, would overflow a list, or finds the pool spent makes the result
 * empty.
 */
#include "engine/rasterizer/Clipper.h"

#include <cstdint>

namespace {

// Interpolates every field between a and b at t (double precision), the
// colour bytes truncated toward zero.
void Interpolate(const StripVertex& a, const StripVertex& b, double t, StripVertex& out) {
    out.x = float(a.x + (double(b.x) - a.x) * t);
    out.y = float(a.y + (double(b.y) - a.y) * t);
    out.u = float(a.u + (double(b.u) - a.u) * t);
    out.v = float(a.v + (double(b.v) - a.v) * t);
    uint32_t color = 0;
    // Each of the four bytes is interpolated on its own, so no carry passes between channels. For
    // example, bytes 0x10 and 0x20 at t = 0.5 give 24 (0x18).
    for (int shift = 24; shift >= 0; shift -= 8) {
        const double ca = double((a.color >> shift) & 0xFF);
        const double cb = double((b.color >> shift) & 0xFF);
        double c = ca + (cb - ca) * t;
        // t lies in [0, 1] for the edges the passes hand over; keep the byte
        // in range whatever the rounding.
        if (!(c >= 0.0)) c = 0.0;
        if (c > 255.0) c = 255.0;
        // The cast truncates, so 23.9 becomes 23.
        color |= uint32_t(c) << shift;
    }
    out.color = color;
}

template <bool Vertical>
StripVertex* Intersect(const StripVertex& outside, const StripVertex& inside, float c, ClipVertexPool& pool) {
    StripVertex* v = pool.Next();
    if (!v) return nullptr;
    const double a = Vertical ? outside.x : outside.y;
    const double b = Vertical ? inside.x : inside.y;
    // The vertices lie on opposite sides, so b != a.
    const double t = (double(c) - a) / (b - a);
    Interpolate(outside, inside, t, *v);
    (Vertical ? v->x : v->y) = c;
    return v;
}

// One Sutherland-Hodgman pass; Keep(p) tells whether p is inside.
template <bool Vertical, class Keep>
int ClipPass(const StripVertex* const* in, const StripVertex** out, float edge, ClipVertexPool& pool, Keep keep) {
    int n = 0;
    int count = 0;
    while (count < kClipListCapacity && in[count]) ++count;
    for (int i = 0; i < count; ++i) {
        const StripVertex* p = in[i];
        // The last vertex pairs with the first, which closes the polygon.
        const StripVertex* q = in[i + 1 < count ? i + 1 : 0];
        const bool pIn = keep(*p);
        const bool qIn = keep(*q);
        // Up to two entries plus the terminating null must fit.
        if (n + 3 > kClipListCapacity) {
            out[0] = nullptr;
            return 0;
        }
        // Each edge adds its start vertex if that vertex is inside, plus the crossing point if the
        // edge changes side. A triangle with one vertex outside therefore becomes a quadrilateral.
        if (pIn) out[n++] = p;
        if (pIn != qIn) {
            const StripVertex* x =
                pIn ? Intersect<Vertical>(*q, *p, edge, pool) : Intersect<Vertical>(*p, *q, edge, pool);
            if (!x) {
                out[0] = nullptr;
                return 0;
            }
            out[n++] = x;
        }
    }
    out[n] = nullptr;
    return n;
}

}  // namespace

StripVertex* IntersectVertical(const StripVertex& outside, const StripVertex& inside, float c, ClipVertexPool& pool) {
    return Intersect<true>(outside, inside, c, pool);
}

StripVertex* IntersectHorizontal(const StripVertex& outside, const StripVertex& inside, float c,
                                 ClipVertexPool& pool) {
    return Intersect<false>(outside, inside, c, pool);
}

int ClipPolygonLeft(const StripVertex* const* in, const StripVertex** out, float edge, ClipVertexPool& pool) {
    return ClipPass<true>(in, out, edge, pool, [edge](const StripVertex& p) { return p.x >= edge; });
}

int ClipPolygonRight(const StripVertex* const* in, const StripVertex** out, float edge, ClipVertexPool& pool) {
    return ClipPass<true>(in, out, edge, pool, [edge](const StripVertex& p) { return p.x <= edge; });
}

int ClipPolygonTop(const StripVertex* const* in, const StripVertex** out, float edge, ClipVertexPool& pool) {
    return ClipPass<false>(in, out, edge, pool, [edge](const StripVertex& p) { return p.y >= edge; });
}

int ClipPolygonBottom(const StripVertex* const* in, const StripVertex** out, float edge, ClipVertexPool& pool) {
    return ClipPass<false>(in, out, edge, pool, [edge](const StripVertex& p) { return p.y <= edge; });
}

int ClipPolygonToRect(const StripVertex* const* in, const StripVertex** out, float left, float right, float top,
                      float bottom, ClipVertexPool& pool) {
    // The pool is reset so that every triangle can use all of its records.
    pool.index = 0;
    const StripVertex* a[kClipListCapacity];
    const StripVertex* b[kClipListCapacity];
    // The comma expression empties out and then returns 0.
    if (ClipPolygonLeft(in, a, left, pool) < 3) return out[0] = nullptr, 0;
    if (ClipPolygonRight(a, b, right, pool) < 3) return out[0] = nullptr, 0;
    if (ClipPolygonTop(b, a, top, pool) < 3) return out[0] = nullptr, 0;
    // The last pass writes straight into out.
    const int n = ClipPolygonBottom(a, out, bottom, pool);
    if (n < 3) {
        out[0] = nullptr;
        return 0;
    }
    return n;
}
