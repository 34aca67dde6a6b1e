// The entry: strip walk, clipping, key selection and the destination limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/rasterizer/Clipper.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/tests/RasterTestSupport.h"

using namespace rastertest;

namespace {

StripVertex V(float x, float y, float u = 0, float v = 0, uint32_t color = 0xFFFFFFFF) {
    return StripVertex{x, y, u, v, color};
}

const Brisk::Color kRasterWhite(255, 255, 255, 255);

template <class Pixel>
void Draw(Canvas<Pixel>& c, const std::vector<StripVertex>& strip, const RasterTexture* tex,
          const Brisk::Color& color, Brisk::Rect clip, int format, bool smooth = false, int drawMode = 0) {
    RasterizeTriangleStrip(strip.data(), int(strip.size()), tex, color, drawMode, clip, c.Origin(), c.Pitch(),
                           c.width, c.height, format, smooth);
}

int CountNot(Canvas<uint32_t>& c, uint32_t value) {
    int n = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) n += c.At(x, y) != value;
    return n;
}

// The matrix blit's quad for an identity placement of a w x h picture at
// (x, y): corners shifted by -0.5, since pixel centres sit at integers.
std::vector<StripVertex> IdentityQuad(float x, float y, float w, float h) {
    return {V(x - 0.5f, y - 0.5f, 0, 0), V(x + w - 0.5f, y - 0.5f, 1, 0), V(x - 0.5f, y + h - 0.5f, 0, 1),
            V(x + w - 0.5f, y + h - 0.5f, 1, 1)};
}

struct Picture {
    std::vector<uint32_t> texels;
    RasterTexture tex;
    Picture(int w, int h, uint32_t fill, bool alpha = false) : texels(size_t(w * h), fill) {
        tex.pixels = texels.data();
        tex.width = w;
        tex.height = h;
        tex.hasAlpha = alpha;
    }
};

// The last column and row of the clip rectangle are drawn: an identity blit
// of a 4 x 4 picture into a 4 x 4 clip reproduces all 16 texels (key 8).
TEST(RasterizeTriangleStrip, IdentityBlitFillsTheWholeClipWithTheTexels) {
    Picture pic(4, 4, 0);
    for (uint32_t i = 0; i < 16; ++i) pic.texels[i] = 0x00010203 * (i + 1);
    Canvas<uint32_t> c(8, 8, 0xEEEEEEEE);
    Draw(c, IdentityQuad(2, 3, 4, 4), &pic.tex, kRasterWhite, {2, 3, 4, 4}, 0x8888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(c.At(2 + x, 3 + y), pic.texels[size_t(y * 4 + x)]) << x << "," << y;
    EXPECT_EQ(CountNot(c, 0xEEEEEEEE), 16);
    EXPECT_TRUE(c.GuardIntact());
}

TEST(RasterizeTriangleStrip, WritesOnlyInsideTheClipRectangle) {
    Canvas<uint32_t> c(20, 20, 0);
    Draw(c, {V(-5, -5), V(40, -5), V(-5, 40)}, nullptr, kRasterWhite, {10, 10, 5, 5}, 0x888);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(c.At(x, y) != 0, x >= 10 && x < 15 && y >= 10 && y < 15) << x << "," << y;
}

// A triangle on the clip's corners (x, y), (x + w - 1, y), (x, y + h - 1)
// leaves the column x + w - 1 and the row y + h - 1 alone (fill rule).
TEST(RasterizeTriangleStrip, TriangleOnClipCornersLeavesItsRightAndBottomEdges) {
    Canvas<uint32_t> c(16, 16, 0);
    Draw(c, {V(2, 3), V(9, 3), V(2, 10)}, nullptr, kRasterWhite, {2, 3, 8, 8}, 0x888);
    EXPECT_NE(c.At(2, 3), 0u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(c.At(9, i), 0u) << i;
        EXPECT_EQ(c.At(i, 10), 0u) << i;
    }
}

// Each pixel of a strip is drawn once: a half-transparent quad over black
// comes out uniform (a pixel blended twice would be brighter).
TEST(RasterizeTriangleStrip, StripTrianglesMeetWithoutGapOrOverlap) {
    Picture pic(1, 1, 0x80FFFFFF, true);
    Canvas<uint32_t> c(12, 12, 0);
    const std::vector<StripVertex> strip = {V(1.3f, 0.7f, 0, 0), V(10.6f, 1.2f, 0.5f, 0), V(0.4f, 9.9f, 0, 0.5f),
                                            V(11.1f, 10.8f, 0.5f, 0.5f), V(5, 11.9f, 0, 0)};
    Draw(c, strip, &pic.tex, kRasterWhite, {0, 0, 12, 12}, 0x888);
    const uint32_t once = 0xFF7F7F7F;
    int drawn = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            if (c.At(x, y) == 0) continue;
            EXPECT_EQ(c.At(x, y), once) << x << "," << y;
            ++drawn;
        }
    EXPECT_GT(drawn, 90);
}

