#pragma once
// Records shared by the rasterizer's entry, clipper and triangle variants.
#include <cstdint>

// A vertex handed to a triangle variant: eight signed 16.16 fields. Textured
// triangles fill x, y, u, v (u and v in texel units); untextured ones fill
// x, y and the colour channels a, r, g, b (each 0..255 shifted left by 16).
struct FixedVertex {
    int32_t x = 0;
    int32_t y = 0;
    int32_t a = 0;
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t u = 0;
    int32_t v = 0;
};
static_assert(sizeof(FixedVertex) == 32, "FixedVertex is eight 32-bit fields");

// The texture as the variants read it: 0xAARRGGBB texels, row-major, row
// stride = width. Every read is checked against size (fetches past the end
// read a transparent black texel).
struct TextureDesc {
    const uint32_t* texels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t size = 0;
};

// The drawing colour, each channel 0..255, in the order the variants read it.
struct ModulateColor {
    int alpha = 255;
    int red = 255;
    int green = 255;
    int blue = 255;
};

// The pixels a variant may write: columns left..right-1, rows top..bottom-1.
// Every row and span is limited to it, so no triangle writes outside, even
// one whose slopes do not fit 16.16.
struct PixelBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Feature bits of a variant key.
enum VariantKey : int {
    KeyModulate = 1,
    KeyUntextured = 2,
    KeyBlend = 4,
    KeyTextured = 8,
    KeySmooth = 16,
};

// Bytes per destination pixel of a format code, 0 for an unknown code.
inline int BytesPerPixel(int format) {
    switch (format) {
        case 0x888:
        case 0x8888:
            return 4;
        case 0x565:
        case 0x555:
            return 2;
        default:
            return 0;
    }
}
