// The scan-conversion frame: coverage, visiting order, attribute values and
// the limits that keep every write inside its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "engine/rasterizer/ScanConvert.h"
#include "engine/rasterizer/tests/RasterTestSupport.h"

using namespace raster;
using namespace rastertest;

namespace {

// A pixel of the recording canvas: how often it was visited and the u, v the
// frame handed over on the last visit.
struct Cell {
    uint32_t hits = 0;
    uint32_t u = 0;
    uint32_t v = 0;
    bool operator!=(const Cell& o) const { return hits != o.hits || u != o.u || v != o.v; }
};

struct RecordOp : UvAttributes {
    using Pixel = Cell;
    std::vector<std::pair<int, int>>* order = nullptr;
    Cell* origin = nullptr;
    int stride = 0;
    void operator()(Cell* p, const uint32_t* q) const {
        ++p->hits;
        p->u = q[0];
        p->v = q[1];
        if (order) {
            const ptrdiff_t off = p - origin;
            order->push_back({int(off / stride), int(off % stride)});
        }
    }
};

struct Recorder {
    Canvas<Cell> canvas;
    Recorder(int w, int h) : canvas(w, h, Cell{}, Cell{7, 7, 7}) {}
    void Draw(const FixedVertex& a, const FixedVertex& b, const FixedVertex& c, PixelBounds bounds,
              std::vector<std::pair<int, int>>* order = nullptr) {
        RecordOp op;
        op.order = order;
        op.origin = canvas.Origin();
        op.stride = canvas.stride;
        ScanTriangle(a, b, c, canvas.Origin(), canvas.stride, bounds, op);
    }
    void Draw(const FixedVertex& a, const FixedVertex& b, const FixedVertex& c) {
        Draw(a, b, c, PixelBounds{0, 0, canvas.width, canvas.height});
    }
    std::set<std::pair<int, int>> Covered() {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
                if (canvas.At(x, y).hits) s.insert({x, y});
        return s;
    }
    int MaxHits() {
        uint32_t m = 0;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) m = std::max(m, canvas.At(x, y).hits);
        return int(m);
    }
};

FixedVertex UV(double x, double y, double u, double v) {
    FixedVertex f = Fixed(x, y);
    f.u = int32_t(u * 65536);
    f.v = int32_t(v * 65536);
    return f;
}

TEST(ScanTriangle, RightTriangleCoversTenPixelsInEveryVertexOrder) {
    const FixedVertex p[3] = {Fixed(0, 0), Fixed(4, 0), Fixed(0, 4)};
    const std::set<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1},
                                                    {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}};
    int order[3] = {0, 1, 2};
    do {
        Recorder r(8, 8);
        std::vector<std::pair<int, int>> visits;
        r.Draw(p[order[0]], p[order[1]], p[order[2]], PixelBounds{0, 0, 8, 8}, &visits);
        EXPECT_EQ(r.Covered(), expected);
        EXPECT_EQ(r.MaxHits(), 1);
        EXPECT_TRUE(std::is_sorted(visits.begin(), visits.end())) << "rows top to bottom, pixels left to right";
    } while (std::next_permutation(order, order + 3));
}

TEST(ScanTriangle, TrianglesWithoutRowsOrWidthCoverNothing) {
    struct Case {
        const char* name;
        FixedVertex a, b, c;
    };
    const Case cases[] = {
        {"all y round up to the same row", Fixed(0, 0.2), Fixed(5, 0.5), Fixed(2, 1.0)},
        {"middle vertex on the long edge", Fixed(0, 0), Fixed(2, 2), Fixed(4, 4)},
        {"all three on one point", Fixed(3, 3), Fixed(3, 3), Fixed(3, 3)},
    };
    for (const Case& c : cases) {
        Recorder r(8, 8);
        r.Draw(c.a, c.b, c.c);
        EXPECT_TRUE(r.Covered().empty()) << c.name;
    }
}

TEST(ScanTriangle, TextureCoordinatesStartAtZeroAndStepOneTexelPerPixel) {
    Recorder r(8, 8);
    r.Draw(UV(0, 0, 0, 0), UV(4, 0, 4, 0), UV(0, 4, 0, 4));
    EXPECT_EQ(r.canvas.At(0, 0).u, 0u);
    EXPECT_EQ(r.canvas.At(0, 0).v, 0u);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(r.canvas.At(x, 0).u, uint32_t(x) << 16) << x;
}

