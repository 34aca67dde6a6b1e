// The painter's geometry and effects, measured against exact areas and
// distances, and the PNG writer read back by the engine.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/TempFolder.h"
#include "tools/contentgen/AssetSet.h"
#include "tools/contentgen/Effects.h"
#include "tools/contentgen/Painter.h"
#include "tools/contentgen/PngWriter.h"
#include "tools/contentgen/tests/ContentTestSupport.h"

namespace contentgen {
namespace {

constexpr double kPi = 3.14159265358979;

// Rasterize fills a 64 x 64 mask with each pixel's covered fraction, and Area sums those
// fractions, so it must match the exact area within 0.2%. For the rounded square, each corner
// loses a 10 x 10 square less its quarter disc, so four corners lose (4 - π) · 100 ≈ 85.8. The
// rectangle at (-20, -20) keeps only its 20 x 20 quarter inside the mask.
TEST(PainterTest, CoverageMatchesTheExactArea) {
    struct Case {
        const char* what;
        Path path;
        double area;
    };
    const Case cases[] = {
        {"square off the pixel grid", Path().AddRect(10.25f, 7.5f, 20, 12), 240.0},
        {"circle", Path().AddCircle(32, 32, 20), kPi * 400},
        {"triangle", Path().AddPolygon({{5, 5}, {45, 5}, {5, 35}}), 600.0},
        {"rounded square", Path().AddRoundedRect(8, 8, 40, 40, 10), 1600 - (4 - kPi) * 100},
        {"half outside the mask", Path().AddRect(-20, -20, 40, 40), 400.0},
    };
    for (const Case& c : cases) {
        const double area = Rasterize(c.path, 64, 64).Area();
        EXPECT_NEAR(area, c.area, c.area * 0.002) << c.what;
    }
}

TEST(PainterTest, EdgesAreAntiAliasedByTheirCoveredFraction) {
    // The rectangle spans x = 10.25 to 20.75. Pixel 10 is covered from 10.25 to 11 and pixel 20
    // from 20 to 20.75, so each is 0.75 covered, while pixels 9 and 21 are not touched at all.
    const Mask m = Rasterize(Path().AddRect(10.25f, 0, 10.5f, 8), 32, 8);
    EXPECT_FLOAT_EQ(m.At(9, 4), 0.0f);
    EXPECT_NEAR(m.At(10, 4), 0.75f, 1e-5);
    EXPECT_FLOAT_EQ(m.At(15, 4), 1.0f);
    EXPECT_NEAR(m.At(20, 4), 0.75f, 1e-5);
    EXPECT_FLOAT_EQ(m.At(21, 4), 0.0f);
}

TEST(PainterTest, FillRulesDecideHoles) {
    // Two squares running the same way: one shape under the non-zero rule, a
    // frame under the even-odd rule; a reversed inner circle is a hole either way.
    Path nested;
    // Both rectangles wind the same way, so the centre has winding number 2. The non-zero rule
    // fills it and the even-odd rule leaves it empty.
    nested.AddRect(0, 0, 40, 40).AddRect(10, 10, 20, 20);
    EXPECT_FLOAT_EQ(Rasterize(nested, 40, 40, FillRule::NonZero).At(20, 20), 1.0f);
    EXPECT_FLOAT_EQ(Rasterize(nested, 40, 40, FillRule::EvenOdd).At(20, 20), 0.0f);
    Path ring;
    // The true flag reverses the inner circle, so inside radius 8 the windings cancel to 0. Pixel
    // (20, 6) has its centre 13.5 from the middle, between the two radii.
    ring.AddCircle(20, 20, 18).AddCircle(20, 20, 8, true);
    EXPECT_FLOAT_EQ(Rasterize(ring, 40, 40).At(20, 20), 0.0f);
    EXPECT_FLOAT_EQ(Rasterize(ring, 40, 40).At(20, 6), 1.0f);
}

TEST(PainterTest, TransformedAndCurvedPathsKeepTheirArea) {
    // A 20 x 20 square turned by 45 degrees about the origin, then moved.
    const Path turned =
        Path().AddRect(-10, -10, 20, 20).Transformed(Affine::Translate(32, 32).After(Affine::Rotate(0.7853982f)));
    const Mask m = Rasterize(turned, 64, 64);
    EXPECT_NEAR(m.Area(), 400, 1);
    EXPECT_GT(m.At(32, 32 - 13), 0.5f);  // a corner now points up
    EXPECT_FLOAT_EQ(m.At(32 - 12, 32 - 12), 0.0f);
    // A parabola's segment: two thirds of its bounding box.
    Path arch;
    // The curve peaks at y = 0 when t = 0.5, and the fill closes along the chord y = 40. That
    // makes a 60 x 40 box, of which the parabola takes two thirds, 1600.
    arch.MoveTo(0, 40).QuadTo(30, -40, 60, 40);
    EXPECT_NEAR(Rasterize(arch, 64, 64).Area(), 60 * 40 * 2 / 3.0, 4);
}

TEST(PainterTest, BlendModesCompositeOnePixel) {
    struct Case {
        BlendMode mode;
        Color paint;
        float cover;
        Color expected;  // straight
    };
    // The base is half transparent, so Over, Add and Erase each change its alpha in a different
    // way. With black at 0.5 cover, Over gives alpha 0.5 + 0.5 · 0.5 = 0.75 and premultiplied red
    // 0.502 · 0.5 · 0.5 = 0.1255, which is 0.1673 straight. Add sums the premultiplied values,
    // 0.251 + 0.251 = 0.502, and alpha stops at 1. Multiply gives 0.502 · 0.502 = 0.252 and keeps
    // alpha 0.5.
    const Color base = Color::Hex(0x804020, 0.5f);
    const Case cases[] = {
        {BlendMode::Over, Color::Hex(0xFFFFFF), 1.0f, Color::Hex(0xFFFFFF)},
        {BlendMode::Over, Color::Hex(0x000000), 0.5f, {0.1673f, 0.0837f, 0.0418f, 0.75f}},
        {BlendMode::Add, Color::Hex(0x404040), 1.0f, {0.5020f, 0.3765f, 0.3137f, 1.0f}},
        {BlendMode::Erase, Color::Hex(0x000000), 0.5f, {0.5020f, 0.2510f, 0.1255f, 0.25f}},
        {BlendMode::Multiply, Color::Hex(0x808080), 1.0f, {0.2520f, 0.1260f, 0.0630f, 0.5f}},
    };
    for (const Case& c : cases) {
        Canvas canvas(1, 1);
        // Laying the base Over an empty pixel stores it unchanged.
        canvas.Blend(0, 0, base, 1, BlendMode::Over);
        canvas.Blend(0, 0, c.paint, c.cover, c.mode);
        const Color got = canvas.Get(0, 0);
        EXPECT_NEAR(got.a, c.expected.a, 0.002) << int(c.mode);
        EXPECT_NEAR(got.r, c.expected.r, 0.002) << int(c.mode);
        EXPECT_NEAR(got.g, c.expected.g, 0.002) << int(c.mode);
        EXPECT_NEAR(got.b, c.expected.b, 0.002) << int(c.mode);
    }
}

TEST(PainterTest, StrokeCoversItsWidthAroundTheLine) {
    // The body is 56 long and 6 wide, 336, and the two round caps of radius 3 add up to one disc,
    // 9π. The centre of pixel row 19 lies at 19.5, within 17 to 23; row 25 lies at 25.5, beyond
    // it.
    const Mask m = Stroke({{4, 20}, {60, 20}}, 6, 64, 40);
    EXPECT_NEAR(m.Area(), 56 * 6 + kPi * 9, 4.0);  // the body and two round caps
    EXPECT_FLOAT_EQ(m.At(30, 19), 1.0f);
    EXPECT_FLOAT_EQ(m.At(30, 25), 0.0f);
}

TEST(PainterTest, BlurAndDilateKeepTheirMeasure) {
    // Even at radius 6 the blur stays inside the 24-pixel margin, so no coverage is lost off the
    // mask.
    const Mask square = Rasterize(Path().AddRect(24, 24, 16, 16), 64, 64);
    EXPECT_NEAR(Blur(square, 2.5f).Area(), square.Area(), 0.5);
    EXPECT_NEAR(Blur(square, 6.0f).Area(), square.Area(), 0.5);
    // Grown by 2 px with round corners: (16 + 4)^2 less the corners' cut.
    EXPECT_NEAR(Dilate(square, 2.0f).Area(), 400 - (4 - kPi) * 4, 8.0);
    // Eroding by 2 leaves a 12 x 12 square, 144.
    EXPECT_NEAR(Erode(square, 2.0f).Area(), 144, 8.0);
}

TEST(PainterTest, DistanceInsideFollowsTheOutline) {
    // Inside the disc the expected value is the radius less the pixel centre's distance from the
    // middle. The pixel outside the disc reads 0.
    const Mask disc = Rasterize(Path().AddCircle(32, 32, 20), 64, 64);
    const Mask d = DistanceInside(disc);
    // Pixel centres lie at +0.5: (32.5, 32.5) is 0.71 from the centre.
    EXPECT_NEAR(d.At(32, 32), 20 - std::hypot(0.5, 0.5), 0.3);
    EXPECT_NEAR(d.At(32, 22), 20 - std::hypot(0.5, 9.5), 0.3);
    EXPECT_NEAR(d.At(32, 12), 20 - std::hypot(0.5, 19.5), 0.3);
    EXPECT_FLOAT_EQ(d.At(2, 2), 0.0f);
}

TEST(PainterTest, BevelLightsTheUpperLeftAndShadesTheLowerRight) {
    const Mask square = Rasterize(Path().AddRect(16, 16, 32, 32), 64, 64);
    // The square's edges lie 16 px from its centre, beyond the bevel width of 4, so the middle
    // stays flat. The samples at 17 and 46 sit within 4 px of the edges.
    const Lighting l = Bevel(square, 4, 1, BevelProfile::Chisel);
    EXPECT_GT(l.light.At(17, 32), 0.3f);
    EXPECT_GT(l.light.At(32, 17), 0.3f);
    EXPECT_GT(l.shade.At(46, 32), 0.3f);
    EXPECT_GT(l.shade.At(32, 46), 0.3f);
    EXPECT_FLOAT_EQ(l.light.At(32, 32) + l.shade.At(32, 32), 0.0f);  // the flat top is untouched
}

TEST(PainterTest, PngRoundTripThroughTheEngineReader) {
    // Pixel (0, 1) is never painted, so it reads back as 0 in every channel. Alpha 0.5 stores as
    // 128.
    Canvas c(3, 2);
    c.Blend(0, 0, Color::Hex(0xFF0000), 1, BlendMode::Over);
    c.Blend(1, 0, Color::Hex(0x00FF00, 0.5f), 1, BlendMode::Over);
    c.Blend(2, 1, Color::Hex(0x336699), 1, BlendMode::Over);
    platform::TempFolder folder("contentgen_png_");
    const std::string path = (folder.Path() / "p.png").string();
    WriteFileAtomically(path, EncodePng(c.ToArgb(), 3, 2));
    const Picture p = ReadPicture(path);
    ASSERT_EQ(p.width, 3);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(p.At(1, 0) >> 24, 128u);
    EXPECT_EQ(p.At(1, 0) & 0x00FFFFFF, 0x00FF00u);
    EXPECT_EQ(p.At(2, 1), 0xFF336699u);
    EXPECT_EQ(p.At(0, 1), 0u);
    // Three values cannot fill a 2 x 2 picture, so the encoder refuses with an error.
    EXPECT_THROW(EncodePng({1, 2, 3}, 2, 2), std::runtime_error);
}

}  // namespace
}  // namespace contentgen
