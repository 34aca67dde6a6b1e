// Per-pixel operations of every key in the four destination formats: the
// worked examples, and the packed arithmetic against per-field formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/rasterizer/PixelFormats.h"
#include "engine/rasterizer/PixelOps.h"
#include "engine/rasterizer/tests/RasterTestSupport.h"

using namespace raster;
using namespace rastertest;

namespace {

// ---------------------------------------------------------------------------
// Worked examples, drawn through the real variant of each key on one pixel.

struct Example {
    const char* name;
    int key;
    // The pixel before drawing, as a word of the format; RunExamples narrows it to the pixel type,
    // so the 16-bit examples use only its low half.
    uint32_t dest;
    uint32_t texel;
    ModulateColor color;
    uint32_t a, r, g, b;  // raw 16.16 vertex channels (gouraud keys)
    uint32_t expected;
};

// Channels of 255 still scale: modulation multiplies by 255 and shifts by 8, so 200 becomes 199,
// and a colour alpha of 255 gives a factor of 254.
const ModulateColor kWhite = Mod(255, 255, 255, 255);

// Draws each example through DrawOnePixel, the real variant of its key on a 1 x 1 destination, and
// names the example and both words in hex on a mismatch.
template <class Pixel>
void RunExamples(int format, const std::vector<Example>& examples) {
    for (const Example& e : examples) {
        const Pixel got = DrawOnePixel<Pixel>(e.key, format, Pixel(e.dest), e.texel, e.color, e.a, e.r, e.g, e.b);
        EXPECT_EQ(uint32_t(got), e.expected) << e.name << std::hex << ": got 0x" << uint32_t(got) << " expected 0x"
                                             << e.expected;
    }
}

constexpr uint32_t kGray = 0x00646464;  // (100, 100, 100)

// Modulate (key 9) takes the factor colour alpha x 255 >> 8: 241 gives 240 and writes the
// modulated colour with a top byte of 0, while 240 gives 239 and blends. Blend-modulate (13) takes
// colour alpha x texel alpha >> 8, so 255 and 200 give 199, and white comes to 254 x 199 >> 8 =
// 197 (0xC5).
TEST(PixelOps888, WorkedExamples) {
    // Keys: 12 blend, 9 modulate, 13 blend-modulate, 2 vertex colours, 3 vertex colours modulated.
    // A texel alpha of 8 or less leaves the pixel, and 240 or more writes the texel with its own
    // alpha byte. Between those bounds 888 blends and writes an alpha byte of 0xFF; for alpha 9
    // over grey, red is (200 x 9 >> 8) + (100 x 246 >> 8) = 7 + 96 = 103.
    RunExamples<uint32_t>(0x888, {
        {"blend alpha 8 skips", 12, 0x11223344, Argb(8, 200, 100, 50), kWhite, 0, 0, 0, 0, 0x11223344},
        {"blend alpha 9 blends", 12, kGray, Argb(9, 200, 100, 50), kWhite, 0, 0, 0, 0, 0xFF676361},
        {"blend alpha 239 blends", 12, kGray, Argb(239, 200, 100, 50), kWhite, 0, 0, 0, 0, 0xFFC06334},
        {"blend alpha 240 writes the texel", 12, kGray, Argb(240, 200, 100, 50), kWhite, 0, 0, 0, 0,
         Argb(240, 200, 100, 50)},
        {"blend 200 over 100 at 128 gives 149", 12, 0x00640000, Argb(128, 200, 0, 0), kWhite, 0, 0, 0, 0,
         0xFF950000},
        {"modulate colour alpha 240 blends with 239", 9, 0, Argb(0, 200, 100, 50), Mod(240, 255, 255, 255), 0, 0,
         0, 0, 0xFFB95C2D},
        {"modulate colour alpha 241 writes M, top 0", 9, 0xFFFFFFFF, Argb(77, 200, 100, 50),
         Mod(241, 255, 255, 255), 0, 0, 0, 0, 0x00C76331},
        {"modulate colour alpha 0 darkens", 9, 0x00FFFFFF, Argb(255, 1, 2, 3), Mod(0, 255, 255, 255), 0, 0, 0, 0,
         0xFFFEFEFE},
        {"blend-modulate 200 x 255 gives 199", 13, 0, Argb(200, 255, 255, 255), kWhite, 0, 0, 0, 0, 0xFFC5C5C5},
        {"gouraud alpha 255 writes", 2, kGray, 0, kWhite, 255u << 16, 10u << 16, 20u << 16, 30u << 16,
         0xFF0A141E},
        {"gouraud alpha 0 leaves", 2, kGray, 0, kWhite, 0, 10u << 16, 20u << 16, 30u << 16, kGray},
        {"gouraud raw alpha 9 blends with 0", 2, 0x00FFFFFF, 0, kWhite, 9, 0, 0, 0, 0xFFFEFEFE},
        {"gouraud-modulate halves", 3, 0, 0, Mod(255, 128, 255, 255), 255u << 16, 200u << 16, 200u << 16,
         200u << 16, 0xFF64C7C7},
    });
}

// The 16-bit blend weighs the destination by W = (255 - A) >> 3 over 32 and adds the source cut to
// its field width. For A = 9, W is 30 and white red becomes 31 x 30 >> 5 = 29; for A = 128 over
// white, green is (63 x 15 >> 5) + (127 >> 2) = 29 + 31 = 60.
TEST(PixelOps565, WorkedExamples) {
    const uint32_t white = 0xFFFF;
    // Packs 5-, 6- and 5-bit fields into a 565 word.
    auto f = [](uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 5 | b; };
    // Vertex alpha goes in raw 16.16. 0xF00000 is 240.0 and still blends, with W = 1, while
    // 0xF00001 writes the colour unblended; raw 8 skips, and raw 9 blends with a factor of 0.
    RunExamples<uint16_t>(0x565, {
        {"copy packs white", 8, 0, 0x00FFFFFF, kWhite, 0, 0, 0, 0, white},
        {"copy packs 0x808080", 8, 0, 0x00808080, kWhite, 0, 0, 0, 0, f(16, 32, 16)},
        {"blend alpha 8 skips", 12, 0x1234, 0x08FFFFFF, kWhite, 0, 0, 0, 0, 0x1234},
        {"blend alpha 9: W 30", 12, white, 0x09000000, kWhite, 0, 0, 0, 0, f(29, 59, 29)},
        {"blend alpha 239: W 2", 12, white, 0xEF000000, kWhite, 0, 0, 0, 0, f(1, 3, 1)},
        {"blend alpha 240 writes", 12, 0, 0xF0FFFFFF, kWhite, 0, 0, 0, 0, white},
        {"red over blue", 12, f(0, 0, 31), 0x80FF0000, kWhite, 0, 0, 0, 0, f(15, 0, 14)},
        {"white over black", 12, 0, 0x80FFFFFF, kWhite, 0, 0, 0, 0, f(15, 31, 15)},
        {"white over white", 12, white, 0x80FFFFFF, kWhite, 0, 0, 0, 0, f(29, 60, 29)},
        {"modulate alpha 0 scales with 31", 9, white, 0xFFFFFFFF, Mod(0, 255, 255, 255), 0, 0, 0, 0,
         f(30, 61, 30)},
        {"modulate alpha 240 blends", 9, 0, 0xFFFFFFFF, Mod(240, 255, 255, 254), 0, 0, 0, 0, f(29, 59, 29)},
        {"modulate alpha 241 opaque", 9, 0, 0xFFFFFFFF, Mod(241, 255, 255, 254), 0, 0, 0, 0, white},
        {"blend-modulate alpha 0", 13, white, 0xFFFFFFFF, Mod(0, 255, 255, 255), 0, 0, 0, 0, f(30, 61, 30)},
        {"gouraud raw 8 skips", 2, 0x1234, 0, kWhite, 8, 0xFF0000, 0xFF0000, 0xFF0000, 0x1234},
        {"gouraud raw 9 blends with 0", 2, white, 0, kWhite, 9, 0, 0, 0, f(30, 61, 30)},
        {"gouraud 240.0 white over black", 2, 0, 0, kWhite, 0xF00000, 0xFF0000, 0xFF0000, 0xFF0000,
         f(29, 59, 29)},
        {"gouraud 240.0 white over white", 2, white, 0, kWhite, 0xF00000, 0xFF0000, 0xFF0000, 0xFF0000,
         f(29, 60, 29)},
        {"gouraud above 240.0 writes", 2, 0, 0, kWhite, 0xF00001, 0xFF0000, 0x800000, 0x100000, f(31, 32, 2)},
    });
}

// In 555, bit 15 survives only when the pixel is skipped. Copy, blend and the opaque write produce
// 15-bit words, and a destination with bit 15 set blends as if it were clear: 0xFFFF and 0x7FFF
// both give 0x77BD.
TEST(PixelOps555, WorkedExamples) {
    // For alpha 9 white over white, each field is (31 x 30 >> 5) + (8 >> 3) = 29 + 1 = 30, which
    // packs to 0x7BDE.
    RunExamples<uint16_t>(0x555, {
        {"copy packs white", 8, 0, 0x00FFFFFF, kWhite, 0, 0, 0, 0, 0x7FFF},
        {"copy packs 0x808080", 8, 0, 0x00808080, kWhite, 0, 0, 0, 0, 0x4210},
        {"copy packs channels of 7 to 0", 8, 0x1234, 0xFF070707, kWhite, 0, 0, 0, 0, 0x0000},
        {"copy clears bit 15", 8, 0x8000, 0x00FFFFFF, kWhite, 0, 0, 0, 0, 0x7FFF},
        {"opaque black over 0xFFFF", 12, 0xFFFF, 0xFF000000, kWhite, 0, 0, 0, 0, 0x0000},
        {"skip keeps bit 15", 12, 0xFFFF, 0x08FFFFFF, kWhite, 0, 0, 0, 0, 0xFFFF},
        {"blend alpha 9 white over white", 12, 0x7FFF, 0x09FFFFFF, kWhite, 0, 0, 0, 0, 0x7BDE},
        {"red over blue", 12, 0x001F, 0x80FF0000, kWhite, 0, 0, 0, 0, 0x3C0E},
        {"white over black", 12, 0x0000, 0x80FFFFFF, kWhite, 0, 0, 0, 0, 0x3DEF},
        {"white over white", 12, 0x7FFF, 0x80FFFFFF, kWhite, 0, 0, 0, 0, 0x77BD},
        {"white over white with bit 15", 12, 0xFFFF, 0x80FFFFFF, kWhite, 0, 0, 0, 0, 0x77BD},
        {"modulate alpha 240 blends", 9, 0, 0xFFFFFFFF, Mod(240, 255, 255, 254), 0, 0, 0, 0, 0x77BD},
        {"modulate alpha 241 opaque", 9, 0, 0xFFFFFFFF, Mod(241, 255, 255, 254), 0, 0, 0, 0, 0x7FFF},
        {"modulate alpha 0", 9, 0x7FFF, 0xFFFFFFFF, Mod(0, 255, 255, 255), 0, 0, 0, 0, 0x7BDE},
        {"blend-modulate alpha 0", 13, 0x7FFF, 0xFFFFFFFF, Mod(0, 255, 255, 255), 0, 0, 0, 0, 0x7BDE},
        {"gouraud raw 9", 2, 0x7FFF, 0, kWhite, 9, 0, 0, 0, 0x7BDE},
        {"gouraud 240.0 over black", 2, 0, 0, kWhite, 0xF00000, 0xFF0000, 0xFF0000, 0xFF0000, 0x77BD},
        {"gouraud 240.0 over white", 2, 0x7FFF, 0, kWhite, 0xF00000, 0xFF0000, 0xFF0000, 0xFF0000, 0x77BD},
    });
}

// 8888 composites into a pixel with its own alpha. With ia = 256 - A and K = 256 - (256 - dest
// alpha) x ia / 256, the alpha byte becomes K - 1. For A 128 over transparent, K is 128, so the
// alpha is 127 and the colour comes through whole; over white, K is 256 and red is (25600 + 254 x
// 128) / 256 = 227.
TEST(PixelOps8888, WorkedExamples) {
    // Where K is 0 the pixel is left as it was. That happens for factor 0 over alpha 0, which
    // colour alpha 1 gives through 1 x 255 >> 8.
    RunExamples<uint32_t>(0x8888, {
        {"A 128 over transparent", 12, 0, Argb(128, 200, 100, 50), kWhite, 0, 0, 0, 0, Argb(127, 200, 100, 50)},
        {"A 128 over white", 12, 0xFFFFFFFF, Argb(128, 200, 100, 50), kWhite, 0, 0, 0, 0,
         Argb(255, 227, 177, 152)},
        {"A 128 over half white", 12, Argb(128, 255, 255, 255), Argb(128, 200, 100, 50), kWhite, 0, 0, 0, 0,
         Argb(191, 218, 151, 118)},
        {"A 9 white over transparent", 12, 0, Argb(9, 255, 255, 255), kWhite, 0, 0, 0, 0,
         Argb(8, 227, 227, 227)},
        {"A 239 white over opaque black", 12, Argb(255, 0, 0, 0), Argb(239, 255, 255, 255), kWhite, 0, 0, 0, 0,
         Argb(255, 238, 238, 238)},
        {"A 239 white over transparent", 12, 0, Argb(239, 255, 255, 255), kWhite, 0, 0, 0, 0,
         Argb(238, 254, 254, 254)},
        {"A 0 over opaque grey", 9, Argb(255, 128, 128, 128), 0xFFFFFFFF, Mod(0, 255, 255, 255), 0, 0, 0, 0,
         Argb(254, 127, 127, 127)},
        {"A 0 over transparent leaves it", 9, Argb(0, 10, 20, 30), 0xFFFFFFFF, Mod(1, 255, 255, 255), 0, 0, 0, 0,
         Argb(0, 10, 20, 30)},
        {"blend alpha 8 skips", 12, Argb(77, 1, 2, 3), Argb(8, 200, 100, 50), kWhite, 0, 0, 0, 0, Argb(77, 1, 2, 3)},
        {"blend alpha 240 writes the texel", 12, Argb(255, 0, 0, 0), Argb(240, 200, 100, 50), kWhite, 0, 0, 0, 0,
         Argb(240, 200, 100, 50)},
        {"modulate alpha 128", 9, 0xFFFFFFFF, Argb(255, 200, 100, 50), Mod(128, 255, 255, 255), 0, 0, 0, 0,
         Argb(255, 225, 176, 151)},
        {"modulate opaque writes alpha 255", 9, 0, Argb(0, 200, 100, 50), kWhite, 0, 0, 0, 0,
         Argb(255, 199, 99, 49)},
        {"blend-modulate", 13, Argb(255, 0, 0, 0), Argb(128, 200, 100, 50), Mod(255, 128, 128, 128), 0, 0, 0, 0,
         Argb(255, 49, 24, 12)},
        {"gouraud 128 over white", 2, 0xFFFFFFFF, 0, kWhite, 128u << 16, 200u << 16, 100u << 16, 50u << 16,
         Argb(255, 227, 177, 152)},
        {"gouraud 241 writes", 2, 0, 0, kWhite, 241u << 16, 200u << 16, 100u << 16, 50u << 16,
         Argb(255, 200, 100, 50)},
        {"gouraud 0 leaves", 2, Argb(3, 4, 5, 6), 0, kWhite, 0, 200u << 16, 100u << 16, 50u << 16, Argb(3, 4, 5, 6)},
        {"gouraud 240.0 blends", 2, Argb(255, 0, 0, 0), 0, kWhite, 0xF00000, 0xFF0000, 0xFF0000, 0xFF0000,
         Argb(255, 239, 239, 239)},
        {"gouraud tiny alpha over transparent leaves it", 2, 0, 0, kWhite, 100, 0xFF0000, 0xFF0000, 0xFF0000, 0},
        {"copy writes transparent black", 8, 0xFFFFFFFF, 0, kWhite, 0, 0, 0, 0, 0},
    });
}

// Premultiplied samples cannot be set through a texture directly; the
// smooth kinds are checked on the functors.
TEST(PixelOpsSmooth, WorkedExamples) {
    // A sample premultiplied by 128. In 888 its channels go in unscaled over black. In 565 over
    // white, the destination keeps W = 15, so red is 14 + (64 >> 3) = 22, green 29 + (32 >> 2) =
    // 37 and blue 14 + 2 = 16.
    const uint32_t s = Argb(128, 64, 32, 16);
    uint32_t d888 = 0;
    SmoothBlendKind<Format888>{}(&d888, s);
    EXPECT_EQ(d888, 0xFF402010u);
    uint16_t d565 = 0xFFFF;
    SmoothBlendKind<Format565>{}(&d565, s);
    EXPECT_EQ(d565, (22u << 11) | (37u << 5) | 16u);
    // In 555, green has 5 bits, so it is 14 + (32 >> 3) = 18, and the word is 22 << 10 | 18 << 5 |
    // 16.
    uint16_t d555 = 0x7FFF;
    SmoothBlendKind<Format555>{}(&d555, s);
    EXPECT_EQ(d555, 0x5A50u);
    uint32_t d8888 = 0;
    // Over transparent, K is 128, so 127 x 256 / 128 = 254 with alpha 127; over opaque white, K is
    // 256 and (127 x 256 + 254 x 128) / 256 = 254 again.
    SmoothBlendKind<Format8888>{}(&d8888, Argb(128, 127, 127, 127));
    EXPECT_EQ(d8888, Argb(127, 254, 254, 254));
    d8888 = 0xFFFFFFFF;
    SmoothBlendKind<Format8888>{}(&d8888, Argb(128, 127, 127, 127));
    EXPECT_EQ(d8888, Argb(255, 254, 254, 254));

    // Key 29 over a transparent pixel: the scaled sample (238 -> 237 -> 112)
    // equals the factor 121 x 239 >> 8 = 112, which is also the coverage, so
    // each channel comes to 112 x 256 / 112 = 256 and is held at 255.
    d8888 = 0;
    SmoothBlendModulateKind<Format8888>{Mod(121, 255, 255, 255)}(&d8888, Argb(239, 238, 238, 238));
    EXPECT_EQ(d8888, Argb(111, 255, 255, 255));
}

// ---------------------------------------------------------------------------
// Per-field reference, written from the formulas one channel (or field) at a
// time. It also checks that no field's sum passes its width.

enum class Fmt { k888, k8888, k565, k555 };
// The seven per-pixel operations checked against the reference. The two smooth kinds take
// premultiplied samples, and Gouraud takes vertex channels in place of a texel.
enum class Kind { Copy, Modulate, Blend, BlendModulate, Smooth, SmoothModulate, Gouraud };

uint32_t Ch(uint32_t x, int i) { return (x >> (16 - 8 * i)) & 0xFF; }  // i: 0 red, 1 green, 2 blue

// Where each field sits in a 16-bit word and how many bits it has.
struct FieldLayout {
    int shift[3];
    int bits[3];
};
// Any format other than 565 gets the 555 layout; the 32-bit formats never reach it, since every
// caller branches them off first.
FieldLayout Layout(Fmt f) {
    if (f == Fmt::k565) return {{11, 5, 0}, {5, 6, 5}};
    return {{10, 5, 0}, {5, 5, 5}};
}

uint32_t RefPack16(Fmt f, uint32_t c) {
    const FieldLayout l = Layout(f);
    uint32_t out = 0;
    // Each channel keeps its top bits: 0x80 becomes 16 in a 5-bit field and 32 in the 6-bit one.
    for (int i = 0; i < 3; ++i) out |= (Ch(c, i) >> (8 - l.bits[i])) << l.shift[i];
    return out;
}

// Set by RefBlend when a field's sum passes its maximum. It is cleared before each reference call
// and read straight after, so a flag from one case never carries into the next.
bool g_overflow = false;

// `saturates`: the composite of key 29 over a nearly transparent pixel may
// pass 255 by a rounding step and is then held at 255; elsewhere a sum past
// the channel's width is a fault.
uint32_t RefBlend(Fmt f, uint32_t s, uint32_t A, uint32_t D, bool premultiplied, bool saturates = false) {
    // 888 scales a straight source by A >> 8 and the destination by 255 - A, and always writes an
    // alpha byte of 0xFF.
    if (f == Fmt::k888) {
        uint32_t out = 0xFF000000;
        for (int i = 0; i < 3; ++i) {
            const uint32_t src = premultiplied ? Ch(s, i) : (Ch(s, i) * A) >> 8;
            const uint32_t sum = src + ((Ch(D, i) * (255 - A)) >> 8);
            if (sum > 255) g_overflow = true;
            out |= std::min(sum, 255u) << (16 - 8 * i);
        }
        return out;
    }
    if (f == Fmt::k8888) {
        const uint32_t da = D >> 24;
        const uint32_t ia = 256 - A;
        // K is the output alpha plus one. An opaque destination gives 256 for any A of 1 or more,
        // since (256 - 255) x ia / 256 is 0 for every ia below 256.
        const uint32_t K = 256 - (256 - da) * ia / 256;
        // Only da = 0 together with A = 0 makes K zero; the destination is then returned untouched
        // and nothing is divided by zero.
        if (K == 0) return D;
        uint32_t out = (K - 1) << 24;
        for (int i = 0; i < 3; ++i) {
            // Both kinds of source are brought to a 256 scale; a straight one is first truncated
            // to channel x A / 256.
            const uint32_t src = premultiplied ? Ch(s, i) * 256 : (Ch(s, i) * A / 256) * 256;
            // The destination channel counts by its own alpha and by the share ia that the source
            // leaves, and the sum is divided by K.
            const uint32_t c = (src + (Ch(D, i) * da / 256) * ia) / K;
            if (c > 255 && !saturates) g_overflow = true;
            out |= std::min(c, 255u) << (16 - 8 * i);
        }
        return out;
    }
    const FieldLayout l = Layout(f);
    // W is a 5-bit weight: 255 - A cut to 0..31, so A = 9 gives 30 and A = 239 gives 2. Fields are
    // then scaled by W / 32.
    const uint32_t W = (255 - A) >> 3;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t max = (1u << l.bits[i]) - 1;
        const uint32_t dest = (((D >> l.shift[i]) & max) * W) >> 5;
        // The source is cut to the field's width after scaling by A when straight, and without
        // scaling when premultiplied.
        const uint32_t src = premultiplied ? Ch(s, i) >> (8 - l.bits[i]) : ((Ch(s, i) * A) >> 8) >> (8 - l.bits[i]);
        const uint32_t sum = dest + src;
        if (sum > max) g_overflow = true;
        out |= std::min(sum, max) << l.shift[i];
    }
    return out;
}

