#pragma once
// Clipping of a plain copy to the parts of both images that exist.
#include <algorithm>

#include "engine/graphics/Image.h"

namespace Brisk {

// Limits a copy of `sr` from `src` to position (x, y) of `dest` to the parts
// of both images that exist, moving the position and the source rectangle
// alike; false when nothing is left. The drawing context clips first, so this
// changes nothing for its calls. A mirrored copy shows the source rectangle's
// first column at the right edge.
inline bool ClipCopy(const Image& dest, const Image& src, int& x, int& y, Rect& sr, bool mirrored) {
    Rect s = sr.Intersection(Rect(0, 0, src.mWidth, src.mHeight));
    if (s.width <= 0 || s.height <= 0) return false;
    x += mirrored ? (sr.x + sr.width) - (s.x + s.width) : s.x - sr.x;
    y += s.y - sr.y;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + s.width, dest.mWidth), bottom = std::min(y + s.height, dest.mHeight);
    if (right <= left || bottom <= top) return false;
    const int srcX = mirrored ? s.x + s.width - (right - x) : s.x + (left - x);
    sr = Rect(srcX, s.y + (top - y), right - left, bottom - top);
    x = left;
    y = top;
    return true;
}

}  // namespace Brisk
