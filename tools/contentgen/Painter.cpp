/*
 * Builds outlines as lists of straight-edged closed contours, turns them into coverage masks, and
 * paints masks onto a Canvas through position-based paints. Curves, arcs and ellipses are
 * flattened into points when they are added to a Path, so later steps only ever see polygons. A
 * Path can be mapped with Transformed. Rasterize then scans its edges row by row with 16 sub-rows
 * per pixel and exact fractional spans across each row. Stroke builds its mask from pixel-centre
 * distances to a polyline instead. Fill, FillAt and FillAll sample a Paint at pixel centres and
 * blend it weighted by mask coverage.
 */
#include "tools/contentgen/Painter.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

constexpr float kPi = 3.14159265358979f;
// Vertical samples per pixel row.
constexpr int kSubRows = 16;

// Segments for an arc of `radius` and `angle` radians that stay within
// 0.03 px of the true curve.
int ArcSegments(float radius, float angle) {
    const float r = std::max(radius, 0.5f);
    // A chord spanning angle `step` sags r(1 - cos(step/2)) inside the arc, and setting that sag
    // to 0.03 gives this formula. For example, r = 10 gives acos(0.997) ≈ 0.0775, so step ≈ 0.155
    // rad.
    const float step = 2.0f * std::acos(std::max(-1.0f, 1.0f - 0.03f / r));
    // Every arc gets at least four segments. A full circle of radius 10 needs ceil(6.283 / 0.155)
    // = 41.
    return std::max(4, int(std::ceil(std::fabs(angle) / step)));
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Adds coverage `weight` to [xa, xb) of one row, with fractional ends.
void AddSpan(std::vector<float>& row, float xa, float xb, float weight) {
    // The span is first clipped to the row [0, width). A span wholly outside the row adds nothing.
    const float w = float(row.size());
    xa = std::max(xa, 0.0f);
    xb = std::min(xb, w);
    if (xa >= xb) return;
    const int ia = int(xa);
    const int ib = int(xb);
    // When both ends fall in the same pixel, only the fraction between them is added. For example,
    // xa = 2.25 and xb = 2.75 add 0.5·weight to pixel 2.
    if (ia == ib) {
        row[ia] += (xb - xa) * weight;
        return;
    }
    // The first pixel gets the part right of xa, whole pixels in between get full weight, and the
    // last pixel gets the part left of xb. For example, xa = 1.5 and xb = 4.25 add 0.5w to pixel
    // 1, w to pixels 2 and 3, and 0.25w to pixel 4. An xb clipped to the width lands on ib ==
    // size, which the check skips.
    row[ia] += (float(ia + 1) - xa) * weight;
    for (int i = ia + 1; i < ib; ++i) row[i] += weight;
    if (ib < int(row.size())) row[ib] += (xb - float(ib)) * weight;
}

}  // namespace

