// The vector spans of key 13 into 0x888 against the one-pixel operation:
// every pixel must come out the same, for grey and coloured modulation, texel
// alphas around both thresholds, texel reads outside the texture, spans of
// every length and whole triangles, on each vector level the processor has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/SimdLevel.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/ScanConvert.h"
#include "engine/rasterizer/SpanBlend888.h"
#include "engine/rasterizer/tests/RasterTestSupport.h"

using namespace raster;

namespace {

template <class Kind>
void CompareSpans(const ModulateColor& color, uint32_t seed) {
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const uint32_t alphas[] = {0, 7, 8, 9, 100, 238, 239, 240, 241, 255};
    std::vector<uint32_t> texels(7 * 5);
    for (uint32_t& t : texels) t = alphas[next() % 10] << 24 | (next() & 0xFFFFFF);
    TextureDesc tex;
    tex.texels = texels.data();
    tex.width = 7;
    tex.height = 5;
    tex.size = uint32_t(texels.size());
    const Kind kind{color};
    for (int length = 0; length <= 21; ++length) {
        for (int trial = 0; trial < 40; ++trial) {
            std::vector<uint32_t> one(size_t(length) + 2);
            for (uint32_t& d : one) d = next();
            const std::vector<uint32_t> before = one;
            // Steps that walk off the texture now and then (reads of 0 there).
            const uint32_t u = next() % (9u << 16), v = next() % (6u << 16);
            const uint32_t du = next() % (3u << 15) - (3u << 14), dv = next() % (3u << 15) - (3u << 14);
            uint32_t uu = u, vv = v;
            for (int i = 0; i < length; ++i, uu += du, vv += dv)
                kind(&one[size_t(i) + 1], PointFetch(tex.texels, tex.width, tex.size, uu, vv));
            for (int level = int(Brisk::SimdLevel::Scalar); level <= int(Brisk::DetectedSimdLevel()); ++level) {
                Brisk::ScopedSimdCap cap{Brisk::SimdLevel(level)};
                std::vector<uint32_t> simd = before;
                SpanBlendModulate888(simd.data() + 1, simd.data() + 1 + length, u, v, du, dv, tex, kind);
                ASSERT_EQ(simd, one) << "length " << length << " trial " << trial << " level " << level;
            }
        }
    }
}

}  // namespace

TEST(SpanBlend888, VectorSpansMatchThePixelOperation) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        for (int alpha : {0, 1, 128, 239, 240, 255}) {
            SCOPED_TRACE(alpha);
            ModulateColor grey;
            grey.alpha = alpha;
            grey.red = grey.green = grey.blue = int(seed * 77 % 256);
            CompareSpans<BlendModulateKind<Format888, true>>(grey, seed);
            ModulateColor white;
            white.alpha = alpha;
            CompareSpans<BlendModulateKind<Format888, true>>(white, seed);
            ModulateColor tinted;
            tinted.alpha = alpha;
            tinted.red = 250;
            tinted.green = 3;
            tinted.blue = int(seed * 40);
            CompareSpans<BlendModulateKind<Format888>>(tinted, seed);
        }
    }
}

namespace {

// Key 13 pixel by pixel through the scan frame, without the span forms.
struct OnePixelBlendModulate : UvAttributes {
    using Pixel = uint32_t;
    TextureDesc tex;
    BlendModulateKind<Format888> kind;
    void operator()(uint32_t* d, const uint32_t* q) const { kind(d, PointFetch(tex.texels, tex.width, tex.size, q[0], q[1])); }
};

}  // namespace