// Texels go out unchanged, alpha byte included, in both 32-bit formats, and packed in the 16-bit
// ones.
uint32_t RefWriteTexel(Fmt f, uint32_t t) { return (f == Fmt::k888 || f == Fmt::k8888) ? t : RefPack16(f, t); }
// A modulated colour carries no alpha of its own: 888 writes its top byte as 0, and 8888 writes it
// as 0xFF.
uint32_t RefWriteModulated(Fmt f, uint32_t m) {
    if (f == Fmt::k888) return m;
    if (f == Fmt::k8888) return 0xFF000000 | m;
    return RefPack16(f, m);
}

// Each channel is multiplied by the colour's channel and shifted by 8, so 255 maps 200 to 199; the
// result's alpha byte is 0.
uint32_t RefModulate(uint32_t x, const ModulateColor& c) {
    return ((Ch(x, 0) * c.red) >> 8) << 16 | ((Ch(x, 1) * c.green) >> 8) << 8 | ((Ch(x, 2) * c.blue) >> 8);
}

uint32_t Reference(Kind k, Fmt f, uint32_t D, uint32_t T, const ModulateColor& c, int32_t ga = 0, int32_t gr = 0,
                   int32_t gg = 0, int32_t gb = 0) {
    const uint32_t ta = T >> 24;
    switch (k) {
        case Kind::Copy:
            return RefWriteTexel(f, T);
        case Kind::Modulate: {
            // Modulate ignores the texel's alpha. The factor is the colour alpha scaled by 255 /
            // 256, which is never above 254.
            const uint32_t A = (uint32_t(c.alpha) * 255) >> 8;
            const uint32_t M = RefModulate(T, c);
            return A >= 240 ? RefWriteModulated(f, M) : RefBlend(f, M, A, D, false);
        }
        case Kind::Blend:
            // Blend: a texel alpha of 0..8 leaves the pixel, and 240..255 writes the texel
            // unblended.
            if (ta <= 8) return D;
            return ta >= 240 ? RefWriteTexel(f, T) : RefBlend(f, T, ta, D, false);
        case Kind::BlendModulate: {
            if (ta <= 8) return D;
            // The texel-alpha skip comes before the colour is applied, so a colour alpha of 0 over
            // a visible texel still blends, with factor 0.
            const uint32_t A = (uint32_t(c.alpha) * ta) >> 8;
            const uint32_t M = RefModulate(T, c);
            return A >= 240 ? RefWriteModulated(f, M) : RefBlend(f, M, A, D, false);
        }
        case Kind::Smooth:
            if (ta <= 8) return D;
            // Smooth uses the Blend bounds on a sample whose channels are already scaled, so
            // RefBlend is told not to scale them again.
            return ta >= 240 ? RefWriteTexel(f, T) : RefBlend(f, T, ta, D, true);
        case Kind::SmoothModulate: {
            if (ta <= 8) return D;
            const uint32_t A = (uint32_t(c.alpha) * ta) >> 8;
            const uint32_t M = RefModulate(T, c);
            if (A >= 240) return RefWriteModulated(f, M);
            uint32_t scaled = 0;
            // The modulated channels are scaled once more by the colour alpha, and not by the
            // texel alpha, which is already inside the sample. This keeps them premultiplied by
            // the combined factor A.
            for (int i = 0; i < 3; ++i) scaled |= ((Ch(M, i) * uint32_t(c.alpha)) >> 8) << (16 - 8 * i);
            return RefBlend(f, scaled, A, D, true, f == Fmt::k8888);
        }
        case Kind::Gouraud: {
            // Vertex channels are 16.16 and clamped to 0 .. 0xFFFFFF, so negative values count as
            // 0 and larger ones as 255.99; the colour keeps only the integer parts.
            auto limit = [](int32_t q) { return uint32_t(std::clamp(q, 0, 0xFFFFFF)); };
            const uint32_t a = limit(ga);
            const uint32_t rgb = (limit(gr) >> 16) << 16 | (limit(gg) >> 16) << 8 | (limit(gb) >> 16);
            // Only values strictly above 240.0 (0xF00000) write the colour unblended; exactly
            // 240.0 still blends.
            if (a > 0xF00000) return (f == Fmt::k888 || f == Fmt::k8888) ? 0xFF000000 | rgb : RefPack16(f, rgb);
            // Raw 8 or less leaves the pixel. Raw 9 and above blends with the integer factor a >>
            // 16, which stays 0 until 1.0.
            if (a <= 8) return D;
            return RefBlend(f, rgb, a >> 16, D, false);
        }
    }
    return D;
}

