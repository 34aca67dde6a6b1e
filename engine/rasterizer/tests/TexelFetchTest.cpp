// Point fetch and bilinear filter.
#include <gtest/gtest.h>

#include <vector>

#include "engine/rasterizer/TexelFetch.h"
#include "engine/rasterizer/tests/RasterTestSupport.h"

using namespace raster;
using namespace rastertest;

namespace {

// Turns texels into 16.16 fixed point; going through int32_t lets negative coordinates wrap, so
// -0.25 becomes 0xFFFFC000 and -1/65536 becomes 0xFFFFFFFF.
constexpr uint32_t Fx(double texels) { return uint32_t(int32_t(texels * 65536.0)); }

TEST(PointFetch, ReadsRowMajorWithoutClampingAndGivesZeroPastTheEnd) {
    std::vector<uint32_t> tex(16);
    // Each texel holds 0x100 plus its index, so an expected value names the index read: 0x106 is
    // index 6, row 1 column 2 of the width-4 texture.
    for (uint32_t i = 0; i < 16; ++i) tex[i] = 0x100 + i;
    struct Case {
        const char* name;
        double u, v;
        uint32_t expected;
    };
    const Case cases[] = {
        {"column 2 of row 1", 2.75, 1.0, 0x106},
        {"u at the width reads on into the next row", 4.0, 0.0, 0x104},
        {"v at the height is past the end", 0.0, 4.0, 0},
        {"negative v", 1.0, -0.25, 0},
        {"negative u on row 0", -1.0 / 65536, 0.0, 0},
        {"last texel", 3.99, 3.99, 0x10F},
    };
    // Only the whole part of each coordinate counts (2.75 reads column 2); the texture is 4 wide
    // with 16 texels in all.
    for (const Case& c : cases)
        EXPECT_EQ(PointFetch(tex.data(), 4, 16, Fx(c.u), Fx(c.v)), c.expected) << c.name;
}

TEST(SampleBilinear, WorkedExamples) {
    const std::vector<uint32_t> white(4, 0xFFFFFFFF);
    // At u = v = 1.0 the sample sits between all four texels: after the half-texel shift both
    // fractions are 0x8001, the weights come to 16383, 16383, 16383 and 16385, each gives alpha 63
    // (x 255 >> 16), 252 in all, and each channel 4 x 63 x 255 >> 8 = 251, so solid white loses a
    // little.
    EXPECT_EQ(SampleBilinear(white.data(), 2, 2, 4, Fx(1.0), Fx(1.0)), Argb(252, 251, 251, 251));
    // At 0.5 the fraction is 1, so one texel weighs 65535 x 65535 >> 16 = 65534 and the others 0:
    // alpha 254, channel 255 x 254 >> 8 = 253.
    EXPECT_EQ(SampleBilinear(white.data(), 2, 2, 4, Fx(0.5), Fx(0.5)), Argb(254, 253, 253, 253));
    const std::vector<uint32_t> red(4, Argb(128, 255, 0, 0));
    EXPECT_EQ(SampleBilinear(red.data(), 2, 2, 4, Fx(1.0), Fx(1.0)), Argb(125, 124, 0, 0));
}

// u = 0 sits half a texel left of the texture: the left-hand texels come
// from index -1 of the row, the last texel of the row above (nothing on row
// 0, not the texture's last texel). Both columns weigh 0x7FFF x 0xFFFF >> 16
// = 32766 and 0x8001 x 0xFFFF >> 16 = 32768, each giving an alpha weight of
// 127 and a channel of 255 x 127 >> 8 = 126.
TEST(SampleBilinear, LeftOfTheTextureReadsTheRowAbove) {
    const uint32_t green = 0xFF00FF00, red = 0xFFFF0000, blue = 0xFF0000FF, white = 0xFFFFFFFF;
    const std::vector<uint32_t> tex = {green, red, blue, white};  // 2 x 2
    EXPECT_EQ(SampleBilinear(tex.data(), 2, 2, 4, 0, Fx(1.5)), Argb(254, 126, 0, 126))
        << "red from the end of row 0, blue from the start of row 1";
    EXPECT_EQ(SampleBilinear(tex.data(), 2, 2, 4, 0, Fx(0.5)), Argb(127, 0, 126, 0))
        << "index -1 on row 0 reads nothing; green is the one texel";
}

// The packed sampler against the per-texel, per-channel formulas.
uint32_t ReferenceBilinear(const std::vector<uint32_t>& tex, int64_t width, uint32_t u, uint32_t v) {
    // Subtracting half a texel puts texel centres on whole coordinates; the int32 cast makes
    // coordinates left of or above the texture negative, so the shift floors them.
    const int64_t us = int64_t(int32_t(u - 0x8000));
    const int64_t vs = int64_t(int32_t(v - 0x8000));
    const int64_t x0 = us >> 16, y0 = vs >> 16;  // floor
    // The fraction's low bit is cleared and 1 added, so it runs from 1 to 65535 and no weight
    // reaches a full 65536.
    const uint32_t fx = (uint32_t(us - x0 * 65536) & 0xFFFE) + 1;
    const uint32_t fy = (uint32_t(vs - y0 * 65536) & 0xFFFE) + 1;
    const int64_t base = y0 * width + x0;
    const int64_t idx[4] = {base, base + 1, base + width, base + width + 1};
    const uint32_t w[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                           ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
    uint32_t alpha = 0, ch[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const uint32_t t = (idx[k] >= 0 && idx[k] < int64_t(tex.size())) ? tex[size_t(idx[k])] : 0;
        const uint32_t a = (w[k] * (t >> 24)) >> 16;
        alpha += a;
        for (int c = 0; c < 3; ++c) ch[c] += ((t >> (16 - 8 * c)) & 0xFF) * a;
    }
    return Argb(alpha, ch[0] >> 8, ch[1] >> 8, ch[2] >> 8);
}

TEST(SampleBilinear, PackedEqualsPerChannelFormulasAndStaysPremultiplied) {
    Random rng(5);
    for (int round = 0; round < 40; ++round) {
        const uint32_t w = 1 + rng.Below(9), h = 1 + rng.Below(9);
        std::vector<uint32_t> tex(w * h);
        for (uint32_t& t : tex) t = rng.Next();
        for (int i = 0; i < 5000; ++i) {
            const uint32_t u = uint32_t(int32_t(rng.Uniform(-2.0, w + 2.0) * 65536));
            const uint32_t v = uint32_t(int32_t(rng.Uniform(-2.0, h + 2.0) * 65536));
            const uint32_t got = SampleBilinear(tex.data(), w, h, w * h, u, v);
            ASSERT_EQ(got, ReferenceBilinear(tex, w, u, v)) << std::hex << u << " " << v;
            // Each channel sums texel channel times that texel's weighted alpha, at most 255 x
            // alpha before the shift by 8, which is the cap checked here.
            const uint32_t cap = (255 * (got >> 24)) >> 8;
            ASSERT_LE((got >> 16) & 0xFF, cap);
            ASSERT_LE((got >> 8) & 0xFF, cap);
            ASSERT_LE(got & 0xFF, cap);
        }
    }
}

}  // namespace
