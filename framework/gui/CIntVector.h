#pragma once
// A 2-D integer vector (scripts: "CIntVector").

namespace wv {
namespace gui {

struct CIntVector {
    int x = 0;
    int y = 0;

    CIntVector() = default;
    CIntVector(int x_, int y_) : x(x_), y(y_) {}

    bool operator==(const CIntVector& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CIntVector& o) const { return !(*this == o); }
};

}  // namespace gui
}  // namespace wv