// The production operation of a kind; key 9 goes through its real variant,
// which picks the opaque or the blending loop per triangle.
template <class F>
uint32_t Production(Kind k, int format, uint32_t D, uint32_t T, const ModulateColor& c, int32_t ga, int32_t gr,
                    int32_t gg, int32_t gb) {
    using Pixel = typename F::Pixel;
    // 16-bit pixels keep the low half of D, which for them is already below 0x10000.
    Pixel d = Pixel(D);
    switch (k) {
        case Kind::Copy:
            CopyKind<F>{}(&d, T);
            break;
        case Kind::Modulate:
            d = DrawOnePixel<Pixel>(9, format, d, T, c);
            break;
        case Kind::Blend:
            BlendKind<F>{}(&d, T);
            break;
        case Kind::BlendModulate:
            BlendModulateKind<F>{c}(&d, T);
            break;
        case Kind::Smooth:
            SmoothBlendKind<F>{}(&d, T);
            break;
        case Kind::SmoothModulate:
            SmoothBlendModulateKind<F>{c}(&d, T);
            break;
        case Kind::Gouraud:
            // Channels are passed as their unsigned bit patterns, so a negative one arrives as a
            // large word and must come out as the reference's 0.
            GouraudKind<F>{}(&d, uint32_t(ga), uint32_t(gr), uint32_t(gg), uint32_t(gb));
            break;
    }
    return d;
}

