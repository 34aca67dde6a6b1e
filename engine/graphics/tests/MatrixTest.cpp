/*
 * Checks Matrix3x3 and Transform2D against worked points and against each other. Matrix operations
 * multiply onto the left, so the last call acts last on a point. Transform2D keeps translation
 * fields and a complex flag beside its matrix. It must produce the same matrix as a plain
 * Matrix3x3 built by the same calls, for table rows and random sequences. RotatedScaledMatrix must
 * match those calls bit for bit and refuse non-finite or non-positive input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/Matrix3x3.h"
#include "engine/graphics/Transform2D.h"

namespace {

// Single-precision pi. Quarter turns built from it leave sines and cosines slightly off zero, so
// point checks use tolerances rather than exact equality.
const float kPi = 3.14159265358979f;

// Runs one point through the matrix with TransformPoint; callers read the result's x and y.
Matrix3x3::Point Map(const Matrix3x3& m, float x, float y) { return m.TransformPoint({x, y}); }

// Compares all nine elements within tol, default 1e-4. The failure message prints row and column
// as two digits, so "element 12" means m[1][2].
void ExpectMatrixNear(const Matrix3x3& a, const Matrix3x3& b, float tol = 1e-4f) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "element " << i << j;
}

// Each call multiplies onto the left, so it acts after the calls before it. Translate(10, 0) sends
// the origin to (10, 0). Rotate(pi/2) turns the (1, 0) direction into (0, -1), as the r check
// below shows, so the point ends at (0, -10).
TEST(Matrix3x3Test, OperationsMultiplyFromTheLeft) {
    Matrix3x3 m;
    m.Translate(10, 0);
    m.Rotate(kPi / 2);
    auto p = Map(m, 0, 0);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, -10.0f, 1e-4f);

    Matrix3x3 r;
    r.Rotate(0.3f);
    auto q = Map(r, 1, 0);  // (1, 0) goes to (cos, -sin)
    EXPECT_NEAR(q.x, std::cos(0.3f), 1e-6f);
    EXPECT_NEAR(q.y, -std::sin(0.3f), 1e-6f);

    // Scale then translate: (1, 1) scales to (2, 3) and then moves to (3, 4), with the homogeneous
    // z kept at 1.
    Matrix3x3 s;
    s.Scale(2, 3);
    s.Translate(1, 1);
    auto v = s.TransformVector({1, 1, 1});
    EXPECT_FLOAT_EQ(v.x, 3);
    EXPECT_FLOAT_EQ(v.y, 4);
    EXPECT_FLOAT_EQ(v.z, 1);
}

// Multiply(b, r) stores this x b in r. With a translation on the left and a scale on the right, a
// point is scaled first: (1, 1) goes to (2, 2), then moves by 5 to (7, 2).
TEST(Matrix3x3Test, MultiplyIsRowByColumnAndMayAlias) {
    Matrix3x3 a, b;
    a.Translate(5, 0);
    b.Scale(2, 2);
    Matrix3x3 r;
    a.Multiply(b, r);  // a x b: scale first, then translate
    auto p = Map(r, 1, 1);
    EXPECT_FLOAT_EQ(p.x, 7);
    EXPECT_FLOAT_EQ(p.y, 2);
    // Here the output is the left operand itself. The result must still equal r, so Multiply has
    // to cope with writing into one of its inputs.
    a.Multiply(b, a);
    ExpectMatrixNear(a, r);
}

// One table row. build applies the calls to a fresh Transform2D, complex is the mComplex value
// expected afterwards, and (px, py) must map to (ex, ey).
struct TransformCase {
    const char* name;
    void (*build)(Transform2D&);
    bool complex;
    float px, py, ex, ey;  // point and where it must go
};

// Worked maps: rotate then translate sends (1, 0) to (0, -1), then to (3, 3). Translate then scale
// sends (1, 1) to (6, 6), then to (12, 12). Scale, translate, scale sends (1, 0) to (2, 0), (3,
// 0), then (9, 0). The rows expected to be complex are a scale after a translation, a negative
// scale, and a rotation after a translation that followed a rotation.
const TransformCase kTransformCases[] = {
    {"translate then rotate", [](Transform2D& t) { t.Translate(10, 0); t.Rotate(kPi / 2); }, false, 0, 0, 0, -10},
    {"rotate then translate", [](Transform2D& t) { t.Rotate(kPi / 2); t.Translate(3, 4); }, false, 1, 0, 3, 3},
    {"translate then scale", [](Transform2D& t) { t.Translate(5, 5); t.Scale(2, 2); }, true, 1, 1, 12, 12},
    {"negative scale", [](Transform2D& t) { t.Scale(-1, 1); }, true, 1, 0, -1, 0},
    {"scale then translate", [](Transform2D& t) { t.Scale(2, 3); t.Translate(1, 1); }, false, 1, 1, 3, 4},
    {"new transform", [](Transform2D&) {}, false, 7, -2, 7, -2},
    // A rotation after the last translation must act after it.
    {"rotate, translate, rotate",
     [](Transform2D& t) { t.Rotate(kPi / 2); t.Translate(10, 0); t.Rotate(kPi / 2); }, true, 0, 0, 0, -10},
    {"scale, translate, scale", [](Transform2D& t) { t.Scale(2, 2); t.Translate(1, 0); t.Scale(3, 3); }, true, 1, 0,
     9, 0},
};

// SCOPED_TRACE adds the row's name to every failure inside the loop, because all rows share one
// set of EXPECTs.
TEST(Transform2DTest, SimpleAndComplexForms) {
    for (const TransformCase& c : kTransformCases) {
        SCOPED_TRACE(c.name);
        Transform2D t;
        c.build(t);
        EXPECT_EQ(t.mComplex, c.complex);
        auto p = Map(t.GetMatrix(), c.px, c.py);
        EXPECT_NEAR(p.x, c.ex, 1e-4f);
        EXPECT_NEAR(p.y, c.ey, 1e-4f);
    }
}

// After a rotation, the translation is expected in the second pair of fields while mTransX1 stays
// 0. The matrix must still equal the plain Matrix3x3 built by the same calls.
TEST(Transform2DTest, RotateThenTranslateKeepsLastTranslation) {
    Transform2D t;
    t.Rotate(0.7f);
    t.Translate(3, -2);
    EXPECT_TRUE(t.mHasRotation);
    EXPECT_FLOAT_EQ(t.mTransX2, 3);
    EXPECT_FLOAT_EQ(t.mTransY2, -2);
    EXPECT_FLOAT_EQ(t.mTransX1, 0);
    Matrix3x3 expected;
    expected.Rotate(0.7f);
    expected.Translate(3, -2);
    ExpectMatrixNear(t.GetMatrix(), expected);
}

// Random sequences of the three operations must give the same matrix as the
// plain matrix built by the same calls.
TEST(Transform2DTest, EqualsPlainMatrixForRandomSequences) {
    // A fixed seed makes the 300 sequences the same on every run, so a failure can be repeated.
    std::srand(7);
    for (int run = 0; run < 300; ++run) {
        Transform2D t;
        Matrix3x3 m;
        // Each sequence has one to five operations.
        const int steps = 1 + std::rand() % 5;
        for (int s = 0; s < steps; ++s) {
            // a and b are multiples of 0.1 from -10.0 to 9.9.
            const float a = float(std::rand() % 200 - 100) / 10.0f;
            const float b = float(std::rand() % 200 - 100) / 10.0f;
            switch (std::rand() % 3) {
                case 0: t.Translate(a, b); m.Translate(a, b); break;
                // Angles a / 10 stay within about one radian either way.
                case 1: t.Rotate(a / 10); m.Rotate(a / 10); break;
                default: {
                    // Both scale factors have a size from 0.1 up to about 2.1, so neither is ever
                    // zero. Only sy may be negative.
                    const float sx = std::fabs(a) / 5 + 0.1f, sy = (std::rand() % 2 ? -1.0f : 1.0f) * (std::fabs(b) / 5 + 0.1f);
                    t.Scale(sx, sy);
                    m.Scale(sx, sy);
                }
            }
        }
        // The looser 2e-3 tolerance allows for rounding that builds up over as many as five steps
        // with translations up to 10.
        ExpectMatrixNear(t.GetMatrix(), m, 2e-3f);
    }
}

// The direct matrix of a turned and scaled picture is the one the three
// calls build, bit for bit (signs of zero included), over turns that give
// zero, tiny and negative sines, scales that underflow or overflow the
// products, and zero and negative-zero positions; other values are refused.
TEST(Transform2DTest, RotatedScaledMatrixIsTheCallsBitForBit) {
    const float angles[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 0.5f, -2.0f, kPi / 2, -kPi / 2, kPi, 3.0f * kPi / 2,
                            6.283f, 100.0f, -1e4f};
    const float scales[] = {1e-30f, 1e-45f, 0.5f, 1.0f, 1.37f, 3e38f};
    const float places[] = {0.0f, -0.0f, -3.5f, 123.25f, 1e30f};
    std::srand(7);
    auto check = [](float a, float sx, float sy, float x, float y) {
        Transform2D t;
        t.Rotate(a);
        t.Scale(sx, sy);
        t.Translate(x, y);
        Matrix3x3 direct;
        direct.m[2][2] = 5.0f;  // every element is written
        // Must return true for every input in the sets below. On failure the ASSERTs end only this
        // lambda call, and the loops go on.
        ASSERT_TRUE(Transform2D::RotatedScaledMatrix(a, sx, sy, x, y, direct));
        // memcmp compares raw bytes, so 0.0 against -0.0 counts as a difference. The direct matrix
        // must match mMatrix exactly, not just numerically.
        ASSERT_EQ(std::memcmp(direct.m, t.mMatrix.m, sizeof direct.m), 0)
            << "angle " << a << " scale " << sx << "," << sy << " at " << x << "," << y;
    };
    // Every angle, scale pair and x is tried: 13 x 6 x 6 x 5 = 2340 calls, with y drawn from
    // places by the seeded rand.
    for (float a : angles)
        for (float sx : scales)
            for (float sy : scales)
                for (float x : places) check(a, sx, sy, x, places[std::rand() % 5]);
    for (int i = 0; i < 20000; ++i) {
        // Maps rand() into [lo, hi]; hi is reached only when rand() returns RAND_MAX.
        auto uniform = [](float lo, float hi) { return lo + (hi - lo) * float(std::rand()) / float(RAND_MAX); };
        check(uniform(-20, 20), uniform(0.01f, 4), uniform(0.01f, 4), uniform(-900, 900), uniform(-900, 900));
    }
    Matrix3x3 unused;
    const float inf = INFINITY, nan = NAN;
    // Refused inputs are a NaN angle, an infinite, zero or negative scale, and a NaN or infinite
    // position. unused is never read after a refusal.
    EXPECT_FALSE(Transform2D::RotatedScaledMatrix(nan, 1, 2, 0, 0, unused));
    EXPECT_FALSE(Transform2D::RotatedScaledMatrix(0.5f, inf, 2, 0, 0, unused));
    EXPECT_FALSE(Transform2D::RotatedScaledMatrix(0.5f, 1, 0.0f, 0, 0, unused));
    EXPECT_FALSE(Transform2D::RotatedScaledMatrix(0.5f, -1, 2, 0, 0, unused));
    EXPECT_FALSE(Transform2D::RotatedScaledMatrix(0.5f, 1, 2, nan, 0, unused));
    EXPECT_FALSE(Transform2D::RotatedScaledMatrix(0.5f, 1, 2, 0, -inf, unused));
}

}  // namespace