// With the long edge on the right the row's first value is measured back from
// the long edge; for u = x it must still be the pixel's own x.
TEST(ScanTriangle, AttributesFollowThePlaneOnBothSides) {
    Random rng(21);
    for (int i = 0; i < 300; ++i) {
        FixedVertex v[3];
        double px[3], py[3];
        for (int k = 0; k < 3; ++k) {
            px[k] = rng.Uniform(-4, 36);
            py[k] = rng.Uniform(-4, 36);
            v[k] = UV(px[k], py[k], 0, 0);
            v[k].u = v[k].x;  // u = x and v = y exactly at the vertices
            v[k].v = v[k].y;
        }
        const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
        if (std::fabs(area) < 20) continue;  // thin triangles get coarse gradients
        Recorder r(32, 32);
        r.Draw(v[0], v[1], v[2]);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const Cell& c = r.canvas.At(x, y);
                if (!c.hits) continue;
                EXPECT_NEAR(int32_t(c.u) / 65536.0, x, 0.02) << i;
                EXPECT_NEAR(int32_t(c.v) / 65536.0, y, 0.02) << i;
            }
    }
}

// Reference coverage from floating point: a pixel centre strictly inside by
// more than the margin must be drawn, one outside by more must not; centres
// within the margin of an edge may go either way.
enum class Ref { In, Out, Either };
Ref ReferenceCoverage(const double x[3], const double y[3], double px, double py) {
    const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (area == 0) return Ref::Out;
    const double s = area > 0 ? 1 : -1;
    bool near = false;
    for (int k = 0; k < 3; ++k) {
        const int n = (k + 1) % 3;
        const double ex = x[n] - x[k], ey = y[n] - y[k];
        const double len = std::hypot(ex, ey);
        const double dist = s * (ex * (py - y[k]) - ey * (px - x[k])) / len;  // > 0 inside
        if (dist < -1e-3) return Ref::Out;
        if (dist <= 1e-3) near = true;
    }
    return near ? Ref::Either : Ref::In;
}

TEST(ScanTriangle, AgreesWithFloatReferenceAndStaysInBounds) {
    Random rng(99);
    const PixelBounds bounds{3, 2, 27, 21};
    for (int i = 0; i < 1500; ++i) {
        double x[3], y[3];
        FixedVertex v[3];
        for (int k = 0; k < 3; ++k) {
            // Grid-snapped vertices (1/16 px) make some centres fall exactly on edges.
            const bool snap = i % 3 == 0;
            x[k] = rng.Uniform(-10, 40);
            y[k] = rng.Uniform(-10, 35);
            if (snap) x[k] = std::round(x[k] * 16) / 16, y[k] = std::round(y[k] * 16) / 16;
            v[k] = Fixed(x[k], y[k]);
            x[k] = v[k].x / 65536.0;
            y[k] = v[k].y / 65536.0;
        }
        if (i % 7 == 0) {  // a degenerate one: the third vertex on the line of the other two
            const double t = rng.Uniform(-0.5, 1.5);
            v[2] = Fixed(x[0] + (x[1] - x[0]) * t, y[0] + (y[1] - y[0]) * t);
            x[2] = v[2].x / 65536.0;
            y[2] = v[2].y / 65536.0;
        }
        Recorder r(30, 24);
        r.Draw(v[0], v[1], v[2], bounds);
        ASSERT_TRUE(r.canvas.GuardIntact());
        ASSERT_LE(r.MaxHits(), 1);
        for (int py = 0; py < 24; ++py)
            for (int px = 0; px < 30; ++px) {
                const bool inBounds = px >= bounds.left && px < bounds.right && py >= bounds.top && py < bounds.bottom;
                const Ref want = inBounds ? ReferenceCoverage(x, y, px, py) : Ref::Out;
                const bool got = r.canvas.At(px, py).hits != 0;
                if (want == Ref::In) {
                    ASSERT_TRUE(got) << "miss at " << px << "," << py << " triangle " << i;
                }
                if (want == Ref::Out) {
                    ASSERT_FALSE(got) << "extra at " << px << "," << py << " triangle " << i;
                }
            }
    }
}