// A random premultiplied sample: channels at most floor(255 x alpha / 256),
// as the bilinear filter returns them.
uint32_t RandomPremultiplied(Random& rng) {
    // a is 0..255 and cap = 255 x a >> 8, e.g. 127 for a = 128. Below(cap + 1) gives 0..cap, so no
    // channel exceeds its alpha's scale.
    const uint32_t a = rng.Below(256);
    const uint32_t cap = (255 * a) >> 8;
    return Argb(a, rng.Below(cap + 1), rng.Below(cap + 1), rng.Below(cap + 1));
}

// Gouraud channels: mostly inside 0 .. 255.99, some a few units outside.
int32_t RandomGouraudChannel(Random& rng) {
    // One pick in 16 goes to each edge band: slightly negative, slightly past 0xFFFFFF, raw values
    // near the skip bound of 8, and 0xF00000 - 8 to + 7 around the opaque bound. The other 12 in
    // 16 are uniform over 0 .. 0xFFFFFF.
    const uint32_t pick = rng.Below(16);
    if (pick == 0) return -int32_t(rng.Below(64));
    if (pick == 1) return 0xFFFFFF + int32_t(rng.Below(64));
    if (pick == 2) return int32_t(rng.Below(32));                  // near the skip bound
    if (pick == 3) return 0xF00000 - 8 + int32_t(rng.Below(16));  // near the opaque bound
    return int32_t(rng.Below(0x1000000));
}

