/*
 * Checks MemoryImage's fills, lines and copies (plain, additive, mirrored, float-placed, rotated,
 * stretched) against hand-worked pixel words or per-channel reference formulas. Pixels are 32-bit
 * words with alpha in the top byte, then red, green and blue. The kernel comparisons repeat on
 * every SIMD level up to the detected one, under ScopedSimdCap, so each vector path must give the
 * scalar results bit for bit. The RasterHandOff fixture swaps in a recorder for the triangle
 * rasterizer during SetUp and puts the previous one back in TearDown. Its tests then check the
 * arguments that matrix and triangle copies pass on, not any pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/SimdLevel.h"
#include "engine/graphics/Matrix3x3.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/tests/BlendSweep.h"
#include "engine/rasterizer/Rasterizer.h"

using Brisk::Color;
using Brisk::MemoryImage;
using Brisk::Rect;

namespace {

// Opaque white: the colour argument most calls pass so that no tint changes the source.
const Color kWhite(255, 255, 255, 255);

// The image is returned even when SetBits fails, so the failure shows as a test error and not a
// crash. px must hold w * h words.
std::unique_ptr<MemoryImage> Make(int w, int h, const std::vector<uint32_t>& px) {
    auto image = std::make_unique<MemoryImage>(nullptr);
    EXPECT_TRUE(image->SetBits(px.data(), w, h));
    return image;
}

std::unique_ptr<MemoryImage> Filled(int w, int h, uint32_t word) {
    return Make(w, h, std::vector<uint32_t>(size_t(w * h), word));
}

// Row-major and unchecked: in a 4-wide image, (1, 1) is word 5.
uint32_t At(MemoryImage& image, int x, int y) { return image.PixelData()[y * image.mWidth + x]; }

std::vector<uint32_t> All(MemoryImage& image) {
    const uint32_t* p = image.PixelData();
    return std::vector<uint32_t>(p, p + image.mWidth * image.mHeight);
}

// A set, so tests compare which pixels changed without depending on order.
std::set<std::pair<int, int>> Changed(MemoryImage& image, uint32_t background) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            if (At(image, x, y) != background) out.insert({x, y});
    return out;
}

// Shift 24 gives alpha, 16 red, 8 green, 0 blue.
uint32_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// The blend formulas as written for the copies, one channel at a time.
uint32_t RefOpaqueDest(uint32_t s, uint32_t d) {
    // Red and green divide the weighted sum once, blue divides each term on its own, so blue can
    // come out one lower: s = d = 1, a = 128 gives red 256 / 256 = 1 but blue 0 + 0 = 0. The
    // result is always opaque.
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    auto rg = [&](int sh) { return (Ch(s, sh) * a + Ch(d, sh) * (256 - a)) / 256; };
    const uint32_t b = (Ch(s, 0) * a) / 256 + (Ch(d, 0) * (256 - a)) / 256;
    return 0xFF000000u | (rg(16) << 16) | (rg(8) << 8) | b;
}

uint32_t RefOver(uint32_t s, uint32_t d) {
    // a = 0 returns early, so outA is at least 1 and the divisions are safe. l is the source's
    // weight on a 0..255 scale, e.g. 0x80FFFFFF onto alpha 0: outA = 128, l = 255, each channel
    // 255 * 255 / 256 = 254.
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    const uint32_t da = d >> 24;
    const uint32_t outA = da + (255 - da) * a / 255;
    const uint32_t l = 255 * a / outA;
    auto rg = [&](int sh) { return (Ch(s, sh) * l * 256 + Ch(d, sh) * (256 - l) * 256) / 65536; };
    const uint32_t b = (Ch(s, 0) * l * 256) / 65536 + (Ch(d, 0) * (256 - l)) / 256;
    return (outA << 24) | (rg(16) << 16) | (rg(8) << 8) | b;
}

// Adds the source scaled by its own alpha and caps each channel at 255; the destination alpha
// stays. Channel 255 at a = 128 onto 16 gives 127 + 16 = 143.
uint32_t RefAddScaled(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    auto ch = [&](int sh) { return std::min<uint32_t>(Ch(d, sh) + Ch(s, sh) * a / 256, 255); };
    return (d & 0xFF000000u) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// srand makes the pixels repeat for a seed. About a quarter are forced transparent and a quarter
// opaque; the rest keep random alpha. The exact words depend on the C library's rand, but the
// comparisons do not.
std::vector<uint32_t> RandomPixels(size_t n, unsigned seed) {
    std::srand(seed);
    std::vector<uint32_t> v(n);
    for (auto& p : v) {
        p = uint32_t(std::rand()) ^ (uint32_t(std::rand()) << 16);
        const int kind = std::rand() % 4;  // mix transparent and opaque runs with partial alpha
        if (kind == 0) p &= 0x00FFFFFF;
        if (kind == 1) p |= 0xFF000000;
    }
    return v;
}

// ---------------------------------------------------------------- fills and lines

TEST(BlitTest, FillRectAndClear) {
    auto image = Filled(4, 3, 0xFF0A141E);
    // Rect is x, y, width, height: this covers (1, 1) and (2, 1) only.
    image->FillRect(Rect(1, 1, 2, 1), kWhite, Brisk::DRAWMODE_NORMAL);
    EXPECT_EQ(At(*image, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(*image, 3, 1), 0xFF0A141Eu);
    // Red 10: (255 * 128 + 10 * 128) / 256 = 132, i.e. 0x84; blue takes 127 + 15 = 142, i.e. 0x8E.
    image->FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255, 128), Brisk::DRAWMODE_NORMAL);
    EXPECT_EQ(At(*image, 0, 0), RefOver(0x80FFFFFF, 0xFF0A141E));
    EXPECT_EQ(At(*image, 0, 0), 0xFF84898Eu);
    const int count = image->ChangeCount();
    // Colour alpha 0 leaves the pixels alone but still counts as a change.
    image->FillRect(Rect(0, 2, 4, 1), Color(1, 2, 3, 0), Brisk::DRAWMODE_NORMAL);
    EXPECT_EQ(At(*image, 0, 2), 0xFF0A141Eu);
    EXPECT_EQ(image->ChangeCount(), count + 1);  // drawing stage reached all the same
    image->ClearRect(Rect(2, 0, 2, 3));
    // ClearRect zeroes alpha too.
    EXPECT_EQ(At(*image, 3, 2), 0u);
    EXPECT_EQ(At(*image, 1, 2), 0xFF0A141Eu);

    auto outline = Filled(20, 10, 0);
    // The outline spans x 2..12 and y 1..6, one more than width and height: two rows of 11 and two
    // sides of 4 between them, 30 pixels, with (12, 6) a corner and (3, 2) inside.
    outline->DrawRect(Rect(2, 1, 10, 5), kWhite, 0);
    auto touched = Changed(*outline, 0);
    EXPECT_EQ(touched.size(), 2u * 11 + 2u * 4);
    EXPECT_TRUE(touched.count({12, 6}));
    EXPECT_FALSE(touched.count({3, 2}));
}

struct LineCase {
    const char* name;
    double x1, y1, x2, y2;
    std::set<std::pair<int, int>> pixels;
};

TEST(BlitTest, LinePixelSets) {
    const LineCase cases[] = {
        {"horizontal", 0, 0, 10, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}},
        {"vertical upward", 3, 7, 3, 2, {{3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}}},
        {"diagonal", 0.5, 0.5, 4.5, 4.5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"shallow right to left", 4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"steep", 1, 0, 3, 4, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 4}}},
        {"rising", 0, 4, 4, 0, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
    };
    // Modes 0 and 1 must light the same pixels. Both endpoints are included, and direction does
    // not matter, as the shallow pair shows.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int mode : {0, 1}) {
            auto image = Filled(12, 9, 0xFF000000);
            image->DrawLine(c.x1, c.y1, c.x2, c.y2, kWhite, mode);
            EXPECT_EQ(Changed(*image, 0xFF000000), c.pixels);
        }
    }
    auto image = Filled(12, 9, 0xFF000000);
    image->DrawLine(0, 0, 4, 2, kWhite, 2);  // unknown mode: nothing
    EXPECT_TRUE(Changed(*image, 0xFF000000).empty());
}

TEST(BlitTest, LineColours) {
    auto image = Filled(3, 3, 0x00C86432);
    image->DrawLine(0, 0, 1, 2, kWhite, 0);
    // Same as RefOver with l = 255: (255 * 255 + 200) / 256 = 254 for red; the transparent
    // destination turns opaque.
    EXPECT_EQ(At(*image, 0, 0), 0xFFFEFEFEu);
    image->DrawLine(0, 1, 2, 2, Color(255, 255, 0, 128), 0);
    // (((255*128+128)/256)*255+127)/256 = 127, plus (D*128+127)/256
    EXPECT_EQ(At(*image, 2, 2), 0xFF7F7F00u + (100u << 16) + (50u << 8) + 25u);
    image->DrawLine(2, 0, 1, 2, Color(100, 0, 255, 255), 1);
    EXPECT_EQ(At(*image, 2, 0), 0xFFFF64FFu);  // red and blue saturate, green unchanged, alpha 255
}

// ---------------------------------------------------------------- plain copies

TEST(BlitTest, NormalCopyPaths) {
    // Opaque source onto an opaque destination: exact copy; alpha 0 skipped.
    auto src = Make(4, 1, {0xFF102030, 0x00FFFFFF, 0x80FFFFFF, 0xFFA0B0C0});
    auto opaque = Filled(6, 2, 0xFFFFFFFF);
    opaque->Blit(src.get(), 1, 1, Rect(0, 0, 4, 1), kWhite, 0);
    // Second row: x = 2 got the alpha-0 pixel and stays white; x = 3 shows the blue rounding of
    // RefOpaqueDest: red (255 * 128 + 255 * 128) / 256 = 255, blue 127 + 127 = 254.
    EXPECT_EQ(All(*opaque), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                                   0xFFFFFFFF, 0xFFFFFFFF, 0xFF102030, 0xFFFFFFFF, 0xFFFFFFFE,
                                                   0xFFA0B0C0, 0xFFFFFFFF}));

    // A destination with transparency takes "over": 255 over alpha 0 gives 254.
    auto clear = Filled(4, 1, 0x00000000);
    clear->Blit(src.get(), 0, 0, Rect(0, 0, 4, 1), kWhite, 0);
    EXPECT_EQ(All(*clear), (std::vector<uint32_t>{0xFF0F1F2F, 0x00000000, 0x80FEFEFE, 0xFF9FAFBF}));

    // Tints: a = alpha x colour alpha / 255, channels x K / 65536.
    auto tinted = Filled(4, 1, 0xFF000000);
    tinted->SetForcedAlpha(false, false);
    auto grey = Make(2, 1, {0xFF808080, 0x00808080});
    tinted->Blit(grey.get(), 0, 0, Rect(0, 0, 2, 1), Color(128, 255, 0, 255), 0);
    // The second grey pixel has alpha 0 and leaves black in both copies; colour alpha 128 halves
    // the first.
    tinted->Blit(grey.get(), 2, 0, Rect(0, 0, 2, 1), Color(255, 255, 255, 128), 0);
    EXPECT_EQ(All(*tinted), (std::vector<uint32_t>{0xFF3F7F00, 0xFF000000, 0xFF3F3F3F, 0xFF000000}));
}

TEST(BlitTest, KernelsMatchFormulasOnRandomPixels) {
    const int w = 37, h = 3;  // not a multiple of the vector width
    const std::vector<uint32_t> s = RandomPixels(size_t(w * h), 1), d = RandomPixels(size_t(w * h), 2);
    auto src = Make(w, h, s);
    std::vector<uint32_t> opaqueD = d;
    // Every destination word opaque, so the opaque-destination formula is the one that applies.
    for (auto& p : opaqueD) p |= 0xFF000000;

    // Scalar too: the one-pixel formulas the benchmarks compare with.
    for (int level = int(Brisk::SimdLevel::Scalar); level <= int(Brisk::DetectedSimdLevel()); ++level) {
        SCOPED_TRACE(level);
        Brisk::ScopedSimdCap cap{Brisk::SimdLevel(level)};
        // Fresh destinations each level, so no level sees another's output.
        auto onOpaque = Make(w, h, opaqueD);
        onOpaque->Blit(src.get(), 0, 0, Rect(0, 0, w, h), kWhite, 0);
        auto onAny = Make(w, h, d);
        onAny->Blit(src.get(), 0, 0, Rect(0, 0, w, h), kWhite, 0);
        auto added = Make(w, h, d);
        added->Blit(src.get(), 0, 0, Rect(0, 0, w, h), kWhite, 1);
        // Mirrored, the additive copy reads the picture itself, not its cache.
        auto addedMirrored = Make(w, h, d);
        addedMirrored->BlitMirrored(src.get(), 0, 0, Rect(0, 0, w, h), kWhite, 1);
        for (int i = 0; i < w * h; ++i) {
            // The same row with its column reversed: i = 0 reads 36, and i = 37 (row 1, column 0)
            // reads 73.
            const int m = (i / w) * w + (w - 1 - i % w);
            ASSERT_EQ(onOpaque->PixelData()[i], RefOpaqueDest(s[size_t(i)], opaqueD[size_t(i)])) << i;
            ASSERT_EQ(onAny->PixelData()[i], RefOver(s[size_t(i)], d[size_t(i)])) << i;
            ASSERT_EQ(added->PixelData()[i], RefAddScaled(s[size_t(i)], d[size_t(i)])) << i;
            ASSERT_EQ(addedMirrored->PixelData()[i], RefAddScaled(s[size_t(m)], d[size_t(i)])) << i;
        }
    }
}

TEST(BlitTest, KernelsMatchFormulasOverAllTriples) {
    using blend_sweep::Kernel;
    // Translucent destinations: a fixed set of destination alphas here; the
    // release sweep (bench/sweep_blend) takes all of them.
    const std::vector<uint32_t> someAlphas = {0, 1, 2, 64, 127, 128, 200, 254, 255};
    // Opaque destinations only for these kernels. Sweep returns the first mismatch as text, so a
    // failure prints it.
    for (Kernel k : {Kernel::OpaqueDestClass, Kernel::AddScaled, Kernel::Add, Kernel::AddSkipTransparent})
        EXPECT_EQ(blend_sweep::Sweep(k, {255}), "");
    EXPECT_EQ(blend_sweep::Sweep(Kernel::Over, someAlphas), "");
}

TEST(BlitTest, AdditiveCacheFollowsThePixels) {
    std::vector<uint32_t> px = {0x80FF8040, 0x40202020};
    auto src = Make(2, 1, px);
    auto dest = Filled(2, 1, 0xFF000000);
    dest->Blit(src.get(), 0, 0, Rect(0, 0, 2, 1), kWhite, 1);
    // 0xFF * 128 / 256 = 127, 0x80 gives 64, 0x40 gives 32; 0x20 at alpha 64 gives 8.
    EXPECT_EQ(All(*dest), (std::vector<uint32_t>{0xFF7F4020, 0xFF080808}));
    // New pixels: the next copy adds the new colours, not the kept ones.
    src->PixelData()[0] = 0xFF010203;
    // The source still holds the alpha-64 pixel, so the new word is scaled too: green 2 * 255 /
    // 256 = 1 and blue 3 gives 2, giving 0x41 and 0x22. Pixel 1 adds 8 again.
    src->BitsChanged();
    dest->Blit(src.get(), 0, 0, Rect(0, 0, 2, 1), kWhite, 1);
    EXPECT_EQ(All(*dest), (std::vector<uint32_t>{0xFF7F4122, 0xFF101010}));
}

TEST(BlitTest, AdditiveCopy) {
    struct Case {
        const char* name;
        std::vector<uint32_t> src;
        bool forceOpaque;
        Color color;
        uint32_t dest;
        std::vector<uint32_t> expected;
    };
    // A source whose alphas are all 255, or only 0 and 255, adds unscaled, as 0x10 + 0x01 = 0x11
    // shows; partial alpha anywhere scales every pixel.
    const Case cases[] = {
        {"partial alpha", {0x80FF8040, 0xFFFFFFFF}, false, kWhite, 0x40102030, {0x408F6050, 0x40FFFFFF}},
        {"opaque source adds its colour", {0xFF102030, 0xFFFFFFFF}, false, kWhite, 0x00010203, {0x00112233, 0x00FFFFFF}},
        // Transparent pixels of a source with transparency add nothing.
        {"transparent pixels", {0x00102030, 0xFF010101}, false, kWhite, 0x00010203, {0x00010203, 0x00020304}},
        // A source forced opaque is taken as it is: its alpha is not looked at.
        {"forced opaque", {0x00102030, 0xFF010101}, true, kWhite, 0x00010203, {0x00112233, 0x00020304}},
        {"tint with partial alpha", {0x80C8C8C8, 0xFF000000}, false, Color(255, 128, 0, 255), 0x00000000,
         {0x00633200, 0x00000000}},
        {"tint without partial alpha", {0xFFC8C8C8, 0xFF000000}, false, Color(255, 128, 0, 128), 0xFF000000,
         {0xFF643200, 0xFF000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = std::make_unique<MemoryImage>(nullptr);
        // Set before SetBits, as every forced case needs.
        if (c.forceOpaque) src->SetForcedAlpha(false, false);
        src->SetBits(c.src.data(), 2, 1);
        auto dest = Filled(2, 1, c.dest);
        dest->Blit(src.get(), 0, 0, Rect(0, 0, 2, 1), c.color, 1);
        EXPECT_EQ(All(*dest), c.expected);
    }
}

TEST(BlitTest, CopiesAreClippedToBothImagesAtEveryEdge) {
    auto src = Filled(3, 3, 0xFF0000FF);
    for (int mode : {0, 1}) {
        // One offset past each edge, plus (-5, -5), which falls wholly outside and must change
        // nothing.
        for (auto [x, y] : {std::pair<int, int>{-2, 1}, {1, -2}, {3, 1}, {1, 3}, {-5, -5}}) {
            auto dest = Filled(4, 4, 0xFF000000);
            dest->Blit(src.get(), x, y, Rect(0, 0, 3, 3), kWhite, mode);
            std::set<std::pair<int, int>> expected;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    if (x + i >= 0 && x + i < 4 && y + j >= 0 && y + j < 4) expected.insert({x + i, y + j});
            EXPECT_EQ(Changed(*dest, 0xFF000000), expected) << x << "," << y;
        }
    }
}

TEST(BlitTest, MirroredCopy) {
    auto src = Make(3, 1, {0xFF000001, 0xFF000002, 0x00000003});
    auto dest = Filled(4, 1, 0xFF000000);
    dest->BlitMirrored(src.get(), 1, 0, Rect(0, 0, 3, 1), kWhite, 0);
    // Column 0 lands at x = 3 and column 1 at x = 2; column 2 has alpha 0 and leaves x = 1 black.
    EXPECT_EQ(All(*dest), (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF000002, 0xFF000001}));
    // Cut at the right edge: the columns shown stay those of a full mirrored copy.
    auto cut = Filled(3, 1, 0xFF000000);
    cut->BlitMirrored(src.get(), 1, 0, Rect(0, 0, 3, 1), kWhite, 0);
    // The one-pixel-narrower destination drops column 0 and leaves the rest where the full copy
    // puts them.
    EXPECT_EQ(All(*cut), (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF000002}));
    auto added = Filled(3, 1, 0xFF000010);
    added->BlitMirrored(src.get(), 0, 0, Rect(0, 0, 3, 1), kWhite, 1);
    // Alphas only 0 and 255: the transparent column adds nothing and the others add 2 and 1
    // unscaled.
    EXPECT_EQ(All(*added), (std::vector<uint32_t>{0xFF000010, 0xFF000012, 0xFF000011}));
}

// Mirrored copies cut by each edge of the destination, and with source
// rectangles that reach past the source: every pixel shown is the one a
// whole mirrored copy puts there (the rectangle's first column at the right
// edge, rows as they are), and nothing else changes. Both plain and additive.
TEST(BlitTest, MirroredCopiesClippedAtEachEdge) {
    constexpr int kSrcW = 12, kSrcH = 3, kDestW = 8, kDestH = 5;
    std::vector<uint32_t> px(size_t(kSrcW * kSrcH));
    // Every pixel distinct and opaque: 36 * 0x030507 still fits below the alpha byte.
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t((i + 1) * 0x030507);
    auto src = Make(kSrcW, kSrcH, px);
    const uint32_t background = 0xFF102030;
    const struct Case {
        const char* name;
        int x, y;
        Rect sr;
    } cases[] = {
        {"inside", 2, 1, Rect(0, 0, 5, 3)},
        {"cut at the left", -2, 1, Rect(0, 0, 5, 3)},
        {"cut at the right", 5, 1, Rect(0, 0, 5, 3)},
        {"cut at the top", 1, -1, Rect(0, 0, 5, 3)},
        {"cut at the bottom", 1, 4, Rect(0, 0, 5, 3)},
        {"cut at the left and the top", -3, -2, Rect(2, 0, 6, 3)},
        {"cut at the right and the bottom", 4, 3, Rect(2, 0, 6, 3)},
        {"cut at both sides", -3, 0, Rect(0, 0, 12, 3)},
        {"a part of the source cut at the left", -1, 1, Rect(3, 1, 4, 2)},
        {"past the source's left", 1, 1, Rect(-2, 0, 5, 3)},
        {"past the source's right", 1, 1, Rect(9, 0, 5, 3)},
        {"past the source's top and bottom", 1, 0, Rect(0, -1, 5, 5)},
        {"past the source's right, cut at the left", -2, 0, Rect(9, 0, 5, 3)},
        {"past the source's left, cut at the left", -1, 0, Rect(-2, 0, 5, 3)},
        {"past the source's left, cut at the right", 6, 0, Rect(-2, 0, 5, 3)},
        {"past the source's right, cut at the right", 6, 0, Rect(9, 0, 5, 3)},
    };
    for (const int mode : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode ? ", additive" : ", plain"));
            auto dest = Filled(kDestW, kDestH, background);
            dest->BlitMirrored(src.get(), c.x, c.y, c.sr, kWhite, mode);
            std::vector<uint32_t> expected(size_t(kDestW * kDestH), background);
            for (int j = 0; j < c.sr.height; ++j)
                for (int i = 0; i < c.sr.width; ++i) {
                    const int sx = c.sr.x + i, sy = c.sr.y + j;
                    // The rectangle's column i goes to x + width - 1 - i; a source or destination
                    // position outside its image is skipped.
                    const int dx = c.x + c.sr.width - 1 - i, dy = c.y + j;
                    if (sx < 0 || sx >= kSrcW || sy < 0 || sy >= kSrcH || dx < 0 || dx >= kDestW || dy < 0 ||
                        dy >= kDestH)
                        continue;
                    // The pixel as a copy of it alone, where nothing is cut, gives it.
                    auto one = Filled(1, 1, background);
                    // A one-pixel copy with nothing cut gives that pixel's blend in this mode, so
                    // the expected image reuses the copy instead of a formula.
                    one->Blit(src.get(), 0, 0, Rect(sx, sy, 1, 1), kWhite, mode);
                    expected[size_t(dy * kDestW + dx)] = At(*one, 0, 0);
                }
            EXPECT_EQ(All(*dest), expected);
        }
    }
}

// A source in palette form gives the results of its 32-bit pixels.
TEST(BlitTest, PaletteSourceEqualsItsPixels) {
    // Repeated words keep the palette small; alphas 0, 64, 128 and 255 are all present.
    const std::vector<uint32_t> px = {0xFF102030, 0x80FFFFFF, 0x00FFFFFF, 0xFF102030, 0x40506070, 0xFFFFFFFF,
                                      0x80FFFFFF, 0xFF102030, 0x00000000};
    auto plain = Make(3, 3, px);
    auto pal = Make(3, 3, px);
    ASSERT_TRUE(pal->Palettize());
    const std::vector<uint32_t> backdrop = RandomPixels(36, 5);
    auto run = [&](MemoryImage* src, int which) {
        // Each variant draws on its own copy of the same random backdrop, so the palette and plain
        // results compare pixel for pixel.
        auto dest = Make(6, 6, backdrop);
        switch (which) {
            case 0: dest->Blit(src, 1, 1, Rect(0, 0, 3, 3), kWhite, 0); break;
            case 1: dest->Blit(src, 1, 1, Rect(0, 0, 3, 3), Color(10, 200, 30, 200), 1); break;
            case 2: dest->BlitRotated(src, 1.3f, 0.7f, Rect(0, 0, 3, 3), Rect(0, 0, 6, 6), kWhite, 0, 0.4, 1.5f, 1.5f); break;
            case 3: dest->BlitStretched(src, Rect(0, 0, 5, 4), Rect(0, 0, 3, 3), Rect(0, 0, 6, 6), kWhite, 0, false); break;
            default: dest->BlitMirrored(src, 2, 2, Rect(0, 0, 3, 3), Color(255, 0, 0, 128), 0); break;
        }
        return All(*dest);
    };
    for (int which = 0; which < 5; ++which) {
        EXPECT_EQ(run(pal.get(), which), run(plain.get(), which)) << which;
        EXPECT_TRUE(pal->IsPalettized()) << which;  // read through its table, not converted
    }
}

// ---------------------------------------------------------------- rotated copies

TEST(BlitTest, FloatPositionLosesBorderAndDarkens) {
    auto src = Filled(4, 3, 0xFFC86432);
    auto dest = Filled(8, 6, 0xFF000000);
    dest->BlitAtFloat(src.get(), 2.0f, 1.0f, Rect(0, 0, 4, 3), Rect(0, 0, 8, 6), kWhite, 0);
    // Only the inner 2 x 2 is drawn, each channel scaled by 254 / 256: 200 gives 198.
    const uint32_t expected = 0xFF000000u | ((200u * 254 / 256) << 16) | ((100u * 254 / 256) << 8) | (50u * 254 / 256);
    EXPECT_EQ(Changed(*dest, 0xFF000000), (std::set<std::pair<int, int>>{{3, 1}, {4, 1}, {3, 2}, {4, 2}}));
    EXPECT_EQ(At(*dest, 3, 1), expected);
}

TEST(BlitTest, RotatedBlendModes) {
    struct Case {
        const char* name;
        Color color;
        int mode;
        uint32_t expected;
    };
    const Case cases[] = {
        {"normal", kWhite, 0, 0xFFFDFDFD},  // 255 x 254 / 256
        {"normal tinted", Color(255, 255, 255, 128), 0, 0xFF7F7F7F},
        {"additive", kWhite, 1, 0xFFFDFDFD},
        {"additive tinted", Color(255, 0, 128, 255), 1, 0xFFFC007E},
    };
    auto src = Filled(4, 4, 0xFFFFFFFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dest = Filled(6, 6, 0xFF000000);
        dest->BlitAtFloat(src.get(), 1.0f, 1.0f, Rect(0, 0, 4, 4), Rect(0, 0, 6, 6), c.color, c.mode);
        EXPECT_EQ(At(*dest, 2, 2), c.expected);
    }
}

TEST(BlitTest, PositiveAngleTurnsCounterClockwise) {
    // Left half red, right half blue; a quarter turn brings the right half to the top.
    std::vector<uint32_t> px;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) px.push_back(x < 5 ? 0xFFFF0000 : 0xFF0000FF);
    auto src = Make(10, 10, px);
    auto dest = Filled(20, 20, 0xFF000000);
    dest->BlitRotated(src.get(), 5, 5, Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), kWhite, 0, M_PI / 2, 5, 5);
    // Blue is read at shift 0 above the centre and red at shift 16 below it.
    EXPECT_GT(Ch(At(*dest, 10, 7), 0), 200u);   // top: blue
    EXPECT_GT(Ch(At(*dest, 10, 12), 16), 200u);  // bottom: red
    EXPECT_EQ(At(*dest, 2, 2), 0xFF000000u);     // outside the turned square
}

// Neither reads outside the source rectangle nor writes outside the clip, for
// any angle, centre, position and clip.
TEST(BlitTest, RotatedAndStretchedStayInsideSourceAndClip) {
    std::vector<uint32_t> px;
    const Rect sr(2, 1, 5, 4);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) px.push_back(sr.Contains(x, y) ? 0xC0FF0000 : 0xFF00FF00);
    auto src = Make(9, 7, px);
    // A fixed seed makes the 400 runs repeat.
    std::srand(11);
    int drawn = 0;
    for (int run = 0; run < 400; ++run) {
        auto dest = Filled(16, 12, 0xFF000000);
        // Clips start as far as 2 pixels outside the destination and may reach past its far edges.
        const Rect clip(std::rand() % 8 - 2, std::rand() % 6 - 2, 4 + std::rand() % 12, 3 + std::rand() % 9);
        const float x = float(std::rand() % 200) / 10.0f - 4, y = float(std::rand() % 160) / 10.0f - 4;
        const int kind = run % 4;
        if (kind < 2) {
            // Kinds 0 and 1 rotate, normal at colour alpha 200 and additive at 255. Kinds 2 and 3
            // stretch with the last argument true and false, as the fast and smooth stretch tests
            // pass it.
            const double angle = (std::rand() % 629) / 100.0;
            dest->BlitRotated(src.get(), x, y, sr, clip, Color(255, 255, 255, 200 + kind * 55), kind, angle,
                              float(std::rand() % 60) / 10.0f, float(std::rand() % 50) / 10.0f);
        } else {
            const Rect dr(int(x), int(y), 1 + std::rand() % 20, 1 + std::rand() % 14);
            dest->BlitStretched(src.get(), dr, sr, clip, kWhite, 0, kind == 2);
        }
        // Writes are allowed only where the clip overlaps the 16 x 12 image.
        const Rect inside = clip.Intersection(Rect(0, 0, 16, 12));
        for (int j = 0; j < 12; ++j)
            for (int i = 0; i < 16; ++i) {
                const uint32_t p = At(*dest, i, j);
                ASSERT_EQ(Ch(p, 8), 0u) << "run " << run << " read outside the source rectangle at " << i << "," << j;
                if (!inside.Contains(i, j)) {
                    ASSERT_EQ(p, 0xFF000000u) << "run " << run << " wrote outside the clip";
                }
            }
        drawn += Changed(*dest, 0xFF000000).empty() ? 0 : 1;
    }
    // More than 100 of the 400 runs must change a pixel, or the checks above proved nothing.
    EXPECT_GT(drawn, 100);  // the cases do reach the pixel loops
}

TEST(BlitTest, RotatedBoundsAreClipped) {
    Brisk::FRect b;
    // Turned a quarter at (10, 20), the 4 x 2 rectangle becomes a 2 x 4 box covering y 16..20.
    ASSERT_TRUE(MemoryImage::GetRotatedBounds(10, 20, Rect(0, 0, 4, 2), Rect(0, 0, 100, 100), M_PI / 2, 0, 0, b));
    EXPECT_NEAR(b.x, 10, 1e-4);
    EXPECT_NEAR(b.y, 16, 1e-4);
    EXPECT_NEAR(b.width, 2, 1e-4);
    EXPECT_NEAR(b.height, 4, 1e-4);
    // A box at (10, 20) misses a 5 x 5 clip at the origin, so the call reports false.
    EXPECT_FALSE(MemoryImage::GetRotatedBounds(10, 20, Rect(0, 0, 4, 2), Rect(0, 0, 5, 5), 0, 0, 0, b));
}

// ---------------------------------------------------------------- stretches

TEST(BlitTest, FastStretchReadsNearestColumns) {
    auto src = Make(3, 1, {0xFF0000C8, 0xFF000064, 0xFF000032});
    auto dest = Filled(6, 1, 0x00000000);
    dest->BlitStretched(src.get(), Rect(0, 0, 6, 1), Rect(0, 0, 3, 1), Rect(0, 0, 6, 1), kWhite, 0, true);
    // 255 over alpha 0 gives c * 255 / 256, e.g. 200 gives 199.
    auto over = [](uint32_t c) { return 0xFF000000u | (c * 255 / 256); };  // 255 over alpha 0
    EXPECT_EQ(All(*dest), (std::vector<uint32_t>{over(200), over(200), over(100), over(100), over(50), over(50)}));

    // Clipped on the left: the source follows the clip.
    auto cut = Filled(6, 1, 0x00000000);
    cut->BlitStretched(src.get(), Rect(0, 0, 6, 1), Rect(0, 0, 3, 1), Rect(3, 0, 3, 1), kWhite, 0, true);
    // Columns 3..5 take source columns 1, 2, 2, as in the uncut copy: the mapping follows the
    // destination rectangle, not the clip.
    EXPECT_EQ(All(*cut), (std::vector<uint32_t>{0, 0, 0, over(100), over(50), over(50)}));

    // Mirrored: the first column lands at the right edge.
    auto mirrored = Filled(6, 1, 0x00000000);
    mirrored->BlitStretchedMirrored(src.get(), Rect(0, 0, 6, 1), Rect(0, 0, 3, 1), Rect(0, 0, 6, 1), kWhite, 0, false);
    EXPECT_EQ(All(*mirrored), (std::vector<uint32_t>{over(50), over(50), over(100), over(100), over(200), over(200)}));

    // A tint scales the colour and the alpha.
    auto tinted = Filled(1, 1, 0xFF000000);
    tinted->BlitStretched(src.get(), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Color(255, 255, 128, 255), 0, true);
    // Blue 200 * 255 * 128 / 65536 = 99.
    EXPECT_EQ(At(*tinted, 0, 0), 0xFF000000u | (200u * 255 * 128 / 65536));
}

TEST(BlitTest, SmoothStretch) {
    // Enlarging a uniform opaque picture onto an opaque destination.
    auto uniform = Filled(2, 2, 0xFFC86432);
    auto dest = Filled(4, 4, 0xFF0A0A0A);
    dest->BlitStretched(uniform.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), kWhite, 0, false);
    // 10 / 256 is 0 in integer division, so the dark destination adds nothing: 200 gives 199.
    auto mix = [](uint32_t c) { return c * 255 / 256 + 10 / 256; };
    const uint32_t expected = 0xFF000000u | (mix(200) << 16) | (mix(100) << 8) | mix(50);
    EXPECT_EQ(All(*dest), std::vector<uint32_t>(16, expected));

    // Shrinking two columns to one averages them equally.
    auto pair = Make(2, 1, {0xFF000064, 0xFF0000C8});
    auto one = Filled(1, 1, 0xFF000000);
    one->BlitStretched(pair.get(), Rect(0, 0, 1, 1), Rect(0, 0, 2, 1), Rect(0, 0, 1, 1), kWhite, 0, false);
    // (100 + 200) / 2 = 150, then 150 * 255 / 256 = 149.
    EXPECT_EQ(At(*one, 0, 0), 0xFF000000u | (150u * 255 / 256));
}

// Enlarging clipped down to one destination column or row must not divide by
// zero or read outside the source window.
TEST(BlitTest, SmoothStretchSinglePixelDestinations) {
    // 0x80 at full alpha comes out as 128 * 255 / 256 = 127 in each channel.
    auto src = Filled(4, 4, 0xFF808080);
    const struct {
        Rect dest;
        Rect clip;
    } cases[] = {
        {Rect(0, 0, 10, 10), Rect(4, 0, 1, 10)},
        {Rect(0, 0, 10, 10), Rect(0, 9, 10, 1)},
        {Rect(0, 0, 10, 10), Rect(9, 9, 1, 1)},
        {Rect(0, 0, 1, 1), Rect(0, 0, 10, 10)},
        {Rect(0, 0, 1, 8), Rect(0, 0, 10, 10)},
    };
    for (const auto& c : cases) {
        auto dest = Filled(10, 10, 0xFF000000);
        // Source window (1, 1, 2, 2); each case narrows the drawn area to one column, one row or
        // one pixel.
        dest->BlitStretched(src.get(), c.dest, Rect(1, 1, 2, 2), c.clip, kWhite, 0, false);
        const Rect area = c.dest.Intersection(c.clip);
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
                EXPECT_EQ(At(*dest, x, y), 0xFF7F7F7Fu) << x << "," << y;
    }
}

// ---------------------------------------------------------------- hand-off to the rasterizer

struct RasterCall {
    std::vector<StripVertex> vertices;
    RasterTexture texture;
    Color color;
    int mode;
    Rect clip;
    void* pixels;
    int pitch, width, height, format;
    bool smooth;
};
// RecordStrip is handed over as a plain function, so this global is where it keeps what it sees.
std::vector<RasterCall> gCalls;

void RecordStrip(const StripVertex* v, int count, const RasterTexture* texture, const Color& color, int mode,
                 const Brisk::TRect<int>& clip, void* pixels, int pitch, int width, int height, int format,
                 bool smooth) {
    // Keeps the vertices and the texture by value, so a record does not depend on the caller's
    // arrays after the call.
    gCalls.push_back({std::vector<StripVertex>(v, v + count), *texture, color, mode, clip, pixels, pitch, width,
                      height, format, smooth});
}

class RasterHandOff : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        // Keeps the rasterizer that was set, so TearDown can put it back for later tests.
        previous = MemoryImage::SetTriangleRasterizer(&RecordStrip);
    }
    void TearDown() override { MemoryImage::SetTriangleRasterizer(previous); }
    MemoryImage::TriangleStripRasterizer previous = nullptr;
};

TEST_F(RasterHandOff, MatrixCopyCentresTheSourceRectangle) {
    auto src = Make(8, 4, std::vector<uint32_t>(32, 0x80FFFFFF));
    auto dest = Filled(20, 10, 0xFF000000);
    Matrix3x3 identity;
    const int before = dest->ChangeCount();
    dest->BlitMatrix(src.get(), 10, 5, identity, Rect(1, 1, 18, 8), kWhite, 1, Rect(2, 0, 4, 2), true);
    ASSERT_EQ(gCalls.size(), 1u);
    const RasterCall& c = gCalls[0];
    ASSERT_EQ(c.vertices.size(), 4u);
    // The 4 x 2 rectangle centred at (10, 5) spans x 8..12 and y 4..6, less half a pixel, giving
    // 7.5..11.5 and 3.5..5.5. u runs 2 / 8 = 0.25 to 6 / 8 = 0.75 and v 0 to 2 / 4 = 0.5, and the
    // corners come in strip order: top left, top right, bottom left, bottom right.
    const float expected[4][4] = {{7.5f, 3.5f, 0.25f, 0.0f}, {11.5f, 3.5f, 0.75f, 0.0f}, {7.5f, 5.5f, 0.25f, 0.5f},
                                  {11.5f, 5.5f, 0.75f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c.vertices[size_t(i)].x, expected[i][0]);
        EXPECT_FLOAT_EQ(c.vertices[size_t(i)].y, expected[i][1]);
        EXPECT_FLOAT_EQ(c.vertices[size_t(i)].u, expected[i][2]);
        EXPECT_FLOAT_EQ(c.vertices[size_t(i)].v, expected[i][3]);
        EXPECT_EQ(c.vertices[size_t(i)].color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(c.texture.pixels, src->Bits());
    EXPECT_EQ(c.texture.width, 8);
    EXPECT_TRUE(c.texture.hasAlpha);
    EXPECT_FALSE(c.texture.hasTrans);
    EXPECT_EQ(c.pixels, dest->Bits());
    // 20 pixels * 4 bytes a row.
    EXPECT_EQ(c.pitch, 80);
    EXPECT_EQ(c.width, 20);
    EXPECT_EQ(c.height, 10);
    EXPECT_EQ(c.format, 0x8888);
    EXPECT_EQ(c.clip, Rect(1, 1, 18, 8));
    EXPECT_EQ(c.mode, 1);
    EXPECT_TRUE(c.smooth);
    // The hand-off counts as one change to the destination.
    EXPECT_EQ(dest->ChangeCount(), before + 1);

    // A quarter turn; a destination forced opaque is drawn as 0x888.
    dest->SetForcedAlpha(false, false);
    Matrix3x3 turn;
    turn.Rotate(float(M_PI / 2));
    dest->BlitMatrix(src.get(), 0, 0, turn, Rect(0, 0, 20, 10), kWhite, 0, Rect(0, 0, 4, 2), false);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[1].format, 0x888);
    EXPECT_NEAR(gCalls[1].vertices[0].x, -1.5f, 1e-5f);  // (-2, -1) turned to (-1, 2), less half a pixel
    EXPECT_NEAR(gCalls[1].vertices[0].y, 1.5f, 1e-5f);
}

TEST_F(RasterHandOff, TrianglesTakeTheCallColourAndOffset) {
    auto src = Filled(2, 2, 0xFFFFFFFF);
    auto dest = Filled(4, 4, 0xFF000000);
    const Brisk::TriVertex tris[6] = {{0, 0, 0, 0, 0}, {1, 0, 1, 0, 0x11223344}, {0, 1, 0, 1, 0},
                               {1, 1, 1, 1, 0}, {2, 1, 0, 0, 0}, {1, 2, 0, 0, 0}};
    // Two triangles of three vertices each; offsets 0.5 and 2.0 are added to x and y.
    dest->BlitTriangles(src.get(), tris, 2, Rect(0, 0, 4, 4), Color(10, 20, 30, 40), 0, 0.5f, 2.0f, false);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].vertices.size(), 3u);
    EXPECT_FLOAT_EQ(gCalls[0].vertices[1].x, 1.5f);  // no half-pixel shift
    EXPECT_FLOAT_EQ(gCalls[0].vertices[2].y, 3.0f);
    // A vertex colour of 0 takes the call colour packed as alpha 40, red 10, green 20, blue 30,
    // i.e. 0x280A141E; a non-zero vertex colour stays as given.
    EXPECT_EQ(gCalls[0].vertices[0].color, 0x280A141Eu);
    EXPECT_EQ(gCalls[0].vertices[1].color, 0x11223344u);
    EXPECT_FLOAT_EQ(gCalls[1].vertices[0].x, 1.5f);
    EXPECT_FALSE(gCalls[0].texture.hasTrans);
}

}  // namespace
