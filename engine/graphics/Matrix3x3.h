#pragma once

// A 2-D affine transform in homogeneous form: nine floats in row order.
// Points are column vectors (x, y, 1); m[0][2] and m[1][2] hold the translation.
// Translate, Rotate and Scale multiply from the left, so each one acts on points
// after all the earlier ones.
struct Matrix3x3 {
    struct Vector3 {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };

    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    void Identity();
    void Copy(const Matrix3x3& other);
    // result = this x other. `result` may be this or other.
    void Multiply(const Matrix3x3& other, Matrix3x3& result) const;
    Vector3 TransformVector(const Vector3& v) const;
    // Uses the first two rows only.
    Point TransformPoint(const Point& p) const;
    void Translate(float tx, float ty);
    // Positive angles (radians) turn counter-clockwise on a screen whose y grows
    // downward: (1, 0) goes to (cos, -sin).
    void Rotate(float angle);
    void Scale(float sx, float sy);
};
