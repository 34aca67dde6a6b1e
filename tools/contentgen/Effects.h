#pragma once
#include "tools/contentgen/Canvas.h"

namespace contentgen {

// Gaussian blur with the given standard deviation in pixels; pixels beyond
// the edge repeat the edge.
Mask Blur(const Mask& mask, float sigma);
// Grows the covered area by `radius` pixels (round corners), or shrinks it
// (Erode), measured from the true outline; edges stay anti-aliased.
Mask Dilate(const Mask& mask, float radius);
Mask Erode(const Mask& mask, float radius);
// For each pixel, the mean distance of its area to the outline, inside the
// shape (0 outside); the picture's border counts as outside.
Mask DistanceInside(const Mask& mask);

// How a bevel rises from the outline towards the inside.
enum class BevelProfile {
    Chisel,  // straight slope, flat top: carved stone
    Dome,    // rounded slope: gems, coins, glazed tiles
    Pillow,  // soft blur-shaped swell
};

// The two results of lighting a raised (or, with a negative depth, sunken)
// shape from the top left: where it catches the light, where it falls in
// shade, both 0..1 and inside the shape.
struct Lighting {
    Mask light;
    Mask shade;
};
Lighting Bevel(const Mask& shape, float size, float depth, BevelProfile profile);

// Paints a bevel: highlight colour over the lit part, shadow colour over the
// shaded part, each at the given strength.
void ApplyBevel(Canvas& canvas, const Mask& shape, float size, float depth, BevelProfile profile,
                const Color& highlight, const Color& shadow);

// A blurred, offset copy of the shape in `color`; paint it before the shape.
void DropShadow(Canvas& canvas, const Mask& shape, int dx, int dy, float sigma, const Color& color);
// Soft light around the shape: grown by `spread`, blurred by `sigma`.
void OuterGlow(Canvas& canvas, const Mask& shape, float spread, float sigma, const Color& color,
               BlendMode mode = BlendMode::Over);
// Shadow cast inside the shape by its own edge, as if sunk by (dx, dy).
void InnerShadow(Canvas& canvas, const Mask& shape, int dx, int dy, float sigma, const Color& color);

// A mark cut into the surface, lit from the top left: the lower-right lip
// catches the light, the cut itself is dark.
void Engrave(Canvas& canvas, const Mask& mark, const Color& lip, const Color& cut);

}  // namespace contentgen
