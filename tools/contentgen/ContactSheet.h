#pragma once
#include "tools/contentgen/AssetSet.h"

namespace contentgen {

// One picture for review: every generated picture on a checkerboard (small
// ones also enlarged), each with its file name, then the shapes in every
// tint and a stripe composed the way the game composes it.
Canvas MakeContactSheet(const AssetSet& set);

// Integer nearest-neighbour enlargement, to inspect pixels.
Canvas Enlarged(const Canvas& picture, int factor);

}  // namespace contentgen
