/*
 * Clips a convex polygon against one axis-aligned limit at a time, in Sutherland–Hodgman style.
 * Each pass keeps the inside vertices in order and inserts an interpolated vertex wherever an edge
 * crosses the limit. The rectangle clip and the unit-square clip each chain four such passes, on
 * positions or on texture coordinates.
 */
#include "engine/graphics/PolygonClipper.h"

#include <cmath>

namespace Brisk {

using platform::RenderVertex;

namespace {

enum Field { kX, kY, kU, kV };

float Get(const RenderVertex& v, Field f) {
    switch (f) {
        case kX: return v.x;
        case kY: return v.y;
        case kU: return v.u;
        default: return v.v;
    }
}

// Interpolates each of the four bytes separately, rounding to nearest and clamping to 0..255.
uint32_t LerpColor(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
        const long c = std::lround(ca + (cb - ca) * t);
        out |= uint32_t(c < 0 ? 0 : c > 255 ? 255 : c) << shift;
    }
    return out;
}

RenderVertex Lerp(const RenderVertex& a, const RenderVertex& b, float t) {
    RenderVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    r.color = LerpColor(a.color, b.color, t);
    return r;
}

// One boundary: `lower` keeps values not below the limit, else values below it.
void ClipEdge(PolygonClipper::Vertices& poly, Field f, float limit, bool lower) {
    // An empty polygon stays empty. A polygon clipped away entirely becomes empty, so later passes
    // return at once.
    if (poly.empty()) return;
    PolygonClipper::Vertices out;
    out.reserve(poly.size() + 2);
    auto inside = [&](const RenderVertex& v) { return lower ? Get(v, f) >= limit : Get(v, f) < limit; };
    for (size_t i = 0; i < poly.size(); ++i) {
        const RenderVertex& s = poly[i];
        // The index wraps, so the closing edge from the last vertex back to the first is clipped
        // too.
        const RenderVertex& e = poly[(i + 1) % poly.size()];
        const bool sIn = inside(s), eIn = inside(e);
        if (sIn) out.push_back(s);
        if (sIn != eIn) {
            // Only reached when exactly one end is inside, so the two values differ: s.x = -2, e.x
            // = 2 and limit 0 give t = 0.5.
            const float t = (limit - Get(s, f)) / (Get(e, f) - Get(s, f));
            out.push_back(Lerp(s, e, t));
        }
    }
    poly.swap(out);
}

}  // namespace

void PolygonClipper::ClipToRect(Vertices& polygon, float left, float top, float right, float bottom) {
    ClipEdge(polygon, kX, left, true);
    ClipEdge(polygon, kY, top, true);
    ClipEdge(polygon, kX, right, false);
    ClipEdge(polygon, kY, bottom, false);
}

void PolygonClipper::ClipToUnitSquare(Vertices& polygon) {
    ClipEdge(polygon, kU, 0.0f, true);
    ClipEdge(polygon, kU, 1.0f, false);
    ClipEdge(polygon, kV, 0.0f, true);
    ClipEdge(polygon, kV, 1.0f, false);
}

}  // namespace Brisk