// A strip draws the triangles (k-3, k-2, k-1) and, every other one,
// (k-3, k-1, k-2): the same pixels as those triangles drawn one by one. A
// small clip leaves some of them wholly outside; the others still draw. Every
// other strip lies wholly inside a clip over the whole canvas, which the
// strip converts vertex by vertex once rather than triangle by triangle.
TEST(RasterizeTriangleStrip, StripDrawsTheSameAsItsTrianglesOneByOne) {
    Random rng(41);
    for (int i = 0; i < 200; ++i) {
        const bool inside = i % 2 == 1;
        std::vector<StripVertex> strip(3 + rng.Below(inside ? 9 : 5));
        for (StripVertex& v : strip)
            v = inside ? V(float(rng.Uniform(0, 24)), float(rng.Uniform(0, 24)), float(rng.Uniform(0, 1)),
                           float(rng.Uniform(0, 1)), 0xFF000000u | uint32_t(rng.Next()))
                       : V(float(rng.Uniform(-10, 30)), float(rng.Uniform(-10, 30)));
        const Brisk::Rect clip = inside ? Brisk::Rect{0, 0, 24, 24}
                                        : Brisk::Rect{int(rng.Below(8)), int(rng.Below(8)), 4 + int(rng.Below(12)),
                                                      4 + int(rng.Below(12))};
        // Half transparent, so that an overlap would show; inside strips take
        // a tinted picture of differing texels, or their vertex colours.
        Picture pic(inside ? 5 : 1, inside ? 3 : 1, 0x80FFFFFF, true);
        for (uint32_t& t : pic.texels) t = inside ? 0x80000000u | (uint32_t(rng.Next()) & 0xFFFFFF) : t;
        const Brisk::Color tint = inside ? Brisk::Color(200, 120, 255, 230) : kRasterWhite;
        const RasterTexture* tex = inside && i % 4 == 3 ? nullptr : &pic.tex;
        Canvas<uint32_t> whole(24, 24, 0), parts(24, 24, 0);
        Draw(whole, strip, tex, tint, clip, 0x888);
        bool flip = false;
        for (size_t k = 3; k <= strip.size(); ++k, flip = !flip) {
            const StripVertex &a = strip[k - 3], &b = strip[flip ? k - 1 : k - 2], &c = strip[flip ? k - 2 : k - 1];
            Draw(parts, {a, b, c}, tex, tint, clip, 0x888);
        }
        ASSERT_EQ(whole.buffer, parts.buffer) << i;
        if (inside) {
            ASSERT_GT(CountNot(whole, 0), 0) << i;
        }
    }
}

TEST(RasterizeTriangleStrip, DrawsNothingForShortStripsUnknownFormatsOrBadDestinations) {
    const std::vector<StripVertex> tri = {V(0, 0), V(8, 0), V(0, 8)};
    Canvas<uint32_t> c(8, 8, 0);
    for (int count : {0, 1, 2})
        RasterizeTriangleStrip(tri.data(), count, nullptr, kRasterWhite, 0, {0, 0, 8, 8}, c.Origin(), c.Pitch(), 8, 8,
                               0x888, false);
    for (int format : {0, 0x8565, 0x1555, 32})
        RasterizeTriangleStrip(tri.data(), 3, nullptr, kRasterWhite, 0, {0, 0, 8, 8}, c.Origin(), c.Pitch(), 8, 8, format,
                               false);
    // A pitch too small for the width, an empty clip, an empty destination.
    RasterizeTriangleStrip(tri.data(), 3, nullptr, kRasterWhite, 0, {0, 0, 8, 8}, c.Origin(), 8, 8, 8, 0x888, false);
    RasterizeTriangleStrip(tri.data(), 3, nullptr, kRasterWhite, 0, {0, 0, 0, 8}, c.Origin(), c.Pitch(), 8, 8, 0x888, false);
    RasterizeTriangleStrip(tri.data(), 3, nullptr, kRasterWhite, 0, {0, 0, 8, 8}, c.Origin(), c.Pitch(), 0, 8, 0x888, false);
    // A texture without pixels.
    RasterTexture empty;
    empty.width = empty.height = 4;
    RasterizeTriangleStrip(tri.data(), 3, &empty, kRasterWhite, 0, {0, 0, 8, 8}, c.Origin(), c.Pitch(), 8, 8, 0x888, false);
    EXPECT_EQ(CountNot(c, 0), 0);
    EXPECT_TRUE(c.GuardIntact());
}