// With y pointing down, a positive angle turns clockwise on screen: (1, 0) maps to (cos, sin).
Affine Affine::Rotate(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

// The result's Apply equals this->Apply(m.Apply(p)). The linear parts multiply, and m's
// translation is carried through this map before e and f are added.
Affine Affine::After(const Affine& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d,
            a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

// ---------------------------------------------------------------- Path

Path& Path::MoveTo(float x, float y) {
    // Every MoveTo starts a new contour. Rasterize always joins a contour's last point back to its
    // first, so contours are closed implicitly.
    mContours.push_back({{x, y}});
    return *this;
}

Path& Path::LineTo(float x, float y) {
    // A LineTo with no contour yet starts one at that point.
    if (mContours.empty()) mContours.emplace_back();
    mContours.back().push_back({x, y});
    return *this;
}

Path& Path::CubicTo(float x1, float y1, float x2, float y2, float x, float y) {
    // With no current point, the first control point becomes the start.
    if (mContours.empty()) MoveTo(x1, y1);
    const Point p0 = mContours.back().back();
    // The control polygon's length bounds the curve's length, so each chord covers about 1.5 px of
    // it or less. For example, a control polygon 30 px long gives 20 chords.
    const float length = std::hypot(x1 - p0.x, y1 - p0.y) + std::hypot(x2 - x1, y2 - y1) + std::hypot(x - x2, y - y2);
    const int n = std::max(4, int(std::ceil(length / 1.5f)));
    // The loop starts at i = 1 because p0 is already the contour's last point.
    for (int i = 1; i <= n; ++i) {
        const float t = float(i) / float(n);
        const float u = 1 - t;
        const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        LineTo(w0 * p0.x + w1 * x1 + w2 * x2 + w3 * x, w0 * p0.y + w1 * y1 + w2 * y2 + w3 * y);
    }
    return *this;
}

Path& Path::QuadTo(float x1, float y1, float x, float y) {
    if (mContours.empty()) MoveTo(x1, y1);
    const Point p0 = mContours.back().back();
    // This is degree elevation: a quadratic with control q equals the cubic with controls p0 +
    // 2/3(q - p0) and p + 2/3(q - p), so the cubic flattening is reused.
    return CubicTo(p0.x + (x1 - p0.x) * 2 / 3, p0.y + (y1 - p0.y) * 2 / 3, x + (x1 - x) * 2 / 3, y + (y1 - y) * 2 / 3,
                   x, y);
}

Path& Path::AddPolygon(const std::vector<Point>& points) {
    mContours.push_back(points);
    return *this;
}

Path& Path::AddEllipse(float cx, float cy, float rx, float ry, bool reverse) {
    // The segment count follows the larger radius, so the flatter axis is sampled at least as
    // finely as it needs.
    const int n = ArcSegments(std::max(rx, ry), 2 * kPi);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        // A reversed ellipse takes angles from 2π downward. Its first point at 2π coincides with
        // the point at 0, so the same points are visited in the opposite direction.
        const float t = 2 * kPi * float(reverse ? n - i : i) / float(n);
        points.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return AddPolygon(points);
}

Path& Path::AddRect(float x, float y, float w, float h) {
    return AddPolygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

Path& Path::AddRoundedRect(float x, float y, float w, float h, float radius) {
    // The radius is capped at half the shorter side so that opposite arcs meet instead of
    // crossing.
    radius = std::min({radius, w / 2, h / 2});
    std::vector<Point> points;
    // Corners are ordered top-right, bottom-right, bottom-left, top-left, matching start angles
    // -π/2, 0, π/2 and π, so the outline runs clockwise on screen.
    const Point centres[4] = {{x + w - radius, y + radius},
                              {x + w - radius, y + h - radius},
                              {x + radius, y + h - radius},
                              {x + radius, y + radius}};
    const int n = ArcSegments(radius, kPi / 2);
    for (int corner = 0; corner < 4; ++corner) {
        const float start = -kPi / 2 + corner * kPi / 2;
        // The loop includes i = n so that each arc's end point is emitted. The straight sides are
        // the segments between one arc's end and the next arc's start.
        for (int i = 0; i <= n; ++i) {
            const float t = start + (kPi / 2) * float(i) / float(n);
            points.push_back({centres[corner].x + radius * std::cos(t), centres[corner].y + radius * std::sin(t)});
        }
    }
    return AddPolygon(points);
}

Path& Path::AddRegularPolygon(float cx, float cy, float r, int corners, float rotation) {
    std::vector<Point> points;
    for (int i = 0; i < corners; ++i) {
        const float t = rotation + 2 * kPi * float(i) / float(corners);
        points.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return AddPolygon(points);
}

Path& Path::AddStar(float cx, float cy, float outer, float inner, int count, float rotation) {
    std::vector<Point> points;
    // The 2·count points alternate between outer radius (even i) and inner radius (odd i), spaced
    // π/count apart, so point 0 is an outer tip at `rotation`.
    for (int i = 0; i < 2 * count; ++i) {
        const float r = (i % 2) ? inner : outer;
        const float t = rotation + kPi * float(i) / float(count);
        points.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return AddPolygon(points);
}

Path& Path::AddRoundedPolygon(const std::vector<Point>& points, float radius) {
    const size_t n = points.size();
    std::vector<Point> out;
    // For each corner, an arc is fitted tangent to both neighbouring edges, and its sampled points
    // replace the corner.
    for (size_t i = 0; i < n; ++i) {
        const Point p = points[i];
        const Point a = points[(i + n - 1) % n];
        const Point b = points[(i + 1) % n];
        float ux = a.x - p.x, uy = a.y - p.y, vx = b.x - p.x, vy = b.y - p.y;
        const float ul = std::hypot(ux, uy), vl = std::hypot(vx, vy);
        // A corner next to a zero-length edge, such as one from a duplicated point, is dropped.
        if (ul <= 0 || vl <= 0) continue;
        ux /= ul, uy /= ul, vx /= vl, vy /= vl;
        // `half` is half the angle between the two edges, taken from the dot product of their unit
        // vectors. The dot product is clamped so rounding cannot push it past ±1.
        const float half = std::acos(std::clamp(ux * vx + uy * vy, -1.0f, 1.0f)) / 2;
        // Corners that are nearly straight (half close to π/2) or nearly folded back (half close
        // to 0) stay sharp points.
        if (half < 1e-3f || half > kPi / 2 - 1e-3f) {
            out.push_back(p);
            continue;
        }
        // Tangent points on both edges, kept within half of each edge.
        const float r = std::min(radius, std::min(ul, vl) * 0.5f * std::tan(half));
        const float d = r / std::tan(half);
        const Point t1{p.x + ux * d, p.y + uy * d};
        const Point t2{p.x + vx * d, p.y + vy * d};
        // The arc centre lies on the corner's bisector at distance r / sin(half) from the corner.
        float bx = ux + vx, by = uy + vy;
        const float bl = std::hypot(bx, by);
        bx /= bl, by /= bl;
        const Point c{p.x + bx * r / std::sin(half), p.y + by * r / std::sin(half)};
        const float start = std::atan2(t1.y - c.y, t1.x - c.x);
        // The sweep is wrapped into [-π, π], so the arc runs the short way between the tangent
        // points whichever way the corner turns.
        float sweep = std::atan2(t2.y - c.y, t2.x - c.x) - start;
        while (sweep > kPi) sweep -= 2 * kPi;
        while (sweep < -kPi) sweep += 2 * kPi;
        const int steps = ArcSegments(r, sweep);
        for (int k = 0; k <= steps; ++k) {
            const float t = start + sweep * float(k) / float(steps);
            out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
        }
    }
    return AddPolygon(out);
}

Path& Path::Append(const Path& other) {
    // The other path's contours are copied after this path's own contours and stay separate
    // contours.
    mContours.insert(mContours.end(), other.mContours.begin(), other.mContours.end());
    return *this;
}

// Every stored point is mapped. Because curves are already flattened, scaling up also enlarges
// their chords.
Path Path::Transformed(const Affine& m) const {
    Path out;
    for (const auto& contour : mContours) {
        std::vector<Point> points;
        for (const Point& p : contour) points.push_back(m.Apply(p));
        out.mContours.push_back(std::move(points));
    }
    return out;
}

// ---------------------------------------------------------------- rasterizing

Mask Rasterize(const Path& path, int width, int height, FillRule rule) {
    // An edge is stored top to bottom (y0 < y1). `dir` is +1 when the contour ran downward and -1
    // when it ran upward, so the winding count survives the swap.
    struct Edge {
        float x0, y0, x1, y1;
        int dir;
    };
    // Edges bucketed by the pixel rows they cross.
    std::vector<Edge> edges;
    // rows[y] lists the indices of the edges overlapping pixel row y. A negative height gives no
    // rows.
    std::vector<std::vector<int>> rows(size_t(std::max(height, 0)));
    for (const auto& contour : path.Contours()) {
        for (size_t i = 0; i < contour.size(); ++i) {
            const Point p = contour[i];
            const Point q = contour[(i + 1) % contour.size()];
            // A horizontal edge never crosses a sample line, so it is dropped.
            if (p.y == q.y) continue;
            const Edge e = p.y < q.y ? Edge{p.x, p.y, q.x, q.y, 1} : Edge{q.x, q.y, p.x, p.y, -1};
            const int first = std::max(0, int(std::floor(e.y0)));
            const int last = std::min(height - 1, int(std::floor(e.y1)));
            // Edges wholly above or below the mask are never stored.
            if (first > last) continue;
            edges.push_back(e);
            for (int y = first; y <= last; ++y) rows[y].push_back(int(edges.size() - 1));
        }
    }

    Mask mask(width, height);
    std::vector<float> row(size_t(std::max(width, 0)));
    std::vector<std::pair<float, int>> crossings;
    const float weight = 1.0f / kSubRows;
    for (int y = 0; y < height; ++y) {
        // Rows that no edge touches are skipped, which leaves their mask values as constructed.
        if (rows[y].empty()) continue;
        std::fill(row.begin(), row.end(), 0.0f);
        for (int s = 0; s < kSubRows; ++s) {
            // Samples sit at sub-row centres. For example, in row 3, s = 0 samples y = 3.03125.
            const float sy = float(y) + (float(s) + 0.5f) / kSubRows;
            crossings.clear();
            for (int index : rows[y]) {
                const Edge& e = edges[index];
                // The range is half-open [y0, y1) so that a vertex shared by two edges is counted
                // only once.
                if (sy < e.y0 || sy >= e.y1) continue;
                crossings.push_back({e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
            }
            // Sorting by x (ties broken by direction) puts consecutive crossings around each span.
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                // The winding after crossing i holds up to crossing i + 1. Where two
                // same-direction contours overlap, the winding is 2: EvenOdd leaves that span
                // empty and NonZero fills it.
                winding += crossings[i].second;
                const bool inside = rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
                if (inside) AddSpan(row, crossings[i].first, crossings[i + 1].first, weight);
            }
        }
        // Coverage summed over sub-rows and partial span ends is clamped into [0, 1].
        for (int x = 0; x < width; ++x) mask.At(x, y) = Clamp01(row[x]);
    }
    return mask;
}

Mask Stroke(const std::vector<Point>& points, float width, int maskWidth, int maskHeight, bool closed) {
    Mask mask(maskWidth, maskHeight);
    if (points.empty()) return mask;
    // Coverage comes from distance, not a polygon: each pixel centre's distance to the nearest
    // segment becomes a soft edge one pixel wide at half the stroke width.
    const float half = width / 2;
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Only a box around the points, padded by half the width plus 2 px, is visited. Pixels outside
    // it keep their initial values.
    const int x0 = std::max(0, int(minX - half - 2));
    const int x1 = std::min(maskWidth - 1, int(maxX + half + 2));
    const int y0 = std::max(0, int(minY - half - 2));
    const int y1 = std::min(maskHeight - 1, int(maxY + half + 2));
    // An open polyline of n points has n - 1 segments. A closed one adds the segment from the last
    // point back to the first.
    const size_t segments = closed ? points.size() : points.size() - 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = float(x) + 0.5f;
            const float py = float(y) + 0.5f;
            // Starting from the distance to the first point makes a single point with no segments
            // draw a round dot.
            float best = std::hypot(px - points[0].x, py - points[0].y);
            for (size_t i = 0; i < segments; ++i) {
                const Point a = points[i];
                const Point b = points[(i + 1) % points.size()];
                const float dx = b.x - a.x;
                const float dy = b.y - a.y;
                const float len2 = dx * dx + dy * dy;
                // t projects the pixel onto the segment, clamped to its ends, which produces the
                // round ends and joins. A zero-length segment uses its start point.
                const float t = len2 > 0 ? Clamp01(((px - a.x) * dx + (py - a.y) * dy) / len2) : 0.0f;
                best = std::min(best, std::hypot(px - (a.x + t * dx), py - (a.y + t * dy)));
            }
            // Coverage ramps from 1 at distance half - 0.5 down to 0 at half + 0.5. With width 2,
            // a pixel centre 1.25 px away gets 0.25.
            mask.At(x, y) = Clamp01(half + 0.5f - best);
        }
    return mask;
}

// ---------------------------------------------------------------- paints

Paint Solid(const Color& color) {
    return [color](float, float) { return color; };
}

Color StopColor(const Stops& stops, float t) {
    // No stops gives a default-constructed Color.
    if (stops.empty()) return {};
    if (t <= stops.front().first) return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].first) {
            const float span = stops[i].first - stops[i - 1].first;
            // Two stops at the same t (span 0) jump straight to the later colour, giving a hard
            // edge. After smoothstep, u = 0.25 becomes 0.15625.
            const float u = span > 0 ? (t - stops[i - 1].first) / span : 1.0f;
            // Smoothstep between stops hides the kinks of a piecewise-linear ramp.
            return stops[i - 1].second.Mix(stops[i].second, u * u * (3 - 2 * u));
        }
    return stops.back().second;
}

Paint LinearGradient(Point p0, Point p1, Stops stops) {
    const float dx = p1.x - p0.x;
    const float dy = p1.y - p0.y;
    // t is the projection onto p0 -> p1 divided by its squared length, so p0 gives 0 and p1 gives
    // 1. The floor on the length avoids dividing by zero when the two points coincide.
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    return [=](float x, float y) { return StopColor(stops, ((x - p0.x) * dx + (y - p0.y) * dy) / len2); };
}

Paint RadialGradient(Point centre, float rx, float ry, Stops stops) {
    return [=](float x, float y) {
        const float u = (x - centre.x) / std::max(rx, 1e-6f);
        const float v = (y - centre.y) / std::max(ry, 1e-6f);
        // t is 1 on the ellipse of radii rx and ry. With rx = 10 and ry = 5, a point 5 px right
        // and 2.5 px down gives sqrt(0.25 + 0.25) ≈ 0.71.
        return StopColor(stops, std::sqrt(u * u + v * v));
    };
}

void FillAll(Canvas& canvas, const Paint& paint, BlendMode mode) {
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) canvas.Blend(x, y, paint(float(x) + 0.5f, float(y) + 0.5f), 1.0f, mode);
}

void Fill(Canvas& canvas, const Mask& mask, const Paint& paint, BlendMode mode, float opacity) {
    // Only the overlap of canvas and mask is painted, with both anchored at the top-left corner.
    const int w = std::min(canvas.Width(), mask.Width());
    const int h = std::min(canvas.Height(), mask.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float cover = mask.At(x, y) * opacity;
            // Zero coverage skips both the paint call and the blend, and so does a zero opacity.
            if (cover <= 0.0f) continue;
            canvas.Blend(x, y, paint(float(x) + 0.5f, float(y) + 0.5f), cover, mode);
        }
}

void FillAt(Canvas& canvas, int x0, int y0, const Mask& mask, const Paint& paint, BlendMode mode) {
    // The loop bounds clip the mask to the canvas on every side, so a negative x0 or y0 starts
    // inside the mask. The paint is sampled in canvas coordinates, so a gradient stays fixed while
    // the mask moves.
    for (int y = std::max(0, -y0); y < mask.Height() && y0 + y < canvas.Height(); ++y)
        for (int x = std::max(0, -x0); x < mask.Width() && x0 + x < canvas.Width(); ++x) {
            const float cover = mask.At(x, y);
            if (cover <= 0.0f) continue;
            canvas.Blend(x0 + x, y0 + y, paint(float(x0 + x) + 0.5f, float(y0 + y) + 0.5f), cover, mode);
        }
}

}  // namespace contentgen
