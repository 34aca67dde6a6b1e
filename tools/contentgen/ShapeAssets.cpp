#include "tools/contentgen/ShapeAssets.h"

#include <algorithm>
#include <cmath>

#include "tools/contentgen/Effects.h"
#include "tools/contentgen/Style.h"

namespace contentgen {

namespace {

constexpr float kPi = 3.14159265358979f;

const char* const kNames[kShapeCount] = {"circle", "square", "triangle", "star",
                                         "diamond", "hexagon", "cross", "crescent"};

// Appends the arc of the circle (c, r) from angle a to angle b that passes
// through the side `wanted` says yes to.
template <typename Wanted>
void AddArc(std::vector<Point>& points, Point c, float r, float a, float b, Wanted wanted) {
    float sweep = std::fmod(b - a + 4 * kPi, 2 * kPi);
    const float mid = a + sweep / 2;
    if (!wanted(Point{c.x + r * std::cos(mid), c.y + r * std::sin(mid)})) sweep -= 2 * kPi;
    const int steps = std::max(8, int(std::fabs(sweep) * r / 1.5f));
    for (int i = 0; i < steps; ++i) {
        const float t = a + sweep * float(i) / float(steps);
        points.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
}

// The part of circle 1 outside circle 2 (which must cut it in two points).
std::vector<Point> Crescent(Point c1, float r1, Point c2, float r2) {
    const float dx = c2.x - c1.x, dy = c2.y - c1.y;
    const float d = std::hypot(dx, dy);
    const float a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    const float h = std::sqrt(std::max(0.0f, r1 * r1 - a * a));
    const Point mid{c1.x + a * dx / d, c1.y + a * dy / d};
    const Point p{mid.x - h * dy / d, mid.y + h * dx / d};
    const Point q{mid.x + h * dy / d, mid.y - h * dx / d};
    auto angle = [](Point c, Point at) { return std::atan2(at.y - c.y, at.x - c.x); };
    std::vector<Point> points;
    AddArc(points, c1, r1, angle(c1, p), angle(c1, q),
           [&](Point m) { return std::hypot(m.x - c2.x, m.y - c2.y) > r2; });
    AddArc(points, c2, r2, angle(c2, q), angle(c2, p),
           [&](Point m) { return std::hypot(m.x - c1.x, m.y - c1.y) < r1; });
    return points;
}

Mask ShapeMask(int id) {
    const float c = style::kPart / 2.0f;
    return Rasterize(ShapeOutline(id, c, c, float(style::kShapeBox)), style::kPart, style::kPart);
}

Mask HoleMask(const Mask& shape) { return Dilate(shape, kHoleClearance); }

}  // namespace

const char* ShapeName(int id) { return id >= 0 && id < kShapeCount ? kNames[id] : "none"; }

Path ShapeOutline(int id, float cx, float cy, float size) {
    // Shapes are balanced by eye: similar visual weight, none touching the
    // box edge with a thin point only.
    const float s = size / 40.0f;
    Path path;
    switch (id) {
    case 0:  // circle
        path.AddCircle(cx, cy, 19.0f * s);
        break;
    case 1:  // square, softly rounded
        path.AddRoundedRect(cx - 16.5f * s, cy - 16.5f * s, 33 * s, 33 * s, 5 * s);
        break;
    case 2: {  // triangle, point up
        const float h = 36 * s;
        path.AddRoundedPolygon({{cx, cy - h * 0.58f}, {cx + 20.5f * s, cy + h * 0.42f}, {cx - 20.5f * s, cy + h * 0.42f}},
                               4 * s);
        break;
    }
    case 3: {  // five-pointed star
        std::vector<Point> points;
        for (int i = 0; i < 10; ++i) {
            const float r = (i % 2 ? 10.0f : 22.0f) * s;
            const float t = -kPi / 2 + kPi * float(i) / 5.0f;
            points.push_back({cx + r * std::cos(t), cy + 1.5f * s + r * std::sin(t)});
        }
        path.AddRoundedPolygon(points, 2.0f * s);
        break;
    }
    case 4:  // diamond, taller than wide
        path.AddRoundedPolygon({{cx, cy - 20 * s}, {cx + 15 * s, cy}, {cx, cy + 20 * s}, {cx - 15 * s, cy}}, 2.5f * s);
        break;
    case 5: {  // hexagon, flat top
        std::vector<Point> points;
        for (int i = 0; i < 6; ++i) {
            const float t = kPi / 3 * float(i);
            points.push_back({cx + 20 * s * std::cos(t), cy + 20 * s * std::sin(t)});
        }
        path.AddRoundedPolygon(points, 3 * s);
        break;
    }
    case 6: {  // cross with equal arms
        const float a = 7.0f * s, l = 19.0f * s;
        path.AddRoundedPolygon({{cx - a, cy - l}, {cx + a, cy - l}, {cx + a, cy - a}, {cx + l, cy - a},
                                {cx + l, cy + a}, {cx + a, cy + a}, {cx + a, cy + l}, {cx - a, cy + l},
                                {cx - a, cy + a}, {cx - l, cy + a}, {cx - l, cy - a}, {cx - a, cy - a}},
                               2.5f * s);
        break;
    }
    case 7:  // crescent, opening to the upper right
        path.AddRoundedPolygon(Crescent({cx - 1.5f * s, cy + 0.5f * s}, 19.5f * s, {cx + 8 * s, cy - 4 * s}, 15 * s),
                               1.5f * s);
        break;
    default: break;
    }
    return path;
}

Canvas ShapePicture(const Mask& shape) {
    const int n = shape.Width();
    Canvas c(n, shape.Height());
    DropShadow(c, shape, 1, 2, 1.4f, Color::Hex(0x000000, 0.5f));
    // A dark rim keeps the silhouette readable on any colour.
    Fill(c, Dilate(shape, 1.0f), Color::Hex(0x262626));
    // Light grey rather than white, so that the highlights show; the game
    // multiplies these greys by the shape's colour.
    Fill(c, shape, LinearGradient({0, 12}, {0, 52}, {{0.0f, Color::Hex(0xF4F4F4)}, {1.0f, Color::Hex(0xC0C0C0)}}));
    ApplyBevel(c, shape, 4.5f, 1.0f, BevelProfile::Chisel, Color::Hex(0xFFFFFF, 0.95f), Color::Hex(0x202020, 0.7f));
    // A glaze reflection on the upper left of the flat top.
    Mask gloss = Rasterize(Path().AddEllipse(n * 0.42f, n * 0.36f, n * 0.16f, n * 0.09f), n, n);
    gloss = Blur(gloss, 1.5f).Intersect(Erode(shape, 4.5f));
    Fill(c, gloss, Color::Hex(0xFFFFFF, 0.7f));
    return c;
}

Canvas HolePicture(const Mask& hole) {
    Canvas c(hole.Width(), hole.Height());
    const float m = hole.Width() / 2.0f;
    // The hole's floor: dark, a little lighter in the middle.
    FillAll(c, RadialGradient({m, m}, 22, 22, {{0.0f, Color::Hex(0x4A321E, 0.92f)}, {1.0f, Color::Hex(0x24160C, 0.96f)}}));
    // Light from the top left: the upper-left walls fall in shade, the
    // lower-right walls catch the light.
    InnerShadow(c, hole, 3, 3, 2.0f, Color::Hex(0x000000, 0.85f));
    InnerShadow(c, hole, -2, -2, 1.2f, style::kSandHigh.WithAlpha(0.55f));
    // Cut to the hole: never more cover than the mask cuts from the stripe.
    c.ApplyMask(hole);
    return c;
}

Canvas BorderPicture(const Mask& hole) {
    Canvas c(hole.Width(), hole.Height());
    const Mask ring = Dilate(hole, 2.5f);
    Fill(c, Dilate(ring, 0.8f), style::kGoldDark.Scaled(0.6f));
    Fill(c, ring, LinearGradient({0, 8}, {0, 56}, {{0.0f, style::kGoldHigh}, {0.5f, style::kGold}, {1.0f, style::kGoldMid}}));
    ApplyBevel(c, ring, 2.5f, 1.4f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.8f), style::kGoldDark.WithAlpha(0.8f));
    // The setting's floor, seen only in the gap around the shape.
    Fill(c, hole, style::kGoldDark);
    InnerShadow(c, hole, 1, 1, 1.0f, Color::Hex(0x000000, 0.6f));
    return c;
}

Canvas MaskPicture(const Mask& hole) {
    Canvas c(hole.Width(), hole.Height());
    Fill(c, hole, Color::Hex(0xFFFFFF));
    return c;
}

void MakeShapes(AssetSet& set) {
    for (int id = 0; id < kShapeCount; ++id) {
        const std::string name = kNames[id];
        const Mask shape = ShapeMask(id);
        const Mask hole = HoleMask(shape);
        const std::string note = "shape " + std::to_string(id);
        set.AddPicture("images/shape_" + name + ".png", ShapePicture(shape), note + ", light: tinted by the game");
        set.AddPicture("images/hole_" + name + ".png", HolePicture(hole), note + ", carved hole");
        set.AddPicture("images/border_" + name + ".png", BorderPicture(hole), note + ", setting once filled");
        set.AddPicture("images/mask_" + name + ".png", MaskPicture(hole), note + ", opaque where the hole is");
    }
    // The wildcard (fill shape) picture: a sun disc with rays.
    const float c = style::kPart / 2.0f;
    Path sun;
    sun.AddStar(c, c, 20, 13, 12, -kPi / 2);
    Mask wild = Rasterize(sun, style::kPart, style::kPart);
    set.AddPicture("images/shape_wild.png", ShapePicture(wild), "wildcard (fill shape) picture");
}

}  // namespace contentgen
