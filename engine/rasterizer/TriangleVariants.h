#pragma once
// The triangle variants (the FillTriangle family) and the dispatch that picks
// one by variant key and destination format.
#include <cstdint>

#include "engine/rasterizer/RasterTypes.h"

// One triangle variant: three vertices, the destination's pixel (0, 0), its
// pitch in bytes, the texture (textured keys only), the drawing colour, and
// the pixels it may write.
using FillTriangleFn = void (*)(const FixedVertex* vertices, void* pixels, int pitch, const TextureDesc* texture,
                                const ModulateColor* color, const PixelBounds& bounds);

// The variant of a key (0..31) for a format code; null for an unknown code or
// key. Keys that no caller forms (a texture together with vertex colours,
// smoothing without blending, neither texture nor vertex colours) get the
// empty variant, which draws nothing.
FillTriangleFn SelectTriangleVariant(int key, int format);

// The empty variant.
void FillTriangleEmpty(const FixedVertex*, void*, int, const TextureDesc*, const ModulateColor*, const PixelBounds&);

// Forms the key 8 x textured + 4 x blend + 2 x untextured + modulate +
// 16 x smooth and draws the triangle with its variant for the format; an
// unknown format draws nothing.
void DispatchTriangleVariant(bool textured, bool blend, bool untextured, bool modulate, const FixedVertex* vertices,
                             void* pixels, int pitch, const TextureDesc* texture, const ModulateColor* color,
                             int format, bool smooth, const PixelBounds& bounds);
