/*
 * Implements the transform. Each of Translate, Rotate and Scale starts a step matrix from the
 * member's identity default and multiplies it in through Multiply.
 */
#include "engine/graphics/Matrix3x3.h"

#include <cmath>

void Matrix3x3::Identity() {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = (i == j) ? 1.0f : 0.0f;
}

void Matrix3x3::Copy(const Matrix3x3& other) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = other.m[i][j];
}

void Matrix3x3::Multiply(const Matrix3x3& other, Matrix3x3& result) const {
    // Computed into a temporary, so `result` may alias either operand without reading half-written
    // values.
    Matrix3x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
    result.Copy(r);
}

Matrix3x3::Vector3 Matrix3x3::TransformVector(const Vector3& v) const {
    return Vector3{m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                   m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix3x3::Point Matrix3x3::TransformPoint(const Point& p) const {
    // The point is taken as (x, y, 1), so the translation column is added.
    return Point{m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]};
}

void Matrix3x3::Translate(float tx, float ty) {
    Matrix3x3 t;
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    t.Multiply(*this, *this);
}

void Matrix3x3::Rotate(float angle) {
    Matrix3x3 r;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // A quarter turn gives c = 0 and s = 1, sending (1, 0) to (0, -1), straight up on screen.
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    r.Multiply(*this, *this);
}

void Matrix3x3::Scale(float sx, float sy) {
    Matrix3x3 s;
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    s.Multiply(*this, *this);
}