template <class F>
void CompareWithReference(Fmt fmt, int format, uint64_t seed) {
    Random rng(seed);
    const Kind kinds[] = {Kind::Copy,   Kind::Modulate,       Kind::Blend,  Kind::BlendModulate,
                          Kind::Smooth, Kind::SmoothModulate, Kind::Gouraud};
    for (Kind k : kinds) {
        // Modulate runs each case through a whole variant via DrawOnePixel, and takes fewer cases.
        const int cases = k == Kind::Modulate ? 20000 : 300000;
        int failures = 0;
        // Each kind stops after five failures, which keeps the report short; the remaining kinds
        // still run.
        for (int i = 0; i < cases && failures < 5; ++i) {
            // 16-bit formats get 16-bit destinations; 32-bit ones get any word, alpha included.
            const uint32_t D = sizeof(typename F::Pixel) == 2 ? rng.Below(0x10000) : rng.Next();
            const bool smooth = k == Kind::Smooth || k == Kind::SmoothModulate;
            // Smooth kinds get samples whose channels fit their alpha, the only ones they are
            // meant to receive.
            const uint32_t T = smooth ? RandomPremultiplied(rng) : rng.Next();
            const ModulateColor c = Mod(int(rng.Below(256)), int(rng.Below(256)), int(rng.Below(256)),
                                        int(rng.Below(256)));
            int32_t g[4];
            for (int32_t& x : g) x = RandomGouraudChannel(rng);
            g_overflow = false;
            const uint32_t want = Reference(k, fmt, D, T, c, g[0], g[1], g[2], g[3]);
            const bool overflow = g_overflow;
            const uint32_t got = Production<F>(k, format, D, T, c, g[0], g[1], g[2], g[3]);
            // A case fails on a differing word, and also when the reference itself had a field
            // pass its width, even if the words agree.
            if (got != want || overflow) {
                ++failures;
                ADD_FAILURE() << "kind " << int(k) << std::hex << " D=0x" << D << " T=0x" << T << " C=(" << std::dec
                              << c.alpha << "," << c.red << "," << c.green << "," << c.blue << ") g=" << g[0] << ","
                              << g[1] << "," << g[2] << "," << g[3] << std::hex << " got 0x" << got << " want 0x"
                              << want << (overflow ? " (a field passed its width)" : "");
            }
        }
    }
}

