// Matrix and triangle copies: the memory image builds the vertices and hands
// the pixel work to the software triangle rasterizer.
#include <atomic>

#include "engine/graphics/Matrix3x3.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/rasterizer/Rasterizer.h"

namespace Brisk {

namespace {
// The rasterizer shared by every matrix and triangle copy; SetTriangleRasterizer swaps it
// atomically, and the triangle copy loads it again for each triangle.
std::atomic<MemoryImage::TriangleStripRasterizer> gRasterizer{&RasterizeTriangleStrip};

RasterTexture TextureOf(MemoryImage* src) {
    src->CheckAlpha();
    RasterTexture texture;
    // The texture points at the source's pixel words; they are not copied.
    texture.pixels = src->PixelData();
    texture.width = src->mWidth;
    texture.height = src->mHeight;
    texture.hasAlpha = src->HasAlpha();
    texture.hasTrans = src->HasTrans();
    return texture;
}
}  // namespace

// A null argument puts back RasterizeTriangleStrip; the previous rasterizer is returned so a
// caller can restore it.
MemoryImage::TriangleStripRasterizer MemoryImage::SetTriangleRasterizer(TriangleStripRasterizer rasterizer) {
    return gRasterizer.exchange(rasterizer ? rasterizer : &RasterizeTriangleStrip);
}

// Builds the source rectangle as a quad centred on the origin, with texture coordinates over the
// whole source. A srcRect of (16,0,32,32) in a 64-wide source gives u from 0.25 to 0.75. The quad
// is then transformed and drawn as one four-vertex strip.
void MemoryImage::BlitMatrixInto(MemoryImage* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                                 const Color& color, int drawMode, const Rect& srcRect, bool smooth, void* pixels,
                                 int pitch, int destWidth, int destHeight, PixelFormatCode format) {
    if (!src || src->mWidth <= 0 || src->mHeight <= 0) return;
    const float w = float(src->mWidth), h = float(src->mHeight);
    const float rx = float(srcRect.x), ry = float(srcRect.y), rw = float(srcRect.width), rh = float(srcRect.height);
    // The source rectangle centred on the origin, in strip order.
    StripVertex v[4] = {
        {-rw / 2, -rh / 2, rx / w, ry / h, 0xFFFFFFFFu},
        {rw / 2, -rh / 2, (rx + rw) / w, ry / h, 0xFFFFFFFFu},
        {-rw / 2, rh / 2, rx / w, (ry + rh) / h, 0xFFFFFFFFu},
        {rw / 2, rh / 2, (rx + rw) / w, (ry + rh) / h, 0xFFFFFFFFu},
    };
    for (StripVertex& vertex : v) {
        // Only x and y of the transformed vector are used; the vertex is then moved by (x, y) and
        // half a pixel up and left.
        const Matrix3x3::Vector3 r = matrix.TransformVector({vertex.x, vertex.y, 1.0f});
        vertex.x = r.x + x - 0.5f;
        vertex.y = r.y + y - 0.5f;
    }
    const RasterTexture texture = TextureOf(src);
    gRasterizer.load()(v, 4, &texture, color, drawMode, clip, pixels, pitch, destWidth, destHeight, int(format), smooth);
}

void MemoryImage::BlitTrianglesInto(MemoryImage* src, const TriVertex* vertices, int numTriangles,
                                    const Rect& clip, const Color& color, int drawMode, float x, float y,
                                    bool smooth, void* pixels, int pitch, int destWidth, int destHeight,
                                    PixelFormatCode format) {
    if (!src || !vertices || numTriangles <= 0) return;
    const RasterTexture texture = TextureOf(src);
    // A vertex whose colour is 0 takes the call's colour; any nonzero vertex colour is kept.
    const uint32_t callColor = color.ToInt();
    for (int t = 0; t < numTriangles; ++t) {
        StripVertex v[3];
        for (int i = 0; i < 3; ++i) {
            // Triangles are consecutive triples in vertices, with no vertex shared between them.
            v[i] = vertices[t * 3 + i];
            v[i].x += x;
            v[i].y += y;
            if (v[i].color == 0) v[i].color = callColor;
        }
        // Each triangle is drawn as its own three-vertex strip.
        gRasterizer.load()(v, 3, &texture, color, drawMode, clip, pixels, pitch, destWidth, destHeight, int(format),
                    smooth);
    }
}

void MemoryImage::BlitMatrix(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                             const Color& color, int drawMode, const Rect& srcRect, bool smooth) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    uint32_t* bits = PixelData();
    // The pitch is mWidth * 4 bytes: 32-bit pixels with no row padding.
    BlitMatrixInto(source, x, y, matrix, clip, color, drawMode, srcRect, smooth, bits, mWidth * 4, mWidth, mHeight,
                   GetPixelFormatCode());
    // BitsChanged follows the write so that other users of this image's pixels are told.
    BitsChanged();
}

void MemoryImage::BlitTriangles(Image* src, const TriVertex* vertices, int numTriangles, const Rect& clip,
                                const Color& color, int drawMode, float x, float y, bool smooth) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    uint32_t* bits = PixelData();
    BlitTrianglesInto(source, vertices, numTriangles, clip, color, drawMode, x, y, smooth, bits, mWidth * 4, mWidth,
                      mHeight, GetPixelFormatCode());
    // As in BlitMatrix, BitsChanged follows the direct write into this image's pixels.
    BitsChanged();
}

}  // namespace Brisk
