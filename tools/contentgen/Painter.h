#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "tools/contentgen/Canvas.h"

namespace contentgen {

struct Point {
    float x = 0, y = 0;
};

// An affine map x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Affine Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine Rotate(float radians);
    // This map after `first` (first applied first).
    Affine After(const Affine& first) const;
    Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
};

// Closed outlines of straight segments; curves and circles are flattened to
// well under a tenth of a pixel as they are added.
class Path {
public:
    Path& MoveTo(float x, float y);
    Path& LineTo(float x, float y);
    Path& CubicTo(float x1, float y1, float x2, float y2, float x, float y);
    Path& QuadTo(float x1, float y1, float x, float y);
    Path& AddPolygon(const std::vector<Point>& points);
    // Circles, ellipses, rounded rectangles, polygons and stars all run
    // clockwise on screen (y down); a reversed circle inside another cuts a
    // hole under the non-zero rule.
    Path& AddEllipse(float cx, float cy, float rx, float ry, bool reverse = false);
    Path& AddCircle(float cx, float cy, float r, bool reverse = false) { return AddEllipse(cx, cy, r, r, reverse); }
    Path& AddRect(float x, float y, float w, float h);
    Path& AddRoundedRect(float x, float y, float w, float h, float radius);
    // A regular polygon with a corner at `rotation` radians (0 points right,
    // -pi/2 points up).
    Path& AddRegularPolygon(float cx, float cy, float r, int corners, float rotation);
    Path& AddStar(float cx, float cy, float outer, float inner, int points, float rotation);
    // A polygon whose corners are rounded off with arcs of `radius` (both
    // outward and inward corners).
    Path& AddRoundedPolygon(const std::vector<Point>& points, float radius);
    Path& Append(const Path& other);

    Path Transformed(const Affine& m) const;
    const std::vector<std::vector<Point>>& Contours() const { return mContours; }

private:
    std::vector<std::vector<Point>> mContours;
};

enum class FillRule { NonZero, EvenOdd };

// The area inside the path as coverage on a width x height mask: exact
// horizontally, 16 samples per pixel vertically.
Mask Rasterize(const Path& path, int width, int height, FillRule rule = FillRule::NonZero);

// Pixels within `width` / 2 of the polyline, with round joins and ends.
Mask Stroke(const std::vector<Point>& points, float width, int maskWidth, int maskHeight, bool closed = false);

// A paint gives the colour at a position (pixel centres are at +0.5).
using Paint = std::function<Color(float x, float y)>;
using Stops = std::vector<std::pair<float, Color>>;

Paint Solid(const Color& color);
// Colour by position along p0 -> p1; stops at 0..1, sorted.
Paint LinearGradient(Point p0, Point p1, Stops stops);
// Colour by distance from the centre over the radii (elliptical when rx != ry).
Paint RadialGradient(Point centre, float rx, float ry, Stops stops);
// The colour of the stops at t (clamped to the ends).
Color StopColor(const Stops& stops, float t);

// Paints the whole canvas.
void FillAll(Canvas& canvas, const Paint& paint, BlendMode mode = BlendMode::Over);
// Paints the covered part of the canvas.
void Fill(Canvas& canvas, const Mask& mask, const Paint& paint, BlendMode mode = BlendMode::Over,
          float opacity = 1.0f);
// The same with the mask's top-left corner at (x, y) of the canvas.
void FillAt(Canvas& canvas, int x, int y, const Mask& mask, const Paint& paint, BlendMode mode = BlendMode::Over);
inline void Fill(Canvas& canvas, const Mask& mask, const Color& color, BlendMode mode = BlendMode::Over,
                 float opacity = 1.0f) {
    Fill(canvas, mask, Solid(color), mode, opacity);
}

}  // namespace contentgen