// Key selection as seen in the pixels.
TEST(RasterizeTriangleStrip, TextureFlagsColourAndSmoothingSelectTheVariant) {
    const Brisk::Rect clip{0, 0, 4, 4};
    struct Case {
        const char* name;
        uint32_t texel;
        bool hasAlpha;
        Brisk::Color color;
        bool smooth;
        uint32_t expected;  // pixel (1, 1) over 0xFF000000
    };
    const Case cases[] = {
        {"opaque texture, white: copy keeps even a transparent texel", 0x00FFFFFF, false, kRasterWhite, false, 0x00FFFFFF},
        {"alpha flag: blend skips a transparent texel", 0x00FFFFFF, true, kRasterWhite, false, 0xFF000000},
        {"smoothing: bilinear, blended", 0xFFFFFFFF, false, kRasterWhite, true, 0xFEFDFDFD},
        {"colour alpha 254: modulate", 0xFFFFFFFF, false, Brisk::Color(255, 255, 255, 254), false, 0xFFFEFEFE},
        {"channels above 255 are clamped: still white", 0x00FFFFFF, false, Brisk::Color(511, 300, 256, 999), false,
         0x00FFFFFF},
    };
    for (const Case& k : cases) {
        Picture pic(4, 4, k.texel, k.hasAlpha);
        Canvas<uint32_t> c(4, 4, 0xFF000000);
        Draw(c, IdentityQuad(0, 0, 4, 4), &pic.tex, k.color, clip, 0x8888, k.smooth);
        EXPECT_EQ(c.At(1, 1), k.expected) << k.name;
    }
}

TEST(RasterizeTriangleStrip, UntexturedIgnoresSmoothingAndDrawModeAndTexturedIgnoresVertexColours) {
    const std::vector<StripVertex> tri = {V(0, 0, 0.1f, 0.9f, 0xFF102030), V(9, 1, 0.7f, 0.2f, 0xFF405060),
                                          V(2, 9, 0.3f, 0.3f, 0x80708090)};
    Canvas<uint32_t> plain(10, 10, 0x11111111);
    Draw(plain, tri, nullptr, kRasterWhite, {0, 0, 10, 10}, 0x888);
    EXPECT_NE(CountNot(plain, 0x11111111), 0);
    for (int mode : {1, 2, 7}) {
        Canvas<uint32_t> c(10, 10, 0x11111111);
        Draw(c, tri, nullptr, kRasterWhite, {0, 0, 10, 10}, 0x888, /*smooth*/ mode == 1, mode);
        EXPECT_EQ(c.buffer, plain.buffer) << mode;
    }
    // The same positions with other u, v and no texture draw the same.
    std::vector<StripVertex> moved = tri;
    for (StripVertex& v : moved) v.u = v.v = 0.5f;
    Canvas<uint32_t> c(10, 10, 0x11111111);
    Draw(c, moved, nullptr, kRasterWhite, {0, 0, 10, 10}, 0x888);
    EXPECT_EQ(c.buffer, plain.buffer);
    // With a texture the vertex colours change nothing.
    Picture pic(2, 2, 0xFF336699);
    pic.texels[3] = 0xFF996633;
    Canvas<uint32_t> t1(10, 10, 0), t2(10, 10, 0);
    Draw(t1, tri, &pic.tex, kRasterWhite, {0, 0, 10, 10}, 0x888);
    for (StripVertex& v : moved = tri) v.color = 0x01020304;
    Draw(t2, moved, &pic.tex, kRasterWhite, {0, 0, 10, 10}, 0x888);
    EXPECT_EQ(t1.buffer, t2.buffer);
}

