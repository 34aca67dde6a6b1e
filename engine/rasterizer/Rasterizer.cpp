#include "engine/rasterizer/Rasterizer.h"
#include "engine/base/TruncToInt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/rasterizer/Clipper.h"
#include "engine/rasterizer/RasterTypes.h"
#include "engine/rasterizer/TriangleVariants.h"

namespace {

// Positions are held in 16.16: the drawable area ends at this coordinate.
constexpr int kMaxCoordinate = 32767;


int ClampChannel(int c) { return std::clamp(c, 0, 255); }

bool FiniteXY(const StripVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// The draw mode is accepted and not used: software triangles are always
// drawn in the normal mode.
void RasterizeTriangleStrip(const StripVertex* vertices, int count, const RasterTexture* texture,
                            const Brisk::Color& color, int /*drawMode*/,
                            const Brisk::TRect<int>& clip, void* pixels, int pitch, int destWidth, int destHeight,
                            int format, bool smooth) {
    const int bytesPerPixel = BytesPerPixel(format);
    if (bytesPerPixel == 0 || vertices == nullptr || pixels == nullptr || count < 3) return;
    if (destWidth <= 0 || destHeight <= 0 || pitch <= 0 || pitch / bytesPerPixel < destWidth) return;

    // The pixels that may be written: the clip rectangle within the
    // destination and the 16.16 range. Right and bottom are exclusive, so the
    // last column and row of the clip rectangle are drawn.
    PixelBounds bounds;
    bounds.left = int(std::max<int64_t>(clip.x, 0));
    bounds.top = int(std::max<int64_t>(clip.y, 0));
    bounds.right = int(std::min<int64_t>({int64_t(clip.x) + clip.width, destWidth, kMaxCoordinate}));
    bounds.bottom = int(std::min<int64_t>({int64_t(clip.y) + clip.height, destHeight, kMaxCoordinate}));
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return;
    const float left = float(bounds.left);
    const float top = float(bounds.top);
    const float right = float(bounds.right);
    const float bottom = float(bounds.bottom);

    // Channels above 255 (tinted copies use them elsewhere) would spill into
    // their neighbours in the packed arithmetic.
    ModulateColor mod;
    mod.alpha = ClampChannel(color.alpha);
    mod.red = ClampChannel(color.red);
    mod.green = ClampChannel(color.green);
    mod.blue = ClampChannel(color.blue);
    const bool modulate = mod.alpha != 255 || mod.red != 255 || mod.green != 255 || mod.blue != 255;

    const bool textured = texture != nullptr;
    const bool blend = textured && (texture->hasAlpha || texture->hasTrans || smooth);
    TextureDesc desc;
    if (textured) {
        // A texture without pixels draws nothing rather than black.
        if (texture->pixels == nullptr || texture->width <= 0 || texture->height <= 0) return;
        const uint64_t size = uint64_t(texture->width) * uint64_t(texture->height);
        desc.texels = texture->pixels;
        desc.width = uint32_t(texture->width);
        desc.height = uint32_t(texture->height);
        desc.size = uint32_t(std::min<uint64_t>(size, UINT32_MAX));
    }
    const double texWidth = desc.width;
    const double texHeight = desc.height;

    // A vertex in 16.16: position, and texture position in texel units or the
    // colour channels.
    auto convert = [&](const StripVertex& s, FixedVertex& f) {
        f = FixedVertex();
        f.x = Brisk::TruncToInt(double(s.x) * 65536.0);
        f.y = Brisk::TruncToInt(double(s.y) * 65536.0);
        if (textured) {
            f.u = Brisk::TruncToInt(texWidth * s.u * 65536.0);
            f.v = Brisk::TruncToInt(texHeight * s.v * 65536.0);
        } else {
            f.a = int32_t((s.color >> 24) << 16);
            f.r = int32_t(((s.color >> 16) & 0xFF) << 16);
            f.g = int32_t(((s.color >> 8) & 0xFF) << 16);
            f.b = int32_t((s.color & 0xFF) << 16);
        }
    };
    auto inside = [&](const StripVertex& v) { return v.x >= left && v.x <= right && v.y >= top && v.y <= bottom; };

    // Every triangle of the call takes the same variant.
    const FillTriangleFn fill =
        SelectTriangleVariant(8 * textured + 4 * blend + 2 * !textured + int(modulate) + 16 * smooth, format);
    if (fill == nullptr) return;

    // A strip wholly inside (a turned picture's quad above all): each vertex
    // is converted once and every triangle goes straight to its variant, as
    // the triangle-by-triangle walk below would draw it.
    bool wholeInside = true;
    for (int i = 0; i < count && wholeInside; ++i) wholeInside = FiniteXY(vertices[i]) && inside(vertices[i]);
    if (wholeInside) {
        FixedVertex a, b, c;
        convert(vertices[0], a);
        convert(vertices[1], b);
        bool flip = false;
        for (int k = 2; k < count; ++k, flip = !flip) {
            convert(vertices[k], c);
            const FixedVertex triangle[3] = {a, flip ? c : b, flip ? b : c};
            fill(triangle, pixels, pitch, &desc, &mod, bounds);
            a = b;
            b = c;
        }
        return;
    }

    // Converts a polygon's vertices to 16.16 and draws it as a fan.
    auto drawPolygon = [&](const StripVertex* const* polygon, int n, FixedVertex* fixed) {
        for (int i = 0; i < n; ++i) convert(*polygon[i], fixed[i]);
        for (int i = 1; i + 1 < n; ++i) {
            const FixedVertex fan[3] = {fixed[0], fixed[i], fixed[i + 1]};
            fill(fan, pixels, pitch, &desc, &mod, bounds);
        }
    };

    ClipVertexPool pool;
    bool flip = false;
    for (int k = 3; k <= count; ++k, flip = !flip) {
        const StripVertex& v0 = vertices[k - 3];
        const StripVertex& v1 = flip ? vertices[k - 1] : vertices[k - 2];
        const StripVertex& v2 = flip ? vertices[k - 2] : vertices[k - 1];
        // A vertex without a position (NaN or infinite) drops its triangle.
        if (!FiniteXY(v0) || !FiniteXY(v1) || !FiniteXY(v2)) continue;
        const StripVertex* triangle[4] = {&v0, &v1, &v2, nullptr};
        if (inside(v0) && inside(v1) && inside(v2)) {
            // Wholly inside: the clipper would hand back the same three vertices.
            FixedVertex fixed[3];
            drawPolygon(triangle, 3, fixed);
        } else {
            // The long lists are made only for triangles that need clipping.
            const StripVertex* clipped[kClipListCapacity];
            const int n = ClipPolygonToRect(triangle, clipped, left, right, top, bottom, pool);
            if (n < 3) continue;
            FixedVertex fixed[kClipListCapacity];
            drawPolygon(clipped, n, fixed);
        }
    }
}
