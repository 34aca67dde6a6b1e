#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/graphics/Matrix3x3.h"
#include "engine/graphics/Transform2D.h"

namespace {

const float kPi = 3.14159265358979f;

Matrix3x3::Point Map(const Matrix3x3& m, float x, float y) { return m.TransformPoint({x, y}); }

void ExpectMatrixNear(const Matrix3x3& a, const Matrix3x3& b, float tol = 1e-4f) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "element " << i << j;
}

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

    Matrix3x3 s;
    s.Scale(2, 3);
    s.Translate(1, 1);
    auto v = s.TransformVector({1, 1, 1});
    EXPECT_FLOAT_EQ(v.x, 3);
    EXPECT_FLOAT_EQ(v.y, 4);
    EXPECT_FLOAT_EQ(v.z, 1);
}

TEST(Matrix3x3Test, MultiplyIsRowByColumnAndMayAlias) {
    Matrix3x3 a, b;
    a.Translate(5, 0);
    b.Scale(2, 2);
    Matrix3x3 r;
    a.Multiply(b, r);  // a x b: scale first, then translate
    auto p = Map(r, 1, 1);
    EXPECT_FLOAT_EQ(p.x, 7);
    EXPECT_FLOAT_EQ(p.y, 2);
    a.Multiply(b, a);
    ExpectMatrixNear(a, r);
}

struct TransformCase {
    const char* name;
    void (*build)(Transform2D&);
    bool complex;
    float px, py, ex, ey;  // point and where it must go
};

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
    std::srand(7);
    for (int run = 0; run < 300; ++run) {
        Transform2D t;
        Matrix3x3 m;
        const int steps = 1 + std::rand() % 5;
        for (int s = 0; s < steps; ++s) {
            const float a = float(std::rand() % 200 - 100) / 10.0f;
            const float b = float(std::rand() % 200 - 100) / 10.0f;
            switch (std::rand() % 3) {
                case 0: t.Translate(a, b); m.Translate(a, b); break;
                case 1: t.Rotate(a / 10); m.Rotate(a / 10); break;
                default: {
                    const float sx = std::fabs(a) / 5 + 0.1f, sy = (std::rand() % 2 ? -1.0f : 1.0f) * (std::fabs(b) / 5 + 0.1f);
                    t.Scale(sx, sy);
                    m.Scale(sx, sy);
                }
            }
        }
        ExpectMatrixNear(t.GetMatrix(), m, 2e-3f);
    }
}

}  // namespace