// Whole triangles of key 13 into 0x888, small and tall (more spans than the
// frame gathers before drawing), turned, partly outside the bounds: the
// variant gives every pixel the one-pixel value on each vector level.
TEST(SpanBlend888, TrianglesMatchThePixelOperation) {
    rastertest::Random rng(13);
    std::vector<uint32_t> texels(16 * 16);
    const uint32_t alphas[] = {0, 8, 9, 120, 239, 240, 255};
    for (uint32_t& t : texels) t = alphas[rng.Below(7)] << 24 | (rng.Next() & 0xFFFFFF);
    TextureDesc tex;
    tex.texels = texels.data();
    tex.width = tex.height = 16;
    tex.size = 256;
    const FillTriangleFn fill = SelectTriangleVariant(13, 0x888);
    ASSERT_NE(fill, nullptr);
    for (int trial = 0; trial < 200; ++trial) {
        const double size = trial % 4 == 0 ? 90 : 4 + rng.Below(30);
        FixedVertex v[3];
        for (FixedVertex& x : v) {
            x = rastertest::Fixed(rng.Uniform(-10, size), rng.Uniform(-10, size));
            x.u = int32_t(rng.Below(16u << 16));
            x.v = int32_t(rng.Below(16u << 16));
        }
        ModulateColor colour;
        colour.alpha = int(rng.Below(256));
        colour.red = int(rng.Below(256));
        const PixelBounds bounds{0, 0, int(size) - 2, int(size) - 1};
        rastertest::Canvas<uint32_t> want(96, 96, 0xFF203040u);
        for (int i = 0; i < 96 * 96; ++i) want.At(i % 96, i / 96) = rng.Next();
        const rastertest::Canvas<uint32_t> before = want;
        ScanTriangle(v[0], v[1], v[2], want.Origin(), want.stride, bounds,
                     OnePixelBlendModulate{{}, tex, BlendModulateKind<Format888>{colour}});
        for (int level = int(Brisk::SimdLevel::Scalar); level <= int(Brisk::DetectedSimdLevel()); ++level) {
            Brisk::ScopedSimdCap cap{Brisk::SimdLevel(level)};
            rastertest::Canvas<uint32_t> got = before;
            fill(v, got.Origin(), got.Pitch(), &tex, &colour, bounds);
            ASSERT_EQ(got.buffer, want.buffer) << "trial " << trial << " level " << level;
        }
    }
}

// Strips of four (quads) of key 13 into 0x888: turned pictures, tall ones,
// bow ties whose triangles overlap, and quads partly outside the clip. The
// strip gives what its two triangles drawn one by one give, on each vector
// level.
TEST(SpanBlend888, QuadsMatchTheirTrianglesOneByOne) {
    rastertest::Random rng(29);
    std::vector<uint32_t> texels(12 * 9);
    for (uint32_t& t : texels) t = uint32_t(rng.Below(256)) << 24 | (rng.Next() & 0xFFFFFF);
    RasterTexture tex;
    tex.pixels = texels.data();
    tex.width = 12;
    tex.height = 9;
    tex.hasAlpha = true;
    constexpr int kSize = 200;
    for (int trial = 0; trial < 150; ++trial) {
        std::vector<StripVertex> quad(4);
        const int shape = trial % 3;
        const double cx = rng.Uniform(20, 180), cy = rng.Uniform(20, 180);
        const double half = shape == 1 ? rng.Uniform(70, 100) : rng.Uniform(1, 20), angle = rng.Uniform(0, 6.3);
        const double corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k) {
            const double lx = corners[k][0] * half, ly = corners[k][1] * half;
            double x = cx + lx * std::cos(angle) - ly * std::sin(angle), y = cy + lx * std::sin(angle) + ly * std::cos(angle);
            if (shape == 2) x = rng.Uniform(-5, 60), y = rng.Uniform(-5, 60);  // any four points
            quad[size_t(k)] = StripVertex{float(x), float(y), float(corners[k][0] + 1) / 2, float(corners[k][1] + 1) / 2, 0};
        }
        const Brisk::Color colour(int(rng.Below(256)), 200, 255, int(rng.Below(255)));
        const Brisk::TRect<int> clip(0, 0, kSize, kSize);
        auto draw = [&](rastertest::Canvas<uint32_t>& c, const StripVertex* v, int count) {
            RasterizeTriangleStrip(v, count, &tex, colour, 0, clip, c.Origin(), c.Pitch(), kSize, kSize, 0x888, false);
        };
        rastertest::Canvas<uint32_t> start(kSize, kSize, 0);
        for (int i = 0; i < kSize * kSize; ++i) start.At(i % kSize, i / kSize) = rng.Next();
        rastertest::Canvas<uint32_t> want = start;
        {
            Brisk::ScopedSimdCap cap{Brisk::SimdLevel::Sse2};
            const StripVertex second[3] = {quad[1], quad[3], quad[2]};  // as the strip orders it
            draw(want, quad.data(), 3);
            draw(want, second, 3);
        }
        for (int level = 0; level <= int(Brisk::DetectedSimdLevel()); ++level) {
            Brisk::ScopedSimdCap cap{Brisk::SimdLevel(level)};
            rastertest::Canvas<uint32_t> got = start;
            draw(got, quad.data(), 4);
            ASSERT_EQ(got.buffer, want.buffer) << "trial " << trial << " level " << level;
        }
    }
}