// Fixed, distinct seeds give each format its own repeatable cases.
TEST(PixelOps888, PackedEqualsPerChannelFormulas) { CompareWithReference<Format888>(Fmt::k888, 0x888, 1); }
TEST(PixelOps8888, PackedEqualsPerChannelFormulas) { CompareWithReference<Format8888>(Fmt::k8888, 0x8888, 2); }
TEST(PixelOps565, PackedEqualsPerFieldFormulas) { CompareWithReference<Format565>(Fmt::k565, 0x565, 3); }
TEST(PixelOps555, PackedEqualsPerFieldFormulas) { CompareWithReference<Format555>(Fmt::k555, 0x555, 4); }

// Every destination word and every factor, with varied source colours: the
// grouped multiplies of the 16-bit blends against the per-field formulas.
template <class F>
void ExhaustiveBlend16(Fmt fmt) {
    // Factors 0 through 240 against all 65536 destination words, 241 x 65536 blends; for 555, half
    // of the words have bit 15 set, which the blend must ignore.
    Random rng(11);
    int failures = 0;
    for (uint32_t A = 0; A <= 240 && failures < 5; ++A) {
        // White, black and a random colour take turns as the source.
        const uint32_t s = A % 3 == 0 ? 0xFFFFFFFF : A % 3 == 1 ? 0 : rng.Next();
        {
            for (uint32_t D = 0; D < 0x10000; ++D) {
                uint16_t d = uint16_t(D);
                F::BlendStraight(&d, s, A);
                const uint32_t want = RefBlend(fmt, s, A, D, false);
                // Only the first five mismatches are reported; the outer loop stops after them,
                // though the sweep over D under way runs to its end.
                if (d != want && ++failures <= 5)
                    ADD_FAILURE() << std::hex << "s=0x" << s << " A=" << std::dec << A << std::hex << " D=0x" << D
                                  << " got 0x" << d << " want 0x" << want;
            }
        }
    }
}

