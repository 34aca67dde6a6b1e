#pragma once

namespace wv {
namespace gui {

// Edge insets. In memory the order is left, right, top, bottom; texts and the
// constructor give them in the order left, top, right, bottom.
template <typename T>
struct TInsets {
    T left = 0;
    T right = 0;
    T top = 0;
    T bottom = 0;

    TInsets() = default;
    TInsets(T left_, T top_, T right_, T bottom_) : left(left_), right(right_), top(top_), bottom(bottom_) {}

    bool operator==(const TInsets& o) const {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }
    bool operator!=(const TInsets& o) const { return !(*this == o); }
};

// The float form used by widgets, and the int form scripts see as "CIntInsets".
using CInsets = TInsets<float>;
using CIntInsets = TInsets<int>;

}  // namespace gui
}  // namespace wv
