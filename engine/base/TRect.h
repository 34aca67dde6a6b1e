#pragma once
#include <algorithm>

namespace Brisk {

// An axis-aligned rectangle: left edge, top edge, width and height.
template <typename T>
struct TRect {
    T x = 0;
    T y = 0;
    T width = 0;
    T height = 0;

    TRect() = default;
    TRect(T x_, T y_, T w, T h) : x(x_), y(y_), width(w), height(h) {}

    // The overlap of two rectangles; touching rectangles give a width or height
    // of 0, disjoint ones give (0, 0, 0, 0).
    TRect Intersection(const TRect& o) const {
        T left = std::max(x, o.x);
        T right = std::min(x + width, o.x + o.width);
        T top = std::max(y, o.y);
        T bottom = std::min(y + height, o.y + o.height);
        if (right - left < 0 || bottom - top < 0) return TRect();
        return TRect(left, top, right - left, bottom - top);
    }

    bool Contains(T px, T py) const { return px >= x && py >= y && px < x + width && py < y + height; }

    bool operator==(const TRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const TRect& o) const { return !(*this == o); }
};

using Rect = TRect<int>;
using FRect = TRect<float>;
using DRect = TRect<double>;

}  // namespace Brisk
