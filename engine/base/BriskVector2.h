#pragma once
// The engine's 2-D float vector (scripts: "CFloatVector"): positions and
// offsets in the widget trees, with the usual arithmetic.
#include <cmath>

namespace Brisk {

class BriskVector2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    BriskVector2() = default;
    BriskVector2(float x_, float y_) : x(x_), y(y_) {}

    BriskVector2 operator+(const BriskVector2& o) const { return BriskVector2(x + o.x, y + o.y); }
    BriskVector2 operator-(const BriskVector2& o) const { return BriskVector2(x - o.x, y - o.y); }
    BriskVector2 operator-() const { return BriskVector2(-x, -y); }
    BriskVector2 operator*(float s) const { return BriskVector2(x * s, y * s); }
    BriskVector2 operator/(float s) const { return BriskVector2(x / s, y / s); }
    BriskVector2& operator+=(const BriskVector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    BriskVector2& operator-=(const BriskVector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    BriskVector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    bool operator==(const BriskVector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const BriskVector2& o) const { return !(*this == o); }

    float Dot(const BriskVector2& o) const { return x * o.x + y * o.y; }
    float MagnitudeSquared() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(MagnitudeSquared()); }
    // The vector of length 1 in the same direction; the zero vector stays zero.
    BriskVector2 Normalize() const {
        const float m = Magnitude();
        return m > 0.0f ? BriskVector2(x / m, y / m) : BriskVector2();
    }
    // The vector turned a quarter turn: (-y, x).
    BriskVector2 Perp() const { return BriskVector2(-y, x); }
};

}  // namespace Brisk
