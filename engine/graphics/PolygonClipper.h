#pragma once
// Clips convex polygons of device vertices one boundary at a time, keeping
// the inside and adding the crossing points, with position, colour channels
// and texture coordinates interpolated linearly.
#include <vector>

#include "platform/RenderDevice.h"

namespace Brisk {

class PolygonClipper {
public:
    using Vertices = std::vector<platform::RenderVertex>;

    // Keeps left <= x < right and top <= y < bottom (left, top, right,
    // bottom in that order).
    static void ClipToRect(Vertices& polygon, float left, float top, float right, float bottom);
    // Keeps 0 <= u < 1 and 0 <= v < 1 (u before v, lower bounds first).
    static void ClipToUnitSquare(Vertices& polygon);
};

}  // namespace Brisk
