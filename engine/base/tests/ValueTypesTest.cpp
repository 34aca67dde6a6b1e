/*
 * Tests the value types Color, the Rect, FRect and DRect forms of TRect, and BriskVector2. Each
 * test runs a table of cases through one operation and compares against expected values, or checks
 * single expressions. The tests cover packed 32-bit colours in both directions, constructor
 * defaults, intersection in either argument order, vector arithmetic, and length and
 * normalisation.
 */
#include <gtest/gtest.h>

#include "engine/base/BriskVector2.h"
#include "engine/base/Color.h"
#include "engine/base/TRect.h"

namespace Brisk {
namespace {

// The packed layout puts alpha in the top byte, then red, green and blue: 0x01020304 gives alpha
// 1, red 2, green 3 and blue 4.
TEST(Color, PackedFormsAndConstructors) {
    struct Case {
        uint32_t packed;
        Color expected;
    } cases[] = {
        {0x00FF8040u, Color(255, 128, 64, 255)},  // alpha byte 0 reads as opaque
        {0x80FF8040u, Color(255, 128, 64, 128)},
        {0xFF000000u, Color(0, 0, 0, 255)},
        {0x01020304u, Color(2, 3, 4, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Color(c.packed), c.expected) << std::hex << c.packed;
    }
    EXPECT_EQ(Color(0x80FF8040u).ToInt(), 0x80FF8040u);
    // The zero alpha byte was read as 255, so packing the colour again gives 0xFF in the top byte,
    // not the 0x00 it started with.
    EXPECT_EQ(Color(0x00FF8040u).ToInt(), 0xFFFF8040u);

    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    EXPECT_EQ(Color(1, 2, 3), Color(1, 2, 3, 255));
    EXPECT_EQ(Color::OpaqueFrom(Color(1, 2, 3, 4)), Color(1, 2, 3, 255));
    // Channels are not clamped: values above 255 survive.
    EXPECT_EQ(Color(300, 0, 0).red, 300);
    // Every channel takes part in equality.
    EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
    EXPECT_NE(Color(1, 2, 3, 4), Color(0, 2, 3, 4));
}

// Widths are kept when they are zero but not when they are negative. Touching rectangles keep x 10
// and height 5. Any axis with no overlap collapses the whole result to all zeros, as the
// vertical-only case shows. Corner case: x spans 5..15 and 0..8, so the result has x 5 and width
// 3; y spans 5..15 and 0..7, so y 5 and height 2.
TEST(TRect, IntersectionIntForm) {
    struct Case {
        Rect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},  // touching: width 0
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},   // apart
        {{0, 0, 10, 10}, {0, 12, 5, 5}, {0, 0, 0, 0}},   // apart vertically only
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},    // contained
        {{5, 5, 10, 10}, {0, 0, 8, 7}, {5, 5, 3, 2}},    // overlap at a corner
        {{-5, -5, 10, 10}, {-10, 0, 8, 20}, {-5, 0, 3, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        // Intersection must not depend on which rectangle calls it.
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
    EXPECT_EQ(Rect(), Rect(0, 0, 0, 0));
}

TEST(TRect, IntersectionFloatAndDoubleForms) {
    EXPECT_EQ(FRect(0.5f, 0, 10, 10).Intersection(FRect(10.5f, 0, 5, 5)), FRect(10.5f, 0, 0, 5));
    // The gap is 0.25 (10 against 10.25), so the result is the empty default FRect.
    EXPECT_EQ(FRect(0, 0, 10, 10).Intersection(FRect(10.25f, 0, 5, 5)), FRect());
    // The x spans 0..1.5 and 0.75..2.75 overlap by 0.75; the y spans 0..1.5 and 0.25..2.25 overlap
    // by 1.25.
    EXPECT_EQ(FRect(0, 0, 1.5f, 1.5f).Intersection(FRect(0.75f, 0.25f, 2, 2)), FRect(0.75f, 0.25f, 0.75f, 1.25f));
    EXPECT_EQ(DRect(0, 0, 10, 10).Intersection(DRect(2.5, 2.5, 10, 1)), DRect(2.5, 2.5, 7.5, 1));
}

}  // namespace
// Each case's operator is evaluated in the initializer. The compound assignments act on
// temporaries and yield the updated value.
TEST(BriskVector2, Arithmetic) {
    using V = BriskVector2;
    struct Case {
        const char* name;
        V got, expected;
    } cases[] = {
        {"sum", V(1, 2) + V(3, -5), V(4, -3)},
        {"difference", V(1, 2) - V(3, -5), V(-2, 7)},
        {"negation", -V(1.5f, -2), V(-1.5f, 2)},
        {"scaled", V(1.5f, -2) * 2.0f, V(3, -4)},
        {"divided", V(3, -4) / 2.0f, V(1.5f, -2)},
        {"+=", V(1, 2) += V(0.5f, 0.5f), V(1.5f, 2.5f)},
        {"-=", V(1, 2) -= V(0.5f, 0.5f), V(0.5f, 1.5f)},
        {"*=", V(1, 2) *= -3.0f, V(-3, -6)},
        {"default", V(), V(0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
    // Equality looks at both components.
    EXPECT_NE(V(1, 2), V(1, 3));
    EXPECT_NE(V(1, 2), V(0, 2));
}

// The 3-4-5 vector gives round numbers: 9+16=25 and its root 5. The dot product is 3*2 + (-4)*1 =
// 2, and normalising divides by 5 to give (0.6, -0.8).
TEST(BriskVector2, MagnitudeAndNormalize) {
    const BriskVector2 v(3, -4);
    EXPECT_FLOAT_EQ(v.MagnitudeSquared(), 25.0f);
    EXPECT_FLOAT_EQ(v.Magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(v.Dot(BriskVector2(2, 1)), 2.0f);
    const BriskVector2 n = v.Normalize();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, -0.8f);
    EXPECT_EQ(v, BriskVector2(3, -4));  // the vector itself is left as it was
    // The zero vector has no direction and stays zero instead of becoming NaN.
    EXPECT_EQ(BriskVector2().Normalize(), BriskVector2());
}

}  // namespace Brisk
