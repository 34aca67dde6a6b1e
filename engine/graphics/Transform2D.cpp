#include "engine/graphics/Transform2D.h"

#include <cmath>

void Transform2D::MakeComplex() {
    if (mComplex) return;
    BuildMatrix();
    mComplex = true;
}

void Transform2D::Translate(float tx, float ty) {
    if (mComplex) {
        mMatrix.Translate(tx, ty);
        return;
    }
    mStale = true;
    if (mHasRotation || mHasScale) {
        mTransX2 += tx;
        mTransY2 += ty;
    } else {
        mTransX1 += tx;
        mTransY1 += ty;
    }
}

// A rotation or scale that arrives after the last translation would have to be
// applied after it; the simple form cannot say that, so the transform becomes
// a full matrix there and stays exact.
void Transform2D::Rotate(float angle) {
    if (!mComplex && !mHasScale && mTransX2 == 0.0f && mTransY2 == 0.0f) {
        mStale = true;
        mHasRotation = true;
        mAngle += angle;
        return;
    }
    MakeComplex();
    mMatrix.Rotate(angle);
}

void Transform2D::Scale(float sx, float sy) {
    if (!mComplex && !mHasRotation && mTransX1 == 0.0f && mTransY1 == 0.0f && mTransX2 == 0.0f &&
        mTransY2 == 0.0f && sx >= 0.0f && sy >= 0.0f) {
        mStale = true;
        mHasScale = true;
        mScaleX *= sx;
        mScaleY *= sy;
        return;
    }
    MakeComplex();
    mMatrix.Scale(sx, sy);
}

void Transform2D::BuildMatrix() {
    if (!mStale || mComplex) return;
    mMatrix.Identity();
    mMatrix.m[0][2] = mTransX1;
    mMatrix.m[1][2] = mTransY1;
    mStale = false;
    if (mHasScale) {
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    } else if (mHasRotation) {
        mMatrix.Rotate(mAngle);
    }
    if (mTransX2 != 0.0f || mTransY2 != 0.0f) mMatrix.Translate(mTransX2, mTransY2);
}

const Matrix3x3& Transform2D::GetMatrix() {
    BuildMatrix();
    return mMatrix;
}

// The products of Rotate, Scale and Translate on the identity with finite
// values and positive scales: every term of a row by a column that meets an
// off-diagonal zero is a zero, and adding zeros to a non-zero value leaves it
// as it is, while a zero sum comes out +0. So each element is its one
// non-zero term plus +0, which keeps the product's sign of zero (x + 0.0f
// turns only -0 into +0).
bool Transform2D::RotatedScaledMatrix(float angle, float sx, float sy, float x, float y, Matrix3x3& out) {
    if (!(std::isfinite(angle) && std::isfinite(sx) && std::isfinite(sy) && std::isfinite(x) && std::isfinite(y) &&
          sx > 0.0f && sy > 0.0f))
        return false;
    const float turn = 0.0f + angle;  // as the simple form adds it to its angle
    const float c = std::cos(turn) + 0.0f, s = std::sin(turn) + 0.0f, n = -std::sin(turn) + 0.0f;
    out.m[0][0] = sx * c + 0.0f;
    out.m[0][1] = sx * s + 0.0f;
    out.m[0][2] = x + 0.0f;
    out.m[1][0] = sy * n + 0.0f;
    out.m[1][1] = sy * c + 0.0f;
    out.m[1][2] = y + 0.0f;
    out.m[2][0] = 0.0f;
    out.m[2][1] = 0.0f;
    out.m[2][2] = 1.0f;
    return true;
}
