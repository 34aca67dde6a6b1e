#pragma once
// Shared pieces of the rasterizer tests: a seeded random source, a canvas with
// a guard border, and one-pixel drawing through a real triangle variant.
#include <cstdint>
#include <vector>

#include "engine/rasterizer/RasterTypes.h"
#include "engine/rasterizer/TriangleVariants.h"

namespace rastertest {

// xorshift64*: fixed seeds keep every run identical.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return uint32_t((state * 0x2545F4914F6CDD1Dull) >> 32);
    }
    uint32_t Below(uint32_t n) { return uint32_t((uint64_t(Next()) * n) >> 32); }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() / 4294967296.0); }
};

// A destination of width x height pixels inside a guard border of `guard`
// pixels on every side, all filled with a canary value.
template <class Pixel>
struct Canvas {
    static constexpr int kGuard = 3;
    int width;
    int height;
    int stride;  // pixels per row, guard included
    Pixel canary;
    std::vector<Pixel> buffer;

    Canvas(int w, int h, Pixel fill, Pixel guardValue = Pixel(0x5A5A5A5Au))
        : width(w), height(h), stride(w + 2 * kGuard), canary(guardValue),
          buffer(size_t(stride) * size_t(h + 2 * kGuard), guardValue) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) At(x, y) = fill;
    }
    Pixel* Origin() { return &buffer[size_t(kGuard) * stride + kGuard]; }
    int Pitch() const { return stride * int(sizeof(Pixel)); }
    Pixel& At(int x, int y) { return Origin()[ptrdiff_t(y) * stride + x]; }
    bool GuardIntact() const {
        for (int y = 0; y < height + 2 * kGuard; ++y)
            for (int x = 0; x < stride; ++x) {
                const bool inside = x >= kGuard && x < kGuard + width && y >= kGuard && y < kGuard + height;
                if (!inside && buffer[size_t(y) * stride + x] != canary) return false;
            }
        return true;
    }
};

inline FixedVertex Fixed(double x, double y) {
    FixedVertex v;
    v.x = int32_t(x * 65536.0);
    v.y = int32_t(y * 65536.0);
    return v;
}

// Draws pixel (0, 0) of a 1 x 1 destination holding `dest` through the real
// variant of `key` and `format`, with a 1 x 1 texture holding `texel` and the
// vertex colour channels a, r, g, b given raw (16.16) at all three vertices.
template <class Pixel>
Pixel DrawOnePixel(int key, int format, Pixel dest, uint32_t texel, const ModulateColor& color,
                   uint32_t a = 0, uint32_t r = 0, uint32_t g = 0, uint32_t b = 0) {
    FixedVertex v[3] = {Fixed(0, 0), Fixed(4, 0), Fixed(0, 4)};
    for (FixedVertex& x : v) {
        x.a = int32_t(a);
        x.r = int32_t(r);
        x.g = int32_t(g);
        x.b = int32_t(b);
    }
    TextureDesc tex;
    tex.texels = &texel;
    tex.width = tex.height = tex.size = 1;
    PixelBounds bounds{0, 0, 1, 1};
    Pixel pixel = dest;
    SelectTriangleVariant(key, format)(v, &pixel, int(sizeof(Pixel)), &tex, &color, bounds);
    return pixel;
}

inline ModulateColor Mod(int alpha, int red, int green, int blue) {
    ModulateColor c;
    c.alpha = alpha;
    c.red = red;
    c.green = green;
    c.blue = blue;
    return c;
}

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

}  // namespace rastertest
