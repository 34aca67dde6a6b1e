#pragma once
#include "tools/contentgen/AssetSet.h"

namespace contentgen {

// The stripes' stone: three part pictures (blocks of sandstone the stripe
// picks at random) and the strip of hieroglyphs carved above and below the
// holes.
constexpr int kStripePartCount = 3;
Canvas StripePart(int variant);
// Hieroglyph `index` (0 .. style::kGlyphCount - 1) drawn in a `size` x `size`
// square at (x, y) on a mask of the given size.
Mask Hieroglyph(int index, float x, float y, float size, int maskWidth, int maskHeight);
Canvas HieroglyphStrip();

void MakeStripes(AssetSet& set);

}  // namespace contentgen
