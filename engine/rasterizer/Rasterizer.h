#pragma once
// Software triangle rasterizer: draws strips of textured or vertex-coloured
// triangles into a block of pixels in memory, whenever no 3D device draws.
#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/TRect.h"

// The caller's vertex (20 bytes): destination position (pixel centres at
// integer coordinates), texture position as fractions of the texture's width
// and height, and a vertex colour 0xAARRGGBB used only without a texture.
struct StripVertex {
    float x;
    float y;
    float u;
    float v;
    uint32_t color;
};
static_assert(sizeof(StripVertex) == 20, "StripVertex is five 32-bit fields");

// Destination pixel formats; any other code draws nothing.
enum DestFormat : int {
    DestFormat888 = 0x888,
    DestFormat565 = 0x565,
    DestFormat555 = 0x555,
    DestFormat8888 = 0x8888,
};

// The texture as the rasterizer sees it: 32-bit 0xAARRGGBB texels, row-major,
// with the picture's alpha flags already brought up to date by the caller.
struct RasterTexture {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    bool hasTrans = false;
};

// Draws `count` vertices as a triangle strip (0-1-2, 1-2-3, ...) into the
// destination at `pixels` (pixel (0, 0), `pitch` bytes per row, `destWidth` x
// `destHeight` pixels, laid out as `format` says), clipped to `clip` (its last
// column and row included) and to the destination, whatever the coordinates.
// With a texture its picture is drawn, multiplied by `color` unless that is
// opaque white, and blended when it has alpha or transparent pixels or
// `smooth` asks for bilinear filtering; without one the vertex colours are
// interpolated. `texture` may be null. `drawMode` is accepted and not used.
// Calls must not share a destination at the same time; nothing else is shared.
void RasterizeTriangleStrip(const StripVertex* vertices, int count, const RasterTexture* texture,
                            const Brisk::Color& color, int drawMode, const Brisk::TRect<int>& clip,
                            void* pixels, int pitch, int destWidth, int destHeight, int format, bool smooth);