// A clipped triangle becomes a fan; the drawing colour scales every part of it
// exactly once: 200 x 128 / 256 = 100 and 200 x 255 / 256 = 199.
TEST(RasterizeTriangleStrip, ClippedFanModulatesOnce) {
    Canvas<uint32_t> c(10, 10, 0);
    Draw(c, {V(-6, 5, 0, 0, 0xFFC8C8C8), V(5, -6, 0, 0, 0xFFC8C8C8), V(16, 16, 0, 0, 0xFFC8C8C8)}, nullptr,
         Brisk::Color(128, 255, 255, 255), {0, 0, 10, 10}, 0x888);
    int drawn = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (c.At(x, y)) {
                EXPECT_EQ(c.At(x, y), 0xFF64C7C7u) << x << "," << y;
                ++drawn;
            }
    EXPECT_GT(drawn, 50);
}

TEST(ClipPolygonToRect, IntersectionInterpolatesAndIsTheSameFromBothSides) {
    ClipVertexPool pool;
    const StripVertex out = V(-2, 0, 0, 0, 0x00000000), in = V(2, 4, 1, 1, 0xFFFFFFFF);
    const StripVertex* a = IntersectVertical(out, in, 0.0f, pool);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 0.0f);
    EXPECT_FLOAT_EQ(a->y, 2.0f);
    EXPECT_FLOAT_EQ(a->u, 0.5f);
    EXPECT_EQ(a->color >> 24, 127u) << "127.5 truncated";

    // The edge met from the other direction by the next triangle of a strip.
    const StripVertex far = V(2, -8);
    const StripVertex* t1[4] = {&out, &in, &far, nullptr};
    const StripVertex* t2[4] = {&in, &out, &far, nullptr};
    const StripVertex* r1[kClipListCapacity];
    const StripVertex* r2[kClipListCapacity];
    ClipVertexPool p1, p2;
    const int n1 = ClipPolygonToRect(t1, r1, 0, 100, -100, 100, p1);
    const int n2 = ClipPolygonToRect(t2, r2, 0, 100, -100, 100, p2);
    ASSERT_EQ(n1, 4);
    ASSERT_EQ(n2, 4);
    auto has = [](const StripVertex* const* list, int n, const StripVertex& v) {
        for (int i = 0; i < n; ++i)
            if (list[i]->x == v.x && list[i]->y == v.y && list[i]->color == v.color) return true;
        return false;
    };
    for (int i = 0; i < n1; ++i) EXPECT_TRUE(has(r2, n2, *r1[i])) << i;
    EXPECT_EQ(r1[n1], nullptr);
}

TEST(ClipPolygonToRect, SetsClippedCoordinatesOnTheBoundAndDropsOutsideTriangles) {
    ClipVertexPool pool;
    const StripVertex a = V(-3.3f, 1.7f), b = V(17.9f, 2.1f), c = V(4.4f, 22.6f);
    const StripVertex* tri[4] = {&a, &b, &c, nullptr};
    const StripVertex* out[kClipListCapacity];
    const int n = ClipPolygonToRect(tri, out, 0, 10, 0, 10, pool);
    ASSERT_GE(n, 3);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(out[i]->x >= 0 && out[i]->x <= 10 && out[i]->y >= 0 && out[i]->y <= 10);
        const bool onSide = out[i]->x == 0 || out[i]->x == 10 || out[i]->y == 0 || out[i]->y == 10;
        const bool original = out[i] == &a || out[i] == &b || out[i] == &c;
        EXPECT_TRUE(onSide || original) << i;
    }
    const StripVertex d = V(20, 20), e = V(30, 20), f = V(20, 30);
    const StripVertex* outside[4] = {&d, &e, &f, nullptr};
    EXPECT_EQ(ClipPolygonToRect(outside, out, 0, 10, 0, 10, pool), 0);
    EXPECT_EQ(out[0], nullptr);
}