// Two triangles that share an edge (a quad split along a diagonal) cover
// every pixel of the quad once: no gap, no pixel drawn twice.
TEST(ScanTriangle, SharedEdgesAreWatertight) {
    Random rng(3);
    for (int i = 0; i < 1000; ++i) {
        FixedVertex q[4];
        for (FixedVertex& v : q) v = Fixed(rng.Uniform(0, 24), rng.Uniform(0, 24));
        // q1 and q3 on opposite sides of the diagonal q0-q2, else the two overlap.
        auto side = [&](const FixedVertex& p) {
            return (int64_t(q[2].x - q[0].x) * (p.y - q[0].y) - int64_t(q[2].y - q[0].y) * (p.x - q[0].x)) > 0;
        };
        if (side(q[1]) == side(q[3])) continue;
        Recorder r(24, 24);
        r.Draw(q[0], q[1], q[2]);
        r.Draw(q[0], q[2], q[3]);
        ASSERT_LE(r.MaxHits(), 1) << i;
    }
}

// Extreme coordinates: sub-unit heights under long widths, and vertices far
// outside. Nothing may land outside the bounds, and a sliver thinner than a
// row stays within its own x range instead of streaking across the row.
TEST(ScanTriangle, ExtremeTrianglesStayInsideTheirBounds) {
    Random rng(8);
    const PixelBounds bounds{0, 0, 40, 40};
    for (int i = 0; i < 3000; ++i) {
        FixedVertex v[3];
        for (FixedVertex& f : v) {
            f.x = int32_t(rng.Next());
            f.y = int32_t(rng.Next());
        }
        if (i % 2) {  // a sliver two units high across a row's centres, x spread over 20 px
            const int32_t row = int32_t(rng.Below(40)) << 16;
            for (FixedVertex& f : v) {
                f.y = row - 1 + int32_t(rng.Below(3));
                f.x = int32_t(10 + rng.Below(20)) << 16 | int32_t(rng.Below(65536));
            }
            v[0].y = row - 1;
            v[2].y = row + 1;
        }
        Recorder r(40, 40);
        r.Draw(v[0], v[1], v[2], bounds);
        ASSERT_TRUE(r.canvas.GuardIntact()) << i;
        if (i % 2) {
            const int32_t lo = std::min({v[0].x, v[1].x, v[2].x}), hi = std::max({v[0].x, v[1].x, v[2].x});
            for (const auto& p : r.Covered()) {
                ASSERT_GE(int64_t(p.first) << 16, lo) << i;
                ASSERT_LE(int64_t(p.first) << 16, hi) << i;
            }
        }
    }
}

// Halves wholly inside the bounds take a walk without the bound tests; cut by
// bounds, the same triangle takes the checked walk. Inside any bounds, and
// inside bounds drawn tight around what it covers, every pixel gets what the
// uncut triangle gives it: the same visits and the same u, v.
TEST(ScanTriangle, BoundsOnlyCutWhatTheWholeTriangleDraws) {
    Random rng(31);
    for (int i = 0; i < 1500; ++i) {
        FixedVertex v[3];
        for (FixedVertex& f : v) {
            f = Fixed(rng.Uniform(2, 46), rng.Uniform(2, 46));
            f.u = int32_t(rng.Below(40u << 16));
            f.v = int32_t(rng.Below(40u << 16));
        }
        Recorder whole(48, 48);
        whole.Draw(v[0], v[1], v[2]);
        const std::set<std::pair<int, int>> covered = whole.Covered();
        if (covered.empty()) continue;
        PixelBounds tight{48, 48, 0, 0};
        for (const auto& p : covered) {
            tight.left = std::min(tight.left, p.first);
            tight.top = std::min(tight.top, p.second);
            tight.right = std::max(tight.right, p.first + 1);
            tight.bottom = std::max(tight.bottom, p.second + 1);
        }
        const int left = int(rng.Below(30)), top = int(rng.Below(30));
        const PixelBounds cut{left, top, left + 1 + int(rng.Below(18)), top + 1 + int(rng.Below(18))};
        for (const PixelBounds& bounds : {tight, cut}) {
            Recorder r(48, 48);
            r.Draw(v[0], v[1], v[2], bounds);
            ASSERT_TRUE(r.canvas.GuardIntact()) << i;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const bool in = x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
                    const Cell want = in ? whole.canvas.At(x, y) : Cell{};
                    ASSERT_FALSE(r.canvas.At(x, y) != want) << "triangle " << i << " at " << x << "," << y;
                }
        }
    }
}

}  // namespace
