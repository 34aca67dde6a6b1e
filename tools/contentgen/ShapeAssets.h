#pragma once
#include "tools/contentgen/AssetSet.h"
#include "tools/contentgen/Painter.h"

namespace contentgen {

// The playing pieces: for each shape a light picture (tinted by the game),
// the carved hole it fits, the gold border that frames it once placed, and
// the mask that cuts the hole out of a stripe.
constexpr int kShapeCount = 8;
const char* ShapeName(int id);
// The outline of shape `id` fitted in a square of `size` centred at (cx, cy).
Path ShapeOutline(int id, float cx, float cy, float size);
// How much larger than its shape a hole is, in pixels on each side.
constexpr float kHoleClearance = 2.0f;

// The pictures of one shape, part-sized.
Canvas ShapePicture(const Mask& shape);
Canvas HolePicture(const Mask& hole);
Canvas BorderPicture(const Mask& hole);
Canvas MaskPicture(const Mask& hole);

void MakeShapes(AssetSet& set);

}  // namespace contentgen
