/*
 * Turns a triangle's drawing flags and destination format into one fill routine.
 * DispatchTriangleVariant packs the flags into a key, SelectTriangleVariant looks the key up in
 * the table of the format, and the routine it finds draws the triangle inside the given bounds.
 */
#include "engine/rasterizer/TriangleVariants.h"

#include <cstddef>

#include "engine/rasterizer/TriangleVariantKernels.h"

void FillTriangleEmpty(const FixedVertex*, void*, int, const TextureDesc*, const ModulateColor*, const PixelBounds&) {}

FillTriangleFn SelectTriangleVariant(int key, int format) {
    // Keys outside 0..31 get null before any table is indexed.
    if (key < 0 || key > 31) return nullptr;
    switch (format) {
        case 0x888:
            return raster::kTable888[size_t(key)];
        case 0x8888:
            return raster::kTable8888[size_t(key)];
        case 0x565:
            return raster::kTable565[size_t(key)];
        case 0x555:
            return raster::kTable555[size_t(key)];
        default:
            return nullptr;
    }
}

void DispatchTriangleVariant(bool textured, bool blend, bool untextured, bool modulate, const FixedVertex* vertices,
                             void* pixels, int pitch, const TextureDesc* texture, const ModulateColor* color,
                             int format, bool smooth, const PixelBounds& bounds) {
    if (textured && texture == nullptr) return;
    // For example, textured and blend alone give 8 + 4 = 12, and adding smooth gives 28.
    const int key = 8 * textured + 4 * blend + 2 * untextured + int(modulate) + 16 * smooth;
    if (FillTriangleFn fn = SelectTriangleVariant(key, format)) fn(vertices, pixels, pitch, texture, color, bounds);
}