// Polygons as large as the vertex lists hold, and a spent vertex pool: each
// pass either fits its list (null-ended, inside the capacity) or gives
// nothing; ASan watches the arrays.
TEST(ClipPolygonToRect, PolygonsThatFillTheListCapacityStayInside) {
    std::vector<StripVertex> inside, zigzag;
    for (int i = 0; i < kClipListCapacity; ++i) {
        const float angle = float(i) * 6.2831853f / kClipListCapacity;
        inside.push_back(V(50 + 40 * std::cos(angle), 50 + 40 * std::sin(angle)));
        zigzag.push_back(V(i % 2 ? 1.0f : -1.0f, float(i)));  // every edge crosses x = 0
    }
    struct Case {
        const char* name;
        const std::vector<StripVertex>& vertices;
        int count;  // vertices listed; the full capacity leaves no room for the null
        int poolUsed;
    } cases[] = {
        {"all inside, one short of the capacity", inside, kClipListCapacity - 1, 0},
        {"all inside, no null at all", inside, kClipListCapacity, 0},
        {"every edge crossing", zigzag, kClipListCapacity - 1, 0},
        {"pool nearly spent", zigzag, 5, ClipVertexPool::kCapacity - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StripVertex* in[kClipListCapacity];
        for (int i = 0; i < kClipListCapacity; ++i) in[i] = i < c.count ? &c.vertices[i] : nullptr;
        const StripVertex* out[kClipListCapacity];
        ClipVertexPool pool;
        pool.index = c.poolUsed;
        const int n = ClipPolygonLeft(in, out, 0.0f, pool);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, kClipListCapacity);
        EXPECT_EQ(out[n], nullptr);
        EXPECT_LE(pool.index, ClipVertexPool::kCapacity);
        for (int i = 0; i < n; ++i) EXPECT_GE(out[i]->x, 0.0f) << i;
    }
    // The zigzag needs more entries than a list holds: nothing is given.
    const StripVertex* in[kClipListCapacity];
    for (int i = 0; i < kClipListCapacity; ++i) in[i] = i < kClipListCapacity - 1 ? &zigzag[i] : nullptr;
    const StripVertex* out[kClipListCapacity];
    ClipVertexPool pool;
    EXPECT_EQ(ClipPolygonLeft(in, out, 0.0f, pool), 0);
    EXPECT_EQ(ClipPolygonToRect(in, out, 0, 100, -100, 100, pool), 0);
}

// Whatever the coordinates (NaN, infinite, huge, thin), nothing is written
// outside the destination, in any format; a NaN vertex drops its triangle.
TEST(RasterizeTriangleStrip, HostileCoordinatesNeverWriteOutsideTheDestination) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {nan, inf, -inf, 1e30f, -1e30f, 40000.f, -40000.f, 3.5f, 0.f, 7.99999f, 1e-30f, 8.0f};
    Random rng(17);
    Picture pic(3, 3, 0x80FF8040, true);
    for (int format : {0x888, 0x8888, 0x565, 0x555}) {
        for (int i = 0; i < 300; ++i) {
            std::vector<StripVertex> strip(5);
            for (StripVertex& v : strip) {
                v.x = rng.Below(3) ? float(rng.Uniform(-20, 30)) : values[rng.Below(12)];
                v.y = rng.Below(3) ? float(rng.Uniform(-20, 30)) : values[rng.Below(12)];
                v.u = rng.Below(4) ? float(rng.Uniform(-2, 2)) : values[rng.Below(12)];
                v.v = rng.Below(4) ? float(rng.Uniform(-2, 2)) : values[rng.Below(12)];
                v.color = rng.Next();
            }
            const Brisk::Rect clip{int(rng.Below(12)) - 4, int(rng.Below(12)) - 4, int(rng.Below(20)),
                                   int(rng.Below(20))};
            const RasterTexture* tex = (i & 1) ? &pic.tex : nullptr;
            if (BytesPerPixel(format) == 4) {
                Canvas<uint32_t> c(8, 8, 0);
                Draw(c, strip, tex, kRasterWhite, clip, format, i % 3 == 0);
                ASSERT_TRUE(c.GuardIntact()) << format << " " << i;
            } else {
                Canvas<uint16_t> c(8, 8, 0);
                Draw(c, strip, tex, kRasterWhite, clip, format, i % 3 == 0);
                ASSERT_TRUE(c.GuardIntact()) << format << " " << i;
            }
        }
    }
    Canvas<uint32_t> c(8, 8, 0);
    Draw(c, {V(0, 0), V(nan, 0), V(0, 8)}, nullptr, kRasterWhite, {0, 0, 8, 8}, 0x888);
    EXPECT_EQ(CountNot(c, 0), 0);
}

// 16-bit rows are pitch >> 1 pixels apart: an odd byte pitch is rounded down.
TEST(RasterizeTriangleStrip, OddPitchOf16BitRowsIsRoundedDown) {
    std::vector<uint16_t> buf(64, 0x1234);
    RasterizeTriangleStrip(std::vector<StripVertex>{V(-1, -1), V(9, -1), V(-1, 9)}.data(), 3, nullptr, kRasterWhite, 0,
                           {0, 0, 3, 3}, buf.data(), 9, 3, 3, 0x565, false);
    EXPECT_EQ(buf[0], 0xFFFF);
    EXPECT_EQ(buf[4], 0xFFFF) << "row 1 starts 4 pixels on";
    EXPECT_EQ(buf[3], 0x1234);
    EXPECT_EQ(buf[8], 0xFFFF) << "row 2 starts 8 pixels on";
}

