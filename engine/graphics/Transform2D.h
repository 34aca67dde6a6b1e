#pragma once
#include "engine/graphics/Matrix3x3.h"

// A transform built from translations, rotations and scales. While the calls
// allow it, the transform is kept in a simple form (first translation, then a
// rotation or a scale, then a last translation) that the drawing context can
// draw with ordinary rotated or stretched copies; otherwise it becomes a full
// matrix ("complex"). The drawing context reads the simple form's fields
// directly while mComplex is false.
class Transform2D {
public:
    Transform2D() = default;

    void Translate(float tx, float ty);
    void Rotate(float angle);
    void Scale(float sx, float sy);
    // Brings mMatrix up to date with the simple form.
    void BuildMatrix();
    const Matrix3x3& GetMatrix();

    // The matrix that Rotate(angle), Scale(sx, sy) and Translate(x, y) give
    // on a new transform (a turned and scaled picture), float for float, made
    // without the three general products. Only for finite values and
    // positive scales (false, `out` untouched, otherwise).
    static bool RotatedScaledMatrix(float angle, float sx, float sy, float x, float y, Matrix3x3& out);

    Matrix3x3 mMatrix;
    bool mStale = true;
    bool mComplex = false;
    bool mHasRotation = false;
    bool mHasScale = false;
    float mTransX1 = 0.0f;
    float mTransY1 = 0.0f;
    float mTransX2 = 0.0f;
    float mTransY2 = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mAngle = 0.0f;

private:
    void MakeComplex();
};
