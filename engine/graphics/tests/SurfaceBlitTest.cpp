/*
 * Checks that DDImage copies drawn straight into a display surface match what MemoryImage draws,
 * run once per surface depth (the bool parameter picks a 16-bit or a 32-bit display in
 * DisplayRig). Most tests share GradientSource as the picture being copied. The first test builds
 * a fresh pair of destinations for each route and style with MakeDestinations, draws the same copy
 * into both and compares them pixel by pixel within a tolerance. The other tests pin exact surface
 * pixels for rotated, stretched and keyed copies. The last two check which path the smooth and
 * fast stretches take, using a FakeImageRegistry hooked into the rig's host.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/graphics/tests/DisplayTestSupport.h"
#include "engine/graphics/tests/FakeImageRegistry.h"

using namespace Brisk;
using platform::Surface;

namespace {

// Opaque white stands for "no tint": the route loop compares each style's color with it to decide
// whether a copy counts as tinted.
const Color kSurfaceWhite(255, 255, 255, 255);

// An 8 x 6 gradient: opaque, with a translucent band and a transparent corner.
std::unique_ptr<MemoryImage> GradientSource() {
    std::vector<uint32_t> words;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // The top-left 2 x 2 is fully transparent, row 3 is half alpha and the rest is opaque.
            // For example, x=1, y=3 gives 128, because y is not below 2. The channels stay in
            // range: at x=7, y=5 red is 220, green 205 and blue 60.
            const uint32_t a = (x < 2 && y < 2) ? 0 : (y == 3 ? 128 : 255);
            words.push_back(a << 24 | uint32_t(30 * x + 10) << 16 | uint32_t(40 * y + 5) << 8 | uint32_t(200 - 20 * x));
        }
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->SetBits(words.data(), 8, 6);
    return image;
}

class SurfaceBlitTest : public ::testing::TestWithParam<bool> {
protected:
    // The rig is built from the test parameter before SetUp runs, so SetUp only has to stop the
    // test when the display failed to initialise.
    SurfaceBlitTest() : rig(GetParam()) {}
    void SetUp() override { ASSERT_EQ(rig.result, RESULT_OK) << rig.display.GetLastError(); }
    const platform::SurfaceFormat& Format() { return rig.DrawSurface().Format(); }

    // An opaque surface image of 24 x 16 with a background pattern, and a
    // memory image holding the same (already display-quantized) pixels.
    void MakeDestinations(std::unique_ptr<DDImage>& surfaceImage, std::unique_ptr<MemoryImage>& memory) {
        std::vector<uint32_t> words;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) words.push_back(0xFF000000u | uint32_t(x * 10) << 16 | uint32_t(y * 15) << 8 | 0x40);
        surfaceImage = MakeImage(&rig.display, 24, 16, words);
        ASSERT_TRUE(surfaceImage->EnsureSurface());
        surfaceImage->ReleaseSurface();  // keep memory pixels as the surface would give them back
        ASSERT_TRUE(surfaceImage->EnsureSurface());
        // Both destinations start from these surface-quantized words, so the comparison does not
        // count the background's own quantization.
        const uint32_t* quantized = surfaceImage->PixelData();
        memory = std::make_unique<MemoryImage>(nullptr);
        memory->SetBits(quantized, 24, 16);
    }
    DisplayRig rig;
};

// true names the 32-bit case and false the 16-bit one, matching the Format().bits checks in the
// tests.
INSTANTIATE_TEST_SUITE_P(Depths, SurfaceBlitTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "X8R8G8B8" : "R5G6B5"; });

// Every transformed copy drawn straight into the surface looks like the same
// copy drawn by the memory image, up to the surface's precision.
TEST_P(SurfaceBlitTest, EachRouteMatchesTheMemoryResult) {
    using Op = std::function<void(Image&, MemoryImage*, const Color&, int)>;
    // The clip covers x 2..21 and y 1..14 of the 24 x 16 destination. Only the routes that take a
    // clip are bounded by it.
    const Rect clip(2, 1, 20, 14);
    struct Route {
        const char* name;
        Op op;
        bool additiveToo;  // the memory image draws this copy additively as well
        bool tintToo;      // and tinted
    };
    const Route routes[] = {
        {"Blit", [](Image& d, MemoryImage* s, const Color& c, int m) { d.Blit(s, 3, 2, Rect(0, 0, 8, 6), c, m); }, true, true},
        {"BlitAtFloat", [&](Image& d, MemoryImage* s, const Color& c, int m) { d.BlitAtFloat(s, 3.5f, 2.25f, Rect(0, 0, 8, 6), clip, c, m); }, true, true},
        {"BlitRotated", [&](Image& d, MemoryImage* s, const Color& c, int m) { d.BlitRotated(s, 6, 4, Rect(0, 0, 8, 6), clip, c, m, 0.4, 4, 3); }, true, true},
        {"BlitStretched fast", [&](Image& d, MemoryImage* s, const Color& c, int m) { d.BlitStretched(s, Rect(1, 1, 19, 13), Rect(0, 0, 8, 6), clip, c, m, true); }, false, true},
        {"BlitStretched smooth", [&](Image& d, MemoryImage* s, const Color& c, int m) { d.BlitStretched(s, Rect(1, 1, 19, 13), Rect(0, 0, 8, 6), clip, c, m, false); }, false, false},
        {"BlitMirrored", [](Image& d, MemoryImage* s, const Color& c, int m) { d.BlitMirrored(s, 5, 3, Rect(0, 0, 8, 6), c, m); }, true, true},
        {"BlitStretchedMirrored", [&](Image& d, MemoryImage* s, const Color& c, int m) { d.BlitStretchedMirrored(s, Rect(0, 2, 16, 12), Rect(0, 0, 8, 6), clip, c, m, false); }, false, true},
    };
    const struct {
        const char* name;
        Color color;
        int mode;
    } styles[] = {
        {"normal", kSurfaceWhite, DRAWMODE_NORMAL},
        {"tinted", Color(255, 128, 60, 200), DRAWMODE_NORMAL},
        {"additive", kSurfaceWhite, DRAWMODE_ADDITIVE},
    };
    auto source = GradientSource();
    // A few levels of the surface: the surface formulas truncate where the
    // memory ones round (on 5-bit channels the additive red term alone can
    // lose two levels). A wrong route differs by far more on this gradient.
    const int tolR = Format().bits == 32 ? 4 : 24, tolG = Format().bits == 32 ? 4 : 12;
    for (const Route& route : routes)
        for (const auto& style : styles) {
            // With these two skips, 17 route and style pairs run; the smooth stretch is tested
            // only in the normal style.
            if (style.mode == DRAWMODE_ADDITIVE && !route.additiveToo) continue;
            if (!(style.color == kSurfaceWhite) && !route.tintToo) continue;
            SCOPED_TRACE(std::string(route.name) + " " + style.name);
            std::unique_ptr<DDImage> onSurface;
            std::unique_ptr<MemoryImage> inMemory;
            // Each pair gets new destinations, so earlier copies cannot leak into its result.
            MakeDestinations(onSurface, inMemory);
            route.op(*onSurface, source.get(), style.color, style.mode);
            route.op(*inMemory, source.get(), style.color, style.mode);
            ASSERT_TRUE(onSurface->HasSurface());
            EXPECT_EQ(onSurface->Bits(), nullptr);  // the surface holds the picture
            const uint32_t* got = onSurface->PixelData();
            const uint32_t* want = inMemory->Bits();
            int changed = 0;
            for (int i = 0; i < 24 * 16; ++i) {
                // Both arrays are read as 0x..RRGGBB words whatever the surface depth, so only the
                // channel values are compared.
                const Rgb g = Unpack(platform::SurfaceFormat::X8R8G8B8(), got[i] & 0xFFFFFF);
                const Rgb w = Unpack(platform::SurfaceFormat::X8R8G8B8(), want[i] & 0xFFFFFF);
                // This rebuilds the original background word from the index. For example, i=50
                // gives x=2 and y=2, so red 20, green 30 and blue 0x40.
                const Rgb before = Unpack(platform::SurfaceFormat::X8R8G8B8(),
                                          0xFFFFFF & (0xFF000000u | uint32_t((i % 24) * 10) << 16 | uint32_t((i / 24) * 15) << 8 | 0x40));
                // A pixel counts as changed when the memory result's channel differences from that
                // background add up to more than 30.
                changed += std::abs(w.r - before.r) + std::abs(w.g - before.g) + std::abs(w.b - before.b) > 30;
                ASSERT_NEAR(g.r, w.r, tolR) << "pixel " << i % 24 << "," << i / 24;
                ASSERT_NEAR(g.g, w.g, tolG) << "pixel " << i % 24 << "," << i / 24;
                ASSERT_NEAR(g.b, w.b, tolR) << "pixel " << i % 24 << "," << i / 24;
            }
            EXPECT_GT(changed, 10);  // the copy did draw
        }
}

TEST_P(SurfaceBlitTest, RotatedAnchorsAtAngleZero) {
    auto white = MakeFilled(nullptr, 4, 4, 0xFFFFFFFF);
    DDImage* screen = rig.Screen();
    const Rect all(0, 0, 64, 48);
    for (uint32_t background : {0u, 0xFFFFFFFFu}) {
        // The fill value is cut to the surface's pixel width: 24 bits of white, or 16 bits.
        Paint(rig.DrawSurface(), Format().bits == 32 ? (background & 0xFFFFFF) : (background & 0xFFFF));
        screen->BlitRotated(white.get(), 10, 10, Rect(0, 0, 4, 4), all, kSurfaceWhite, DRAWMODE_NORMAL, 0.0, 0, 0);
        // (11,11) lies inside the 4 x 4 copy at (10,10). The expected words fix the rotated path's
        // exact rounding. On 32 bits, opaque white lands one or two levels below 255, depending on
        // the background.
        const uint32_t v = rig.DrawSurface().PixelAt(11, 11);
        if (Format().bits == 32)
            EXPECT_EQ(v, background ? 0xFEFEFEu : 0xFDFDFDu);
        else
            EXPECT_EQ(v, 0xFFFFu);
    }
    // Additive near saturation: the red sum stops at the top without carrying.
    auto dim = MakeFilled(nullptr, 4, 4, 0xFF101010);
    // Red 0xF8 plus the source's 0x10 overflows a channel. The red check expects the top value for
    // the depth, and the green bounds (0x08 + 0x10 = 0x18 lies between them) show that nothing
    // carried into green.
    Paint(rig.DrawSurface(), Pack(Format(), 0xF8, 0x08, 0xF8));
    screen->BlitRotated(dim.get(), 10, 10, Rect(0, 0, 4, 4), all, kSurfaceWhite, DRAWMODE_ADDITIVE, 0.0, 0, 0);
    const Rgb got = Unpack(Format(), rig.DrawSurface().PixelAt(11, 11));
    EXPECT_EQ(got.r, Format().bits == 32 ? 255 : 248);
    EXPECT_LT(got.g, 0x30);
    EXPECT_GT(got.g, 0x08);
}

TEST_P(SurfaceBlitTest, FastStretchReadsEachColumnTwice) {
    auto source = std::make_unique<MemoryImage>(nullptr);
    const uint32_t words[] = {0xFFF00000, 0xFF00F000, 0xFF0000F0};
    source->SetBits(words, 3, 1);
    DDImage* screen = rig.Screen();
    const Rect all(0, 0, 64, 48);
    const struct {
        Color color;
        int mode;
    } styles[] = {{kSurfaceWhite, DRAWMODE_NORMAL}, {Color(200, 200, 200, 255), DRAWMODE_NORMAL}, {kSurfaceWhite, DRAWMODE_ADDITIVE}};
    for (const auto& style : styles) {
        Paint(rig.DrawSurface(), 0);
        // Three source pixels stretched to six columns from x=4 should fill (4,5) red, (6,7) green
        // and (8,9) blue. Column 10 must stay black, which shows the copy did not run past its
        // width.
        screen->BlitStretched(source.get(), Rect(4, 0, 6, 1), Rect(0, 0, 3, 1), all, style.color, style.mode, true);
        Surface& d = rig.DrawSurface();
        EXPECT_EQ(d.PixelAt(4, 0), d.PixelAt(5, 0));
        EXPECT_EQ(d.PixelAt(6, 0), d.PixelAt(7, 0));
        EXPECT_EQ(d.PixelAt(8, 0), d.PixelAt(9, 0));
        EXPECT_NE(d.PixelAt(5, 0), d.PixelAt(6, 0));
        EXPECT_GT(Unpack(Format(), d.PixelAt(4, 0)).r, 100);
        EXPECT_GT(Unpack(Format(), d.PixelAt(9, 0)).b, 100);
        EXPECT_EQ(d.PixelAt(10, 0), 0u);
    }
    // Mirrored, fast or not: the first column lands at the right edge.
    for (bool fast : {true, false}) {
        Paint(rig.DrawSurface(), 0);
        // The destination is x 4..9 on row 1, so the red first column must be at 9 and the blue
        // last column at 4.
        screen->BlitStretchedMirrored(source.get(), Rect(4, 1, 6, 1), Rect(0, 0, 3, 1), all, kSurfaceWhite, DRAWMODE_NORMAL,
                                      fast);
        EXPECT_EQ(rig.DrawSurface().PixelAt(9, 1), Pack(Format(), 0xF0, 0, 0));
        EXPECT_EQ(rig.DrawSurface().PixelAt(4, 1), Pack(Format(), 0, 0, 0xF0));
    }
}

TEST_P(SurfaceBlitTest, KeyedFastStretchGoesToTheDisplay) {
    // Column 0 is fully transparent and column 1 is opaque green. Stretched two times, they cover
    // x 0..1 and 2..3.
    auto keyed = MakeImage(&rig.display, 2, 1, {0x00000000, 0xFF00FF00});
    ASSERT_TRUE(keyed->EnsureSurface());
    DDImage* screen = rig.Screen();
    const Rect all(0, 0, 64, 48);
    Paint(rig.DrawSurface(), 7);
    screen->BlitStretched(keyed.get(), Rect(0, 0, 4, 2), Rect(0, 0, 2, 1), all, kSurfaceWhite, DRAWMODE_NORMAL, true);
    EXPECT_EQ(rig.DrawSurface().PixelAt(1, 1), 7u);  // the key kept the background
    EXPECT_EQ(rig.DrawSurface().PixelAt(2, 1), Pack(Format(), 0, 255, 0));
    EXPECT_EQ(keyed->NativeAlphaData(), nullptr);  // no software loop read it
    // With a tint the loops draw it.
    screen->BlitStretched(keyed.get(), Rect(0, 4, 4, 2), Rect(0, 0, 2, 1), all, Color(255, 255, 255, 128),
                          DRAWMODE_NORMAL, true);
    // The tinted copy went through the software loops, which read the native alpha data, so it now
    // exists.
    EXPECT_NE(keyed->NativeAlphaData(), nullptr);
    EXPECT_EQ(rig.DrawSurface().PixelAt(1, 5), 7u);
    EXPECT_NE(rig.DrawSurface().PixelAt(2, 5), 7u);
}

TEST_P(SurfaceBlitTest, SmoothStretchUsesATemporaryPictureOrTheMemoryCopy) {
    FakeImageRegistry registry;
    // The registry is a local and the host only points to it. The pointer is cleared at the end so
    // the rig never keeps a dangling one.
    rig.host.registry = &registry;
    auto source = GradientSource();
    std::unique_ptr<DDImage> opaque;
    std::unique_ptr<MemoryImage> unused;
    MakeDestinations(opaque, unused);
    // The count is taken after MakeDestinations, so only what the stretch itself registers is
    // measured.
    const size_t before = registry.unregistered.size();
    opaque->BlitStretched(source.get(), Rect(0, 0, 20, 12), Rect(0, 0, 8, 6), Rect(0, 0, 24, 16), kSurfaceWhite,
                          DRAWMODE_NORMAL, false);
    // One temporary picture joined the live set and left it again.
    ASSERT_EQ(registry.unregistered.size(), before + 1);
    EXPECT_EQ(registry.live.count(registry.unregistered.back()), 0u);
    EXPECT_TRUE(opaque->HasSurface());

    // Onto a picture with transparency: the memory image's own stretch.
    std::vector<uint32_t> words(24 * 16, 0xFF203040);
    // One transparent pixel is enough to send the smooth stretch to the memory image's own code
    // instead of a temporary picture.
    words[0] = 0;
    auto keyed = MakeImage(&rig.display, 24, 16, words);
    MemoryImage reference(nullptr);
    reference.SetBits(words.data(), 24, 16);
    keyed->BlitStretched(source.get(), Rect(2, 2, 20, 12), Rect(0, 0, 8, 6), Rect(0, 0, 24, 16), kSurfaceWhite,
                         DRAWMODE_NORMAL, false);
    reference.BlitStretched(source.get(), Rect(2, 2, 20, 12), Rect(0, 0, 8, 6), Rect(0, 0, 24, 16), kSurfaceWhite,
                            DRAWMODE_NORMAL, false);
    // No new temporary picture was registered, and the destination kept no surface.
    EXPECT_EQ(registry.unregistered.size(), before + 1);
    EXPECT_FALSE(keyed->HasSurface());
    for (int i = 0; i < 24 * 16; ++i) ASSERT_EQ(keyed->Bits()[i], reference.Bits()[i]) << i;
    EXPECT_EQ(keyed->Bits()[0], 0u);  // its transparent pixel stays transparent
    rig.host.registry = nullptr;
}

TEST_P(SurfaceBlitTest, FastStretchIntoAPictureWithAlphaDraws) {
    auto source = GradientSource();
    // The destination starts as black with alpha 0x40 everywhere.
    auto translucent = MakeFilled(&rig.display, 16, 12, 0x40000000);
    MemoryImage reference(nullptr);
    reference.SetBits(translucent->Bits(), 16, 12);
    translucent->BlitStretched(source.get(), Rect(0, 0, 16, 12), Rect(0, 0, 8, 6), Rect(0, 0, 16, 12), kSurfaceWhite,
                               DRAWMODE_NORMAL, true);
    reference.BlitStretched(source.get(), Rect(0, 0, 16, 12), Rect(0, 0, 8, 6), Rect(0, 0, 16, 12), kSurfaceWhite,
                            DRAWMODE_NORMAL, true);
    for (int i = 0; i < 16 * 12; ++i) ASSERT_EQ(translucent->Bits()[i], reference.Bits()[i]) << i;
    // Index 8*16+8 is (8,8). At the 2x scale it comes from source pixel (4,4), which is opaque, so
    // that pixel must have been redrawn.
    EXPECT_NE(translucent->Bits()[8 * 16 + 8], 0x40000000u);
}

}  // namespace