// The entry against a float reference: per pixel centre, top-left fill rule,
// clipped to the clip rectangle, on random strips (some degenerate). Pixels
// whose centre lies within 1e-3 px of an edge may go either way.
TEST(RasterizeTriangleStrip, AgreesWithFloatReferenceOnRandomClippedTriangles) {
    Random rng(2024);
    for (int i = 0; i < 600; ++i) {
        StripVertex t[3];
        for (StripVertex& v : t) v = V(float(rng.Uniform(-12, 44)), float(rng.Uniform(-12, 44)), 0, 0, 0xFF4080C0);
        if (i % 9 == 0) {
            t[2].x = t[0].x + (t[1].x - t[0].x) * 0.37f;
            t[2].y = t[0].y + (t[1].y - t[0].y) * 0.37f;
        }
        const Brisk::Rect clip{int(rng.Below(10)), int(rng.Below(10)), int(rng.Below(30)), int(rng.Below(30))};
        const int format = (i & 1) ? 0x888 : 0x565;
        Canvas<uint32_t> c32(32, 32, 0);
        Canvas<uint16_t> c16(32, 32, 0);
        if (format == 0x888)
            Draw(c32, {t[0], t[1], t[2]}, nullptr, kRasterWhite, clip, format);
        else
            Draw(c16, {t[0], t[1], t[2]}, nullptr, kRasterWhite, clip, format);
        ASSERT_TRUE(c32.GuardIntact() && c16.GuardIntact());
        const uint32_t colour = format == 0x888 ? 0xFF4080C0u : ((0x40u >> 3) << 11 | (0x80u >> 2) << 5 | (0xC0u >> 3));
        const double area = (double(t[1].x) - t[0].x) * (double(t[2].y) - t[0].y) -
                            (double(t[2].x) - t[0].x) * (double(t[1].y) - t[0].y);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t got = format == 0x888 ? c32.At(x, y) : c16.At(x, y);
                ASSERT_TRUE(got == 0 || got == colour);
                const bool inClip = x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
                bool in = inClip && area != 0, near = false;
                for (int k = 0; k < 3 && in; ++k) {
                    const StripVertex &p = t[k], &q = t[(k + 1) % 3];
                    const double ex = double(q.x) - p.x, ey = double(q.y) - p.y;
                    const double d = (area > 0 ? 1 : -1) * (ex * (y - p.y) - ey * (x - p.x)) / std::hypot(ex, ey);
                    if (d < -1e-3) in = false;
                    if (std::fabs(d) <= 1e-3) near = true;
                }
                if (near) continue;
                ASSERT_EQ(got != 0, in) << "pixel " << x << "," << y << " triangle " << i;
            }
    }
}

}  // namespace

namespace {

// The key table: keys that differ only in bits without effect share a
// variant; keys no caller forms draw nothing; both 32-bit formats share copy.
TEST(SelectTriangleVariant, KeysShareVariantsAsTheTableSays) {
    for (int format : {0x888, 0x8888, 0x565, 0x555}) {
        auto fn = [format](int key) { return SelectTriangleVariant(key, format); };
        for (int key : {6, 18, 22}) EXPECT_EQ(fn(key), fn(2)) << format << " key " << key;
        for (int key : {7, 19, 23}) EXPECT_EQ(fn(key), fn(3)) << format << " key " << key;
        for (int key : {0, 1, 4, 5, 16, 17, 20, 21, 10, 11, 14, 15, 24, 25, 26, 27, 30, 31})
            EXPECT_EQ(fn(key), &FillTriangleEmpty) << format << " key " << key;
        const int drawn[] = {2, 3, 8, 9, 12, 13, 28, 29};
        for (int a : drawn) {
            EXPECT_NE(fn(a), &FillTriangleEmpty) << format << " key " << a;
            for (int b : drawn) {
                if (a != b) {
                    EXPECT_NE(fn(a), fn(b)) << format << " keys " << a << ", " << b;
                }
            }
        }
    }
    EXPECT_EQ(SelectTriangleVariant(8, 0x8888), SelectTriangleVariant(8, 0x888));
    EXPECT_NE(SelectTriangleVariant(12, 0x8888), SelectTriangleVariant(12, 0x888));
    EXPECT_EQ(SelectTriangleVariant(2, 0x1234), nullptr);
    EXPECT_EQ(SelectTriangleVariant(32, 0x888), nullptr);
}

}  // namespace
