#pragma once
// Texel reads of the textured variants: the point fetch and the bilinear
// sample. Both read only inside the texture; an index past its end reads a
// transparent black texel (0).
#include <cstdint>

#include "engine/rasterizer/RasterTypes.h"

namespace raster {

// The texel under (u, v), 16.16 texel units. No per-axis clamp: a u past the
// width reads on into the next row, a negative u or v wraps to a large index.
inline uint32_t PointFetch(const uint32_t* texels, uint32_t width, uint32_t size, uint32_t u, uint32_t v) {
    const uint32_t index = (v >> 16) * width + (u >> 16);
    return index < size ? texels[index] : 0u;
}

// Blends the 2 x 2 texels around (u, v) (16.16 texel units, texel centres at
// c + 0.5) with 16-bit weights and returns a colour premultiplied by its alpha.
// The height is not needed: every index is checked against the size.
inline uint32_t SampleBilinear(const uint32_t* texels, uint32_t width, uint32_t /*height*/, uint32_t size,
                               uint32_t u, uint32_t v) {
    const uint32_t us = u - 0x8000u;
    const uint32_t vs = v - 0x8000u;
    const uint32_t x0 = us & 0xFFFF0000u;
    const uint32_t y0 = vs & 0xFFFF0000u;
    const int64_t i = int64_t(int32_t(y0) >> 16) * int64_t(width) + (int32_t(x0) >> 16);
    uint32_t t00, t10, t01, t11;
    if (i >= 0 && i + int64_t(width) + 1 < int64_t(size)) {
        // All four inside (the common case): one test instead of four.
        const uint32_t* t = texels + i;
        t00 = t[0];
        t10 = t[1];
        t01 = t[width];
        t11 = t[width + 1];
    } else {
        auto at = [&](int64_t k) -> uint32_t { return (k >= 0 && k < int64_t(size)) ? texels[k] : 0u; };
        t00 = at(i);
        t10 = at(i + 1);
        t01 = at(i + int64_t(width));
        t11 = at(i + int64_t(width) + 1);
    }

    const uint32_t fx = ((us - x0) & 0xFFFEu) + 1;
    const uint32_t fy = ((vs - y0) & 0xFFFEu) + 1;
    const uint32_t w00 = ((0x10000u - fx) * (0x10000u - fy)) >> 16;
    const uint32_t w10 = (fx * (0x10000u - fy)) >> 16;
    const uint32_t w01 = ((0x10000u - fx) * fy) >> 16;
    const uint32_t w11 = (fx * fy) >> 16;

    const uint32_t a00 = (w00 * (t00 >> 24)) >> 16;
    const uint32_t a10 = (w10 * (t10 >> 24)) >> 16;
    const uint32_t a01 = (w01 * (t01 >> 24)) >> 16;
    const uint32_t a11 = (w11 * (t11 >> 24)) >> 16;

    // Red and blue share one product per texel, green another; the weights
    // sum to at most 255, so no channel's sum reaches the next channel.
    const uint32_t rb = ((t00 & 0x00FF00FFu) * a00 + (t10 & 0x00FF00FFu) * a10 + (t01 & 0x00FF00FFu) * a01 +
                         (t11 & 0x00FF00FFu) * a11) >> 8;
    const uint32_t g = ((t00 & 0x0000FF00u) * a00 + (t10 & 0x0000FF00u) * a10 + (t01 & 0x0000FF00u) * a01 +
                        (t11 & 0x0000FF00u) * a11) >> 8;
    return ((a00 + a10 + a01 + a11) << 24) | (rb & 0x00FF00FFu) | (g & 0x0000FF00u);
}

}  // namespace raster
