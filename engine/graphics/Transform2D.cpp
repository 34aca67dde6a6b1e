#include "engine/graphics/Transform2D.h"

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
