/*
 * Checks the exact pixel words that DDImage drawing leaves on a test display, both at 16 bits
 * (R5G6B5) and at 32 bits (X8R8G8B8): fills, lines, plain, mirrored and matrix copies, lock
 * counting, colour keys, and when a picture lives on a surface rather than in memory. Each test
 * paints the draw surface first, so earlier drawing cannot affect it, and W picks the expected
 * word for the depth in use. A replaceable triangle rasterizer records what matrix copies hand on,
 * and the previous one is put back afterwards. The last tests run a 3D display on a recording
 * device, redraw its recorded quads in software with ReplayDeviceQuads, and compare the result
 * with the software display's surface.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageTextureSet.h"
#include "engine/graphics/Matrix3x3.h"
#include "engine/graphics/SysFont.h"
#include "engine/graphics/tests/DisplayTestSupport.h"
#include "engine/rasterizer/Rasterizer.h"
#include "platform/testing/FakeRenderDevice.h"

using namespace Brisk;
using platform::Surface;

namespace {

// A normal fill or line with it gives 0xFEFEFE on 32 bits, not 0xFFFFFF, while opaque copies of
// white give 0xFFFFFF.
const Color kDDWhite(255, 255, 255, 255);

// Runs on the windowed display (32-bit X8R8G8B8) and the full-screen one (16-bit R5G6B5).
class DDImageTest : public ::testing::TestWithParam<bool> {
protected:
    // GetParam() false gives the 16-bit full-screen rig and true the 32-bit windowed one. SetUp
    // stops a test at once if the display did not start.
    DDImageTest() : rig(GetParam()) {}
    void SetUp() override { ASSERT_EQ(rig.result, RESULT_OK) << rig.display.GetLastError(); }
    bool Wide() const { return rig.Wide(); }
    // Picks the expected word for the depth under test: v16 for R5G6B5, v32 for X8R8G8B8.
    uint32_t W(uint32_t v16, uint32_t v32) const { return Wide() ? v32 : v16; }
    const platform::SurfaceFormat& Format() { return rig.DrawSurface().Format(); }
    DisplayRig rig;
};

INSTANTIATE_TEST_SUITE_P(Depths, DDImageTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "X8R8G8B8" : "R5G6B5"; });

// Rect(2, 3, 4, 2) covers x 2..5 and y 3..4. Corners (2, 3) and (5, 4) must change, and (6, 4) and
// (2, 5), one step outside, must not. Worked 32-bit additive case: 0x80 + 200 = 328 stops at 0xFF,
// and 0xF0 + 10 = 0xFA, giving 0xFFFA10. In 16 bits, red 30 + 25 = 55 stops at 31, and green 10 +
// 2 = 12.
TEST_P(DDImageTest, FillsGiveTheExactWords) {
    struct Case {
        const char* what;
        int mode;
        Color color;
        uint32_t dest16, dest32;
        uint32_t want16, want32;
    };
    const Case cases[] = {
        {"white", DRAWMODE_NORMAL, kDDWhite, 0x1234, 0x123456, 0xFFFF, 0xFEFEFE},
        {"half red on black", DRAWMODE_NORMAL, Color(255, 0, 0, 128), 0, 0, 0x7800, 0x7F0000},
        {"half red on white", DRAWMODE_NORMAL, Color(255, 0, 0, 128), 0xFFFF, 0xFFFFFF, 0xF3EF, 0xFE7F7F},
        // Additive sums stop at the channel's maximum and never carry over.
        {"additive near full", DRAWMODE_ADDITIVE, Color(200, 10, 0, 255), 0xF143, 0x80F010, 0xF983, 0xFFFA10},
        {"additive half white", DRAWMODE_ADDITIVE, Color(255, 255, 255, 128), 0, 0, 0x8410, 0x808080},
    };
    DDImage* screen = rig.Screen();
    for (const Case& c : cases) {
        // Painted before every case, so each case starts on its own destination word.
        Paint(rig.DrawSurface(), W(c.dest16, c.dest32));
        screen->FillRect(Rect(2, 3, 4, 2), c.color, c.mode);
        EXPECT_EQ(rig.DrawSurface().PixelAt(2, 3), W(c.want16, c.want32)) << c.what;
        EXPECT_EQ(rig.DrawSurface().PixelAt(5, 4), W(c.want16, c.want32)) << c.what;
        EXPECT_EQ(rig.DrawSurface().PixelAt(6, 4), W(c.dest16, c.dest32)) << c.what;
        EXPECT_EQ(rig.DrawSurface().PixelAt(2, 5), W(c.dest16, c.dest32)) << c.what;
    }
}

// From (0, 0) to (4, 2), y grows by half a step per x and is truncated: x = 1 gives 0.5, so y = 0,
// and x = 3 gives 1.5, so y = 1. A diagonal white line gives 0xF7DE in 16 bits, while a horizontal
// one gives 0xFFFF.
TEST_P(DDImageTest, LinesWalkTheirPixelsWithTheLineFormulas) {
    DDImage* screen = rig.Screen();
    Paint(rig.DrawSurface(), 0);
    screen->DrawLine(0, 0, 4, 2, kDDWhite, DRAWMODE_NORMAL);
    const uint32_t white = W(0xF7DE, 0xFEFEFE);
    const int on[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    for (const auto& p : on) EXPECT_EQ(rig.DrawSurface().PixelAt(p[0], p[1]), white) << p[0] << "," << p[1];
    EXPECT_EQ(rig.DrawSurface().PixelAt(1, 1), 0u);
    EXPECT_EQ(rig.DrawSurface().PixelAt(5, 2), 0u);

    // Drawn from the other end and translucent: the same pixels.
    Paint(rig.DrawSurface(), 0);
    screen->DrawLine(4, 2, 0, 0, Color(255, 0, 0, 128), DRAWMODE_NORMAL);
    for (const auto& p : on) EXPECT_EQ(rig.DrawSurface().PixelAt(p[0], p[1]), W(0x7800, 0x7F0000));

    // A horizontal line is a one-pixel fill from the truncated ends.
    Paint(rig.DrawSurface(), 0);
    // 10.7 truncates to 10 and 3.2 to 3, so x 3..10 inclusive are set, whichever end comes first.
    screen->DrawLine(10.7, 5, 3.2, 5, kDDWhite, DRAWMODE_NORMAL);
    for (int x = 3; x <= 10; ++x) EXPECT_EQ(rig.DrawSurface().PixelAt(x, 5), W(0xFFFF, 0xFEFEFE)) << x;
    EXPECT_EQ(rig.DrawSurface().PixelAt(2, 5), 0u);
    EXPECT_EQ(rig.DrawSurface().PixelAt(11, 5), 0u);

    // Additive line: each pixel saturates.
    Paint(rig.DrawSurface(), W(0xFFFF, 0xFFFFFF));
    screen->DrawLine(0, 10, 3, 20, Color(255, 255, 255, 255), DRAWMODE_ADDITIVE);
    EXPECT_EQ(rig.DrawSurface().PixelAt(0, 10), W(0xFFFF, 0xFFFFFF));
}

// The fill lands on the surface, and the memory pixels and alpha data are dropped. Reading back in
// 16 bits expands white to 0xF8FCF8. Index 24 (6 x 4) is one past the last pixel, where the
// sentinel must be. Pixel 3 lies outside the 3-wide fill.
TEST_P(DDImageTest, SurfacePrimitivesLeaveTheSurfaceAsTheOnlyCopy) {
    auto image = MakeFilled(&rig.display, 6, 4, 0xFF102030);
    image->FillRect(Rect(0, 0, 3, 4), kDDWhite, DRAWMODE_NORMAL);
    ASSERT_TRUE(image->HasSurface());
    EXPECT_EQ(image->Bits(), nullptr);
    EXPECT_EQ(image->NativeAlphaData(), nullptr);
    // Reading back restores opaque pixels from the surface, with the sentinel.
    const uint32_t* bits = image->PixelData();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], Wide() ? 0xFFFEFEFEu : 0xFFF8FCF8u);
    EXPECT_EQ(bits[3], Wide() ? 0xFF102030u : 0xFF102030u);
    EXPECT_EQ(bits[6 * 4], MemoryImage::kSentinel);
    EXPECT_TRUE(image->HasSurface());
    // A change of the memory pixels makes them the picture again.
    image->BitsChanged();
    EXPECT_FALSE(image->HasSurface());
    EXPECT_EQ(image->Bits()[0], Wide() ? 0xFFFEFEFEu : 0xFFF8FCF8u);
}

// An unlock with nothing locked returns false and leaves the count at 0. The surface stays locked
// until the count falls back to 0, and a later lock works again.
TEST_P(DDImageTest, LocksAreCountedAndUnbalancedUnlocksIgnored) {
    auto image = MakeFilled(&rig.display, 4, 4, 0xFF000000);
    EXPECT_FALSE(image->UnlockSurface());
    ASSERT_TRUE(image->LockSurface());
    ASSERT_TRUE(image->LockSurface());
    EXPECT_EQ(image->LockCount(), 2);
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_TRUE(image->CurrentSurface()->IsLocked());
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_FALSE(image->CurrentSurface()->IsLocked());
    EXPECT_FALSE(image->UnlockSurface());
    EXPECT_EQ(image->LockCount(), 0);
    ASSERT_TRUE(image->LockSurface());
    EXPECT_TRUE(image->CurrentSurface()->IsLocked());
    image->UnlockSurface();
}

// A copy made while the screen is already locked must not unlock it or move its pixels. The red
// copy gives a full 0xFF0000, where a white fill gives 0xFE.
TEST_P(DDImageTest, DisplayCopyInsideAnOuterLockKeepsThePointer) {
    DDImage* screen = rig.Screen();
    Paint(rig.DrawSurface(), 0);
    auto source = MakeFilled(&rig.display, 4, 4, 0xFFFF0000);
    ASSERT_TRUE(source->EnsureSurface());
    ASSERT_TRUE(screen->LockSurface());
    uint8_t* pixels = screen->LockDescription().pixels;
    screen->Blit(source.get(), 1, 1, Rect(0, 0, 4, 4), kDDWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(screen->LockCount(), 1);
    EXPECT_TRUE(rig.DrawSurface().IsLocked());
    EXPECT_EQ(screen->LockDescription().pixels, pixels);
    // Writes after the nested copy land in the same pixels.
    screen->FillRect(Rect(2, 2, 1, 1), kDDWhite, DRAWMODE_NORMAL);
    screen->UnlockSurface();
    EXPECT_FALSE(rig.DrawSurface().IsLocked());
    EXPECT_EQ(rig.DrawSurface().PixelAt(1, 1), W(0xF800, 0xFF0000));
    EXPECT_EQ(rig.DrawSurface().PixelAt(2, 2), W(0xFFFF, 0xFEFEFE));
    EXPECT_EQ(rig.DrawSurface().PixelAt(0, 0), 0u);
}

// Pixel 0 has red's colour bits but alpha 0. The key must still differ from every opaque colour,
// so the pixel is stored as the key, not as red. The pattern 0x10 + x + 2y gives 0x10 at (0, 0)
// and 0x13 at (1, 1), the two pixels that must survive the copy.
TEST_P(DDImageTest, KeyIsAValueNoVisiblePixelUses) {
    // The transparent pixel's colour is also an opaque pixel's.
    const std::vector<uint32_t> words = {0x00FF0000, 0xFFFF0000, 0xFF00FF00, 0x00000000};
    auto image = MakeImage(&rig.display, 2, 2, words);
    ASSERT_TRUE(image->HasTrans());
    ASSERT_TRUE(image->EnsureSurface());
    Surface* s = image->CurrentSurface();
    ASSERT_TRUE(s->HasColorKey());
    EXPECT_NE(s->ColorKey(), Pack(s->Format(), 255, 0, 0));
    EXPECT_NE(s->ColorKey(), Pack(s->Format(), 0, 255, 0));
    EXPECT_EQ(s->PixelAt(0, 0), s->ColorKey());
    EXPECT_EQ(s->PixelAt(1, 1), s->ColorKey());
    // A keyed copy leaves exactly the transparent pixels of a pattern alone.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) rig.DrawSurface().SetPixelAt(x, y, uint32_t(0x10 + x + 2 * y));
    rig.Screen()->Blit(image.get(), 0, 0, Rect(0, 0, 2, 2), kDDWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(rig.DrawSurface().PixelAt(0, 0), 0x10u);
    EXPECT_EQ(rig.DrawSurface().PixelAt(1, 0), Pack(Format(), 255, 0, 0));
    EXPECT_EQ(rig.DrawSurface().PixelAt(0, 1), Pack(Format(), 0, 255, 0));
    EXPECT_EQ(rig.DrawSurface().PixelAt(1, 1), 0x13u);
}

// After PurgeBits and DeleteFormatCaches, the picture has neither memory pixels nor a surface.
// PixelData must still give alpha 0 at pixels 0 and 3. CheckAlpha recomputes the transparency
// flags, so the next surface is keyed again.
TEST_P(DDImageTest, KeyedPicturesStayTransparentWhenReadBack) {
    // As after a display rebuild: the surface is the only copy, then released.
    const std::vector<uint32_t> words = {0x00000000, 0xFF204080, 0xFF204080, 0x00123456};
    auto surfaced = MakeImage(&rig.display, 2, 2, words);
    ASSERT_TRUE(surfaced->EnsureSurface());
    surfaced->PurgeBits();
    EXPECT_EQ(surfaced->Bits(), nullptr);
    surfaced->DeleteFormatCaches();
    EXPECT_FALSE(surfaced->HasSurface());
    const uint32_t* back = surfaced->PixelData();
    EXPECT_EQ(back[0] >> 24, 0u);
    EXPECT_EQ(back[3] >> 24, 0u);
    EXPECT_EQ(back[1], Wide() ? 0xFF204080u : 0xFF204080u);
    // And the next surface is keyed again.
    surfaced->CheckAlpha();
    EXPECT_TRUE(surfaced->HasTrans());
    ASSERT_TRUE(surfaced->EnsureSurface());
    EXPECT_TRUE(surfaced->CurrentSurface()->HasColorKey());

    // Transparency asked for but no transparent pixel: no key.
    auto opaque = MakeFilled(&rig.display, 2, 2, 0xFF000000);
    opaque->SetForcedAlpha(true, false);
    ASSERT_TRUE(opaque->EnsureSurface());
    EXPECT_FALSE(opaque->CurrentSurface()->HasColorKey());
}

// On 16 bits a picture can use every value, leaving none for the key.
TEST(DDImage, NoFreeKeyValueKeepsThePictureInMemory) {
    DisplayRig rig(false);
    std::vector<uint32_t> words;
    for (uint32_t v = 0; v < 65536; ++v) {
        const uint32_t r = (v >> 11) << 3, g = ((v >> 5) & 0x3F) << 2, b = (v & 0x1F) << 3;
        words.push_back(0xFF000000u | r << 16 | g << 8 | b);
    }
    words.push_back(0);
    words.resize(256 * 257, 0xFF000000u);
    auto image = MakeImage(&rig.display, 256, 257, words);
    EXPECT_FALSE(image->EnsureSurface());
    image->FillRect(Rect(0, 0, 1, 1), kDDWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(image->Bits()[0], 0xFFFFFFFFu);  // drawn on the memory copy
}

// Any alpha between 0 and 255 keeps the picture in memory. The fill writes opaque black over word
// 0 and leaves word 1's alpha of 0x80 untouched.
TEST_P(DDImageTest, PartialAlphaNeverGetsASurface) {
    auto image = MakeFilled(&rig.display, 3, 3, 0x80FFFFFF);
    EXPECT_FALSE(image->EnsureSurface());
    image->FillRect(Rect(0, 0, 1, 1), Color(0, 0, 0, 255), DRAWMODE_NORMAL);
    EXPECT_FALSE(image->HasSurface());
    EXPECT_EQ(image->Bits()[0], 0xFF000000u);
    EXPECT_EQ(image->Bits()[1], 0x80FFFFFFu);
}

// The second argument false keeps this rig's display from being started, so no surface can be made
// and both fill columns change the memory pixels.
TEST_P(DDImageTest, WithoutADisplayDrawingGoesToMemory) {
    DisplayRig idle(GetParam(), false);  // never initialized
    auto image = MakeFilled(&idle.display, 3, 3, 0xFF112233);
    image->FillRect(Rect(0, 0, 2, 3), kDDWhite, DRAWMODE_NORMAL);
    EXPECT_FALSE(image->HasSurface());
    ASSERT_NE(image->Bits(), nullptr);
    EXPECT_EQ(image->Bits()[0], 0xFFFFFFFFu);
    EXPECT_EQ(image->Bits()[2], 0xFF112233u);
}

// None of the calls that drop caches or memory pixels may release the screen's adopted surface.
TEST_P(DDImageTest, AdoptedSurfacesStayWithTheDisplay) {
    DDImage* screen = rig.Screen();
    Surface* surface = screen->CurrentSurface();
    screen->BitsChanged();
    screen->DeleteAllCaches();
    screen->PurgeBits();
    screen->DeleteFormatCaches();
    EXPECT_EQ(screen->CurrentSurface(), surface);
    EXPECT_TRUE(screen->IsAdopted());
}

// Blends straight from a volatile source's pixels and builds no alpha data for it. A palette copy
// skips its transparent pixel and keeps 0x11 there. A run-length copy on black gives 0x808080 for
// 0x80 white. A red tint at 128 over white gives 0xFF7F7F. Additive copies add per channel: 0xF0 +
// 0x40 stops at 0xFF, 0x20 + 0x50 = 0x70, and 0x30 + 0x60 = 0x90, while the alpha-0 pixel leaves
// the destination. A plain Image draws nothing.
TEST_P(DDImageTest, PlainCopyWays) {
    DDImage* screen = rig.Screen();
    Surface& d = rig.DrawSurface();
    // 1. A volatile translucent source is blended straight from its pixels.
    auto volatileSource = std::make_unique<MemoryImage>(nullptr);
    const uint32_t half[] = {0x80FF0000, 0x00000000};
    volatileSource->SetBits(half, 2, 1);
    volatileSource->SetVolatile(true);
    Paint(d, 0);
    screen->Blit(volatileSource.get(), 0, 0, Rect(0, 0, 2, 1), kDDWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(d.PixelAt(0, 0), W(0x7800, 0x7F0000));
    EXPECT_EQ(volatileSource->NativeAlphaData(), nullptr);
    EXPECT_EQ(volatileSource->RLAlphaData(), nullptr);

    // 2. An opaque palette source through its native table; transparent pixels skipped.
    auto palette = std::make_unique<MemoryImage>(nullptr);
    const uint32_t pal[] = {0xFF0000FF, 0x00000000, 0xFF00FF00, 0xFF0000FF};
    palette->SetBits(pal, 4, 1);
    ASSERT_TRUE(palette->Palettize());
    Paint(d, 0x11);
    screen->Blit(palette.get(), 0, 0, Rect(0, 0, 4, 1), kDDWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(d.PixelAt(0, 0), Pack(Format(), 0, 0, 255));
    EXPECT_EQ(d.PixelAt(1, 0), 0x11u);
    EXPECT_EQ(d.PixelAt(2, 0), Pack(Format(), 0, 255, 0));
    EXPECT_EQ(d.PixelAt(3, 0), Pack(Format(), 0, 0, 255));

    // 3. Run-length blend: translucent runs add the premultiplied value,
    // tinted pixels mix by the tint's alpha, alpha-0 runs are skipped.
    auto mixed = std::make_unique<MemoryImage>(nullptr);
    const uint32_t runs[] = {0x80FFFFFF, 0x80FFFFFF, 0x00FFFFFF, 0xFFFFFFFF};
    mixed->SetBits(runs, 4, 1);
    Paint(d, 0);
    screen->Blit(mixed.get(), 0, 0, Rect(0, 0, 4, 1), kDDWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(d.PixelAt(0, 0), W(0x8410, 0x808080));
    EXPECT_EQ(d.PixelAt(2, 0), 0u);
    EXPECT_EQ(d.PixelAt(3, 0), W(0xFFFF, 0xFFFFFF));
    auto opaque = std::make_unique<MemoryImage>(nullptr);
    const uint32_t white[] = {0xFFFFFFFF};
    opaque->SetBits(white, 1, 1);
    Paint(d, W(0xFFFF, 0xFFFFFF));
    screen->Blit(opaque.get(), 0, 0, Rect(0, 0, 1, 1), Color(255, 0, 0, 128), DRAWMODE_NORMAL);
    EXPECT_EQ(d.PixelAt(0, 0), W(0xFBEF, 0xFF7F7F));

    // Additive copies saturate per channel.
    auto add = std::make_unique<MemoryImage>(nullptr);
    const uint32_t addWords[] = {0xFF405060, 0x00FFFFFF};
    add->SetBits(addWords, 2, 1);
    Paint(d, Pack(Format(), 0xF0, 0x20, 0x30));
    screen->Blit(add.get(), 0, 0, Rect(0, 0, 2, 1), kDDWhite, DRAWMODE_ADDITIVE);
    EXPECT_EQ(d.PixelAt(0, 0), Pack(Format(), 0xFF, 0x70, 0x90));
    EXPECT_EQ(d.PixelAt(1, 0), Pack(Format(), 0xF0, 0x20, 0x30));

    // A source that is not a memory image draws nothing.
    Image plain;
    plain.mWidth = plain.mHeight = 2;
    Paint(d, 5);
    screen->Blit(&plain, 0, 0, Rect(0, 0, 2, 2), kDDWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(d.PixelAt(0, 0), 5u);
}

// Opaque copies go a row at a time (16-bit ones from the picture's own
// 16-bit words), whole rows of a picture as wide as the screen as one block:
// every pixel of a part of a picture lands, in rows longer than a vector
// step, nothing beside or below it, and a picture changed since is copied
// as it is now.
TEST_P(DDImageTest, OpaqueCopiesTakeEveryPixelAndFollowChanges) {
    // Each picture is filled twice. The second fill is written through PixelData and announced
    // with BitsChanged, so a stale copy of the first fill would fail. Destination (x, y) takes
    // source (part.x + x - c.x, part.y + y - c.y): for the first case, (5, 4) takes (2, 1). The
    // check covers a one-pixel border, clamped to the screen's columns, which must stay 0.
    DDImage* screen = rig.Screen();
    Surface& d = rig.DrawSurface();
    const struct {
        int w, h;
        Rect part;
        int x, y;
    } copies[] = {
        {41, 3, Rect(2, 1, 37, 2), 5, 4},          // columns 2..38 of rows 1..2, at (5, 4)
        {d.Width(), 5, Rect(0, 1, d.Width(), 3), 0, 6},  // whole rows 1..3, at row 6
    };
    for (const auto& c : copies) {
        std::vector<uint32_t> words(size_t(c.w * c.h));
        auto fill = [&](uint32_t salt) {
            // Each index gives a different opaque colour. The shift keeps the top 24 bits of the
            // product below the alpha byte.
            for (size_t i = 0; i < words.size(); ++i) words[i] = 0xFF000000u | uint32_t(i * 2654435761u + salt) >> 8;
        };
        auto picture = std::make_unique<MemoryImage>(nullptr);
        for (uint32_t salt : {0u, 12345u}) {
            fill(salt);
            if (salt == 0) {
                picture->SetBits(words.data(), c.w, c.h);
            } else {
                std::copy(words.begin(), words.end(), picture->PixelData());
                picture->BitsChanged();
            }
            Paint(d, 0);
            screen->Blit(picture.get(), c.x, c.y, c.part, kDDWhite, DRAWMODE_NORMAL);
            for (int y = c.y - 1; y <= c.y + c.part.height; ++y)
                for (int x = std::max(c.x - 1, 0); x <= std::min(c.x + c.part.width, d.Width() - 1); ++x) {
                    const bool inside = y >= c.y && y < c.y + c.part.height && x >= c.x && x < c.x + c.part.width;
                    const uint32_t p = inside ? words[size_t((c.part.y + y - c.y) * c.w + c.part.x + x - c.x)] : 0;
                    const uint32_t want = inside ? Pack(Format(), (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) : 0;
                    ASSERT_EQ(d.PixelAt(x, y), want) << c.w << " wide: " << x << "," << y << " salt " << salt;
                }
        }
    }
}

// Source pixel 0 (red) lands at the copy's right edge, x = 4, and pixel 2 (blue) at x = 2, for
// normal and additive copies alike. A translucent destination must match a MemoryImage with no
// display, and it has no surface afterwards.
TEST_P(DDImageTest, MirroredCopiesStartAtTheRightEdge) {
    auto source = std::make_unique<MemoryImage>(nullptr);
    const uint32_t words[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    source->SetBits(words, 3, 1);
    Paint(rig.DrawSurface(), 0);
    rig.Screen()->BlitMirrored(source.get(), 2, 0, Rect(0, 0, 3, 1), kDDWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(rig.DrawSurface().PixelAt(4, 0), Pack(Format(), 255, 0, 0));
    EXPECT_EQ(rig.DrawSurface().PixelAt(3, 0), Pack(Format(), 0, 255, 0));
    EXPECT_EQ(rig.DrawSurface().PixelAt(2, 0), Pack(Format(), 0, 0, 255));
    rig.Screen()->BlitMirrored(source.get(), 2, 1, Rect(0, 0, 3, 1), kDDWhite, DRAWMODE_ADDITIVE);
    EXPECT_EQ(rig.DrawSurface().PixelAt(4, 1), Pack(Format(), 255, 0, 0));
    EXPECT_EQ(rig.DrawSurface().PixelAt(2, 1), Pack(Format(), 0, 0, 255));

    // Into a picture with alpha the mirrored copy is drawn on the memory copy.
    auto translucent = MakeFilled(&rig.display, 3, 1, 0x80000000);
    MemoryImage reference(nullptr);
    reference.SetBits(translucent->Bits(), 3, 1);
    translucent->BlitMirrored(source.get(), 0, 0, Rect(0, 0, 3, 1), kDDWhite, DRAWMODE_NORMAL);
    reference.BlitMirrored(source.get(), 0, 0, Rect(0, 0, 3, 1), kDDWhite, DRAWMODE_NORMAL);
    EXPECT_FALSE(translucent->HasSurface());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(translucent->Bits()[i], reference.Bits()[i]) << i;
    EXPECT_NE(translucent->Bits()[0], 0x80000000u);
}

// Records what the matrix and triangle copies hand to the rasterizer.
struct Handed {
    int format = -1;
    int pitch = -1;
};
Handed gHanded;
void RecordDDStrip(const StripVertex*, int, const RasterTexture*, const Color&, int, const TRect<int>&, void*,
                 int pitch, int, int, int format, bool) {
    gHanded.format = format;
    gHanded.pitch = pitch;
}

// SetTriangleRasterizer returns the rasterizer it replaces. The test uses only EXPECTs, so the
// restore at its end is always reached. The pitch is bytes per row on the 64-wide screen: 64 x 4 =
// 256 at 32 bits and 64 x 2 = 128 at 16 bits. The 4-wide translucent picture gets 4 x 4 = 16.
TEST_P(DDImageTest, MatrixCopiesDrawIntoTheSurfaceInItsFormat) {
    auto previous = MemoryImage::SetTriangleRasterizer(&RecordDDStrip);
    auto source = MakeFilled(&rig.display, 2, 2, 0xFFFFFFFF);
    Matrix3x3 identity;
    gHanded = Handed();
    rig.Screen()->BlitMatrix(source.get(), 10, 10, identity, Rect(0, 0, 64, 48), kDDWhite, DRAWMODE_NORMAL,
                             Rect(0, 0, 2, 2), false);
    EXPECT_EQ(gHanded.format, Wide() ? 0x888 : 0x565);
    EXPECT_EQ(gHanded.pitch, Wide() ? 256 : 128);
    // A destination with alpha takes its memory copy.
    auto translucent = MakeFilled(&rig.display, 4, 4, 0x80000000);
    gHanded = Handed();
    translucent->BlitMatrix(source.get(), 1, 1, identity, Rect(0, 0, 4, 4), kDDWhite, DRAWMODE_NORMAL,
                            Rect(0, 0, 2, 2), false);
    EXPECT_EQ(gHanded.format, 0x8888);
    EXPECT_EQ(gHanded.pitch, 16);
    MemoryImage::SetTriangleRasterizer(previous);
}

// Switching to video memory drops the current surface, so the next EnsureSurface makes it in video
// memory. Palettize also drops it. Create resizes but keeps the transparency flags.
TEST_P(DDImageTest, VideoMemoryPaletteAndCreate) {
    auto image = MakeFilled(&rig.display, 4, 4, 0xFF336699);
    ASSERT_TRUE(image->EnsureSurface());
    image->SetVideoMemory(true);
    EXPECT_FALSE(image->HasSurface());
    ASSERT_TRUE(image->EnsureSurface());
    EXPECT_EQ(image->CurrentSurface()->Memory(), platform::SurfaceMemory::Video);
    EXPECT_TRUE(image->Palettize());
    EXPECT_FALSE(image->HasSurface());
    // Create keeps the transparency flags, unlike the memory image's.
    auto keyed = MakeImage(&rig.display, 2, 1, {0x00000000, 0xFFFFFFFF});
    ASSERT_TRUE(keyed->HasTrans());
    ASSERT_TRUE(keyed->Create(3, 3));
    EXPECT_TRUE(keyed->HasTrans());
    EXPECT_FALSE(keyed->HasAlpha());
    EXPECT_EQ(keyed->mWidth, 3);
}

}  // namespace

namespace {

// The lock taken first must still be held after the string is drawn, with a count of 1. After
// unlocking, the top byte is masked off on 32 bits. Yellow pixels must appear, and nothing right
// of x = 40 or below y = 24 may differ from the background.
TEST_P(DDImageTest, SystemTextIsWrittenIntoTheSurface) {
    SysFont font(nullptr, "DejaVu Sans", 14);
    Paint(rig.DrawSurface(), Pack(Format(), 0, 0, 0x80));
    DDImage* screen = rig.Screen();
    ASSERT_TRUE(screen->LockSurface());  // an outer lock is given back afterwards
    Graphics g(screen);
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 0, 255));
    g.DrawString("Hi", 4, 20);
    EXPECT_TRUE(rig.DrawSurface().IsLocked());
    EXPECT_EQ(screen->LockCount(), 1);
    screen->UnlockSurface();
    int yellow = 0, other = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t v = rig.DrawSurface().PixelAt(x, y) & (Format().bits == 32 ? 0xFFFFFF : 0xFFFF);
            if (v == Pack(Format(), 255, 255, 0)) ++yellow;
            if (v != Pack(Format(), 0, 0, 0x80) && (x > 40 || y > 24)) ++other;
        }
    EXPECT_GT(yellow, 10);
    EXPECT_EQ(other, 0);
}

}  // namespace

// ---------------------------------------------------------------- system text on the 3D screen

namespace {

using platform::FakeRenderDevice;

// The frame a recording device would show: its axis-aligned quads (fills and
// textured copies, blended by alpha) over `background`, as 0xRRGGBB words.
std::vector<uint32_t> ReplayDeviceQuads(const FakeRenderDevice& device, int w, int h, uint32_t background) {
    // Only four-vertex triangle strips are replayed. Vertex 0 is taken as the top-left corner and
    // vertex 3 as the bottom-right. A pixel is inside when px lies in [a.x + 0.5, b.x + 0.5): a
    // quad from -0.5 to 1.5 covers columns 0 and 1. Texture coordinates are interpolated linearly
    // across the quad, texel bytes are joined low byte first, and each channel mixes as (s·a +
    // d·(255 − a) + 127) / 255. Only 24 bits are written, so the frame's alpha stays 0.
    std::vector<uint32_t> frame(size_t(w) * size_t(h), background);
    for (const FakeRenderDevice::Call& draw : device.Draws()) {
        if (draw.primitive != platform::Primitive::TriangleStrip || draw.vertices.size() != 4) continue;
        const platform::RenderVertex &a = draw.vertices[0], &b = draw.vertices[3];
        const FakeRenderDevice::Texture* texture =
            draw.texture ? &device.textures.at(draw.texture) : nullptr;
        // Pixel centres at whole coordinates, the quad's edges half a pixel out.
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                if (px < a.x + 0.5f || px >= b.x + 0.5f || py < a.y + 0.5f || py >= b.y + 0.5f) continue;
                uint32_t src = a.color;
                if (texture) {
                    const float u = a.u + (float(px) - a.x) / (b.x - a.x) * (b.u - a.u);
                    const float v = a.v + (float(py) - a.y) / (b.y - a.y) * (b.v - a.v);
                    const int tx = int(u * float(texture->width)), ty = int(v * float(texture->height));
                    const int bytes = TextureTexels::BytesPerTexel(texture->format);
                    uint32_t texel = 0;
                    for (int i = 0; i < bytes; ++i)
                        texel |= uint32_t(texture->texels[size_t(ty * texture->width + tx) * size_t(bytes) + size_t(i)]) << (8 * i);
                    src = TextureTexels::FromTexel(texel, texture->format);  // the vertices are white here
                }
                uint32_t& dst = frame[size_t(py * w + px)];
                const uint32_t alpha = src >> 24;
                uint32_t out = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
                    out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
                }
                dst = out;
            }
    }
    return frame;
}

// A 64 x 48 display in 3D on a recording device.
struct DeviceTextRig {
    // Set3D comes before Init. The members are declared so that fake, host and device exist before
    // display is built with their addresses.
    DeviceTextRig() {
        device.available = true;
        display.Set3D(true);
        result = display.Init(true);
    }
    platform::FakeDisplay fake;
    TestHost host;
    FakeRenderDevice device;
    Brisk::DDInterface display{&fake, &host, &device};
    int result = -1;
};

const Color kTextBackground(0, 0, 0x80, 255);
const Color kTextYellow(255, 255, 0, 255);

// The background fill comes before NarrowClip, so it covers the whole 64 x 48 frame and only the
// text is clipped.
void DrawHiLine(DDImage* screen, Font* font, int clipWidth) {
    Graphics g(screen);
    g.SetColor(kTextBackground);
    g.FillRect(0, 0, 64, 48);
    g.SetFont(font);
    g.SetColor(kTextYellow);
    g.NarrowClip(0, 0, clipWidth, 48);
    g.DrawString("Hi W", 4, 20);
}

}  // namespace

// The 3D device draws the frame, not the surface: text written into the
// surface would never show. It reaches the device's frame, the same pixels
// as the software display draws, within its clip.
TEST(DDImageDeviceText, SystemTextReachesTheFrameThe3DDeviceDraws) {
    // Each clip width is drawn on both displays. The recorded calls are cleared first, so the
    // replay sees only this pass's draws. The replay's 0 background is covered by the first quad,
    // the full-frame fill. Beyond the clip the frame must stay 0x000080, and no channel may differ
    // from the software surface by more than 1.
    SysFont font(nullptr, "DejaVu Sans", 14);
    ASSERT_TRUE(font.IsValid());
    DisplayRig software(true);
    ASSERT_EQ(software.result, RESULT_OK);
    DeviceTextRig rig;
    ASSERT_EQ(rig.result, RESULT_OK) << rig.display.GetLastError();
    ASSERT_TRUE(rig.display.GetScreenImage()->Is3DScreen());

    for (int clipWidth : {64, 20}) {
        SCOPED_TRACE(clipWidth);
        rig.device.calls.clear();
        DrawHiLine(software.Screen(), &font, clipWidth);
        DrawHiLine(rig.display.GetScreenImage(), &font, clipWidth);
        const std::vector<uint32_t> frame = ReplayDeviceQuads(rig.device, 64, 48, 0);
        int yellow = 0, beyondClip = 0, worst = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t shown = frame[size_t(y * 64 + x)];
                const uint32_t drawn = software.DrawSurface().PixelAt(x, y) & 0xFFFFFF;
                yellow += shown == 0xFFFF00;
                beyondClip += x >= clipWidth && shown != 0x000080;
                for (int shift = 0; shift < 24; shift += 8)
                    worst = std::max(worst, std::abs(int((shown >> shift) & 0xFF) - int((drawn >> shift) & 0xFF)));
            }
        EXPECT_GT(yellow, 10) << "the text's colour where the text is";
        EXPECT_EQ(beyondClip, 0);
        EXPECT_LE(worst, 1) << "the software display's text, up to rounding";
    }
}

// Text written into a picture of its own while the display draws in 3D
// makes the picture's textures out of date: its next 3D copy uploads it.
TEST(DDImageDeviceText, TextIntoAPictureRenewsItsTextures) {
    // The first copy uploads the label. Text then goes into the label, and the second copy must
    // upload again. Yellow is counted as 0xF8FC00, full yellow as a 16-bit texture holds it.
    SysFont font(nullptr, "DejaVu Sans", 14);
    DeviceTextRig rig;
    ASSERT_EQ(rig.result, RESULT_OK) << rig.display.GetLastError();
    DDImage* screen = rig.display.GetScreenImage();
    auto label = MakeFilled(&rig.display, 40, 20, 0xFF000080);
    screen->Blit(label.get(), 0, 0, Rect(0, 0, 40, 20), kDDWhite, DRAWMODE_NORMAL);
    const int uploads = rig.device.Count("UploadTexture");
    Graphics g(label.get());
    g.SetFont(&font);
    g.SetColor(kTextYellow);
    g.DrawString("Hi", 2, 16);
    rig.device.calls.clear();
    screen->Blit(label.get(), 0, 0, Rect(0, 0, 40, 20), kDDWhite, DRAWMODE_NORMAL);
    EXPECT_GT(rig.device.Count("UploadTexture"), 0) << uploads << " uploads before";
    const std::vector<uint32_t> frame = ReplayDeviceQuads(rig.device, 40, 20, 0);
    EXPECT_GT(std::count(frame.begin(), frame.end(), 0xF8FC00u), 10) << "yellow, as a 16-bit texture holds it";
}