TEST(PixelOps565, GroupedBlendExhaustiveOverDestinationAndFactor) { ExhaustiveBlend16<Format565>(Fmt::k565); }
TEST(PixelOps555, GroupedBlendExhaustiveOverDestinationAndFactor) { ExhaustiveBlend16<Format555>(Fmt::k555); }

// Every blend factor and destination alpha, over random colours: the
// one-multiply division of the ARGB composite against real divisions.
TEST(PixelOps8888, CompositeExhaustiveOverFactorAndDestinationAlpha) {
    Random rng(7);
    int failures = 0;
    // 256 factors x 256 destination alphas x 24 colours. Odd i takes the premultiplied path, and
    // even i the straight one.
    for (uint32_t A = 0; A < 256; ++A) {
        for (uint32_t da = 0; da < 256; ++da) {
            for (int i = 0; i < 24 && failures < 5; ++i) {
                const uint32_t s = rng.Next() & 0x00FFFFFF;
                const uint32_t D = (da << 24) | (rng.Next() & 0x00FFFFFF);
                const bool premultiplied = i & 1;
                // A premultiplied source carries at most its factor per channel.
                const uint32_t src = premultiplied ? ScaleChannels(s, A) : s;
                uint32_t d = D;
                if (premultiplied)
                    Format8888::BlendPremultiplied(&d, src, A);
                else
                    Format8888::BlendStraight(&d, src, A);
                g_overflow = false;
                const uint32_t want = RefBlend(Fmt::k8888, src, A, D, premultiplied);
                // A case fails on a differing word, or when the reference had a channel pass 255.
                if (d != want || g_overflow) {
                    ++failures;
                    ADD_FAILURE() << std::hex << "A=" << A << " D=0x" << D << " s=0x" << src << " got 0x" << d
                                  << " want 0x" << want;
                }
            }
        }
    }
}

// Any source with a factor of 1 or more keeps an opaque destination opaque.
TEST(PixelOps8888, OpaqueDestinationStaysOpaque) {
    // The loop starts at 1 because, for alpha 255, K = 256 - (256 - A) / 256 is 256 for every A of
    // 1 or more but 255 for A = 0. That gives the alpha 254 of the A 0 over opaque grey example.
    for (uint32_t A = 1; A < 256; ++A) {
        uint32_t d = 0xFF102030;
        Format8888::BlendStraight(&d, 0x00FFFFFF, A);
        EXPECT_EQ(d >> 24, 255u) << A;
    }
}

}  // namespace
