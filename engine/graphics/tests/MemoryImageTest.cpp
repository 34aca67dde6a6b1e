/*
 * Exercises MemoryImage's pixel storage and the data it derives from it: the live-image registry,
 * alpha flags, size checks, palette form, the native-alpha cache left by a purge, texture
 * read-back and run-length caches. A FakeImageRegistry's fields (format, is3D, readBackOk) choose
 * the display an image sees. Bits() is the raw 32-bit buffer and may be null. PixelData() is
 * relied on to give 32-bit pixels again, rebuilding them from whatever form the image holds.
 * Change counts and stale alpha flags are checked after calls that alter pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/tests/FakeImageRegistry.h"

using Brisk::MemoryImage;
using Brisk::PixelFormat;

namespace {

// Copies width x height words from PixelData(). The tests rely on it to give 32-bit pixels even
// when Bits() is null after Create, a purge or Palettize.
std::vector<uint32_t> MemoryPixels(MemoryImage& image) {
    const uint32_t* p = image.PixelData();
    return std::vector<uint32_t>(p, p + image.mWidth * image.mHeight);
}

// Reads the word just past the last pixel of Bits(). Bits() must be non-null, so the ASSERT ends
// the helper before that read otherwise.
void ExpectSentinel(MemoryImage& image) {
    ASSERT_NE(image.Bits(), nullptr);
    EXPECT_EQ(image.Bits()[image.mWidth * image.mHeight], MemoryImage::kSentinel);
}

// SetAppImageRegistry sets the registry that default-constructed images join. A copy joins it too,
// giving two live entries, and both leave it when the block ends.
TEST(MemoryImageTest, RegistersWithTheLiveSet) {
    FakeImageRegistry registry;
    Brisk::SetAppImageRegistry(&registry);
    {
        MemoryImage a;
        EXPECT_EQ(registry.live.count(&a), 1u);
        MemoryImage b(a);
        EXPECT_EQ(registry.live.size(), 2u);
        // DeleteAllCaches reports only the image it was called on to the registry's dropped list.
        b.DeleteAllCaches();
        EXPECT_EQ(registry.dropped, std::vector<MemoryImage*>{&b});
    }
    EXPECT_TRUE(registry.live.empty());
    EXPECT_EQ(registry.unregistered.size(), 2u);
    // Clears the global registry, which would otherwise still point at this test's local object
    // after it is destroyed. Images made afterwards register nowhere.
    Brisk::SetAppImageRegistry(nullptr);
    MemoryImage loose;  // no registry: nothing registered, nothing breaks
    EXPECT_EQ(loose.GetRegistry(), nullptr);
}

struct AlphaCase {
    const char* name;
    std::vector<uint32_t> pixels;
    bool hasTrans;
    bool hasAlpha;
};

// Traced from the rows: HasTrans turns on when some pixel has alpha 0, and HasAlpha when some
// alpha lies strictly between 0 and 255. All alphas at 255 give neither.
TEST(MemoryImageTest, CheckAlphaFlags) {
    const AlphaCase cases[] = {
        {"alphas 0 and 255", {0x00FFFFFF, 0xFF000000}, true, false},
        {"one alpha of 128", {0xFF000000, 0x80123456}, false, true},
        {"all opaque", {0xFF000000, 0xFFFFFFFF}, false, false},
        {"transparent and partial", {0x00000000, 0x01000000}, true, true},
    };
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.name);
        // MemoryImage(nullptr) has no registry, so nothing is registered.
        MemoryImage image(nullptr);
        ASSERT_TRUE(image.SetBits(c.pixels.data(), int(c.pixels.size()), 1));
        EXPECT_EQ(image.HasTrans(), c.hasTrans);
        EXPECT_EQ(image.HasAlpha(), c.hasAlpha);
        // SetBits leaves the alpha flags computed, not stale.
        EXPECT_FALSE(image.AlphaStale());
    }

    // An image of zero pixels reports HasTrans true and HasAlpha false after CheckAlpha.
    MemoryImage empty(nullptr);
    ASSERT_TRUE(empty.Create(0, 0));
    empty.CheckAlpha();
    EXPECT_TRUE(empty.HasTrans());
    EXPECT_FALSE(empty.HasAlpha());

    MemoryImage forced(nullptr);
    // Forced flags override the pixels: a half-transparent and a transparent pixel still give no
    // trans and no alpha. The format code drops to 888, while an unforced image reports 8888.
    forced.SetForcedAlpha(false, false);
    const uint32_t translucent[2] = {0x80FFFFFF, 0x00000000};
    forced.SetBits(translucent, 2, 1);
    EXPECT_FALSE(forced.HasTrans());
    EXPECT_FALSE(forced.HasAlpha());
    EXPECT_EQ(forced.GetPixelFormatCode(), PixelFormatCode888);
    EXPECT_EQ(MemoryImage(nullptr).GetPixelFormatCode(), PixelFormatCode8888);
}

TEST(MemoryImageTest, PaletteUnusedTransparentEntryCountsAsTrans) {
    // Two opaque colours: the table's unused entries are 0 (alpha 0).
    const uint32_t px[3] = {0xFF112233, 0xFF445566, 0xFF112233};
    MemoryImage image(nullptr);
    image.SetBits(px, 3, 1);
    EXPECT_FALSE(image.HasTrans());
    ASSERT_TRUE(image.Palettize());
    // The flags change only after BitsChanged marks them stale and CheckAlpha recomputes them, now
    // counting the table's zero entries.
    image.BitsChanged();
    image.CheckAlpha();
    EXPECT_TRUE(image.HasTrans());
    EXPECT_FALSE(image.HasAlpha());
}

TEST(MemoryImageTest, SizesAreCheckedBeforeAllocating) {
    const uint32_t px[1] = {0xFFFFFFFF};
    MemoryImage image(nullptr);
    ASSERT_TRUE(image.SetBits(px, 1, 1));
    const struct {
        int w, h;
    } bad[] = {{0, 5}, {-1, 4}, {4, -1}, {0x10000, 0x10000}, {40000, 1}, {20000, 20000}, {0x7FFFFFFF, 2}};
    for (auto s : bad) {
        // A refused SetBits keeps the old 1 x 1 picture and its pixel, and sets an error text
        // about the size.
        EXPECT_FALSE(image.SetBits(px, s.w, s.h)) << s.w << " x " << s.h;
        EXPECT_NE(image.ErrorText().find("Invalid image size"), std::string::npos);
        EXPECT_EQ(image.mWidth, 1);  // unchanged
        EXPECT_EQ(image.PixelData()[0], 0xFFFFFFFFu);
    }
    EXPECT_FALSE(image.Create(-3, 3));
    EXPECT_FALSE(image.Create(100000, 100000));
    EXPECT_FALSE(image.SetBits(nullptr, 2, 2));
    // Create accepts 0 x 0, which SetBits refuses for a zero side, and also accepts 4096 x 4096.
    EXPECT_TRUE(image.Create(0, 0));
    EXPECT_TRUE(image.Create(4096, 4096));
}

TEST(MemoryImageTest, CreateGivesTransparentBlackWithSentinel) {
    MemoryImage image(nullptr);
    // Create leaves Bits() null, yet PixelData() gives six zero words, transparent black. After
    // that call the sentinel follows them.
    image.Create(3, 2);
    EXPECT_EQ(image.Bits(), nullptr);
    EXPECT_TRUE(image.HasTrans());
    EXPECT_EQ(MemoryPixels(image), std::vector<uint32_t>(6, 0u));
    ExpectSentinel(image);
    const int before = image.ChangeCount();
    // Clear bumps ChangeCount by exactly one and leaves the alpha flags stale.
    image.Clear();
    EXPECT_EQ(image.ChangeCount(), before + 1);
    EXPECT_TRUE(image.AlphaStale());
}

TEST(MemoryImageTest, PalettizeLimitsAndOrder) {
    std::vector<uint32_t> px;
    // 256 opaque greys in descending order, so sorting by value would reverse their first
    // appearance. The 257th pixel repeats the fourth colour.
    for (uint32_t i = 0; i < 256; ++i) px.push_back(0xFF000000u | (255 - i) * 0x010101u);
    px.push_back(px[3]);
    MemoryImage image(nullptr);
    image.SetBits(px.data(), int(px.size()), 1);
    ASSERT_TRUE(image.Palettize());
    EXPECT_TRUE(image.WantsPalette());
    EXPECT_EQ(image.Bits(), nullptr);
    // First appearance gives the index; the sorted lookup must not reorder.
    EXPECT_EQ(image.ColorIndices()[0], 0);
    EXPECT_EQ(image.ColorIndices()[255], 255);
    // The repeated colour reuses index 3, and the table holds each colour at its first-seen index.
    EXPECT_EQ(image.ColorIndices()[256], 3);
    EXPECT_EQ(image.ColorTable()[1], px[1]);
    EXPECT_TRUE(image.Palettize());  // already in palette form
    EXPECT_EQ(MemoryPixels(image), px);    // back to 32 bits, exactly
    // Reading 32-bit pixels turns the image back out of palette form.
    EXPECT_FALSE(image.IsPalettized());
    ExpectSentinel(image);

    // One more distinct colour makes 257, more than the 256 entries a table holds. Palettize then
    // fails and leaves the 32-bit pixels as they were.
    px.push_back(0x12345678);  // 257 colours
    MemoryImage many(nullptr);
    many.SetBits(px.data(), int(px.size()), 1);
    EXPECT_FALSE(many.Palettize());
    EXPECT_FALSE(many.WantsPalette());
    EXPECT_FALSE(many.IsPalettized());
    ASSERT_NE(many.Bits(), nullptr);
    EXPECT_EQ(MemoryPixels(many), px);
}

// On an R5G6B5 software display, PurgeBits drops Bits(). It keeps each pixel as alpha in the top
// byte over the premultiplied 16-bit colour in the low bits.
TEST(MemoryImageTest, SoftwarePurgeKeepsPictureInNativeAlpha) {
    FakeImageRegistry registry;
    registry.format = PixelFormat::R5G6B5();
    const uint32_t px[3] = {0xFFFFFFFF, 0x80FF8040, 0x00FFFFFF};
    MemoryImage image(&registry);
    image.SetBits(px, 3, 1);
    image.PurgeBits();
    EXPECT_TRUE(image.WantsPurge());
    EXPECT_EQ(image.Bits(), nullptr);
    ASSERT_NE(image.NativeAlphaData(), nullptr);
    EXPECT_EQ(image.NativeAlphaData()[0], 0xFF00FFFFu);  // premultiplied R5G6B5 under the alpha byte
    // 0x80FF8040: r 255*129/256=128 -> 16, g 128*129/256=64 -> 16, b 64*129/256=32 -> 4
    EXPECT_EQ(image.NativeAlphaData()[1], 0x80000000u | (16u << 11) | (16u << 5) | 4u);

    // A copy gets its own 32-bit pixels; the image it was made from keeps only NativeAlpha.
    MemoryImage copy(image);
    EXPECT_NE(copy.Bits(), nullptr);
    EXPECT_EQ(image.Bits(), nullptr);
    // The copy keeps the same change count and the same wish to be purged.
    EXPECT_EQ(copy.ChangeCount(), image.ChangeCount());
    EXPECT_TRUE(copy.WantsPurge());

    const std::vector<uint32_t> back = MemoryPixels(image);
    EXPECT_EQ(back[0], 0xFFF8FCF8u);  // low bits lost: 248, 252, 248
    // Alpha 0 premultiplies every channel to 0, so the transparent pixel reads back as all zero.
    EXPECT_EQ(back[2], 0x00000000u);
    // The copy's own pixels equal the lossy read-back, not the original colours.
    EXPECT_EQ(MemoryPixels(copy), back);
    ExpectSentinel(image);
}

// The cache remembers its layout: a display change between purge and read-back
// must not corrupt the colours, and asking for another layout rebuilds it.
TEST(MemoryImageTest, NativeAlphaFollowsItsOwnFormat) {
    FakeImageRegistry registry;
    registry.format = PixelFormat::R5G6B5();
    const uint32_t px[2] = {0xFFFFFFFF, 0xFF0000FF};
    MemoryImage image(&registry);
    image.SetBits(px, 2, 1);
    image.PurgeBits();
    // Changing the display format after the purge must not change the decoding. The result still
    // matches the R5G6B5 read-back.
    registry.format = PixelFormat::X1R5G5B5();
    EXPECT_EQ(MemoryPixels(image), (std::vector<uint32_t>{0xFFF8FCF8u, 0xFF0000F8u}));

    MemoryImage other(&registry);
    other.SetBits(px, 2, 1);
    // GetNativeAlphaData rebuilds the cache for the layout asked for: white is 0xFFFF in R5G6B5
    // and 0x7FFF in X1R5G5B5. The cache records the last layout built.
    const uint32_t* n565 = other.GetNativeAlphaData(PixelFormat::R5G6B5());
    EXPECT_EQ(n565[0] & 0xFFFF, 0xFFFFu);
    const uint32_t* n555 = other.GetNativeAlphaData(PixelFormat::X1R5G5B5());
    EXPECT_EQ(n555[0] & 0xFFFF, 0x7FFFu);
    EXPECT_EQ(other.NativeAlphaFormat(), PixelFormat::X1R5G5B5());
    // Asking for additive run-length data in R5G6B5 rebuilds the cache in that layout. Both pixels
    // are visible, so the run from the first is 2.
    const uint8_t* add = other.GetRLAdditiveData(PixelFormat::R5G6B5());
    EXPECT_EQ(other.NativeAlphaFormat(), PixelFormat::R5G6B5());
    EXPECT_EQ(add[0], 2);
}

// With is3D set, PurgeBits does nothing until the image has texture data. After that it drops
// Bits(), and PixelData() reads back through the registry, here 0xFF123456 per pixel. With
// readBackOk false the read-back gives zeros.
TEST(MemoryImageTest, PixelDataFallsBackToTextureOrBlack) {
    FakeImageRegistry registry;
    registry.is3D = true;
    MemoryImage image(&registry);
    const uint32_t px[2] = {1, 2};
    image.SetBits(px, 2, 1);
    int texture = 0;
    image.PurgeBits();  // 3D without texture data: nothing happens
    EXPECT_NE(image.Bits(), nullptr);
    image.SetTextureData(&texture);
    image.PurgeBits();
    EXPECT_EQ(image.Bits(), nullptr);
    EXPECT_EQ(MemoryPixels(image), (std::vector<uint32_t>{0xFF123456u, 0xFF123456u}));
    image.PurgeBits();
    registry.readBackOk = false;
    EXPECT_EQ(MemoryPixels(image), (std::vector<uint32_t>{0u, 0u}));
    MemoryImage copy(image);
    EXPECT_EQ(copy.GetTextureData(), nullptr);  // never copied
}

// On a software display a palettized image stays palettized when purged. Its cache starts with the
// colour table, whose first entry is the first colour seen.
TEST(MemoryImageTest, PalettizedPurgeAndDeferredChanges) {
    FakeImageRegistry registry;
    const uint32_t px[4] = {0xFF0000FF, 0x80FFFFFF, 0xFF0000FF, 0x00000000};
    MemoryImage image(&registry);
    image.SetBits(px, 4, 1);
    ASSERT_TRUE(image.Palettize());
    image.PurgeBits();
    EXPECT_TRUE(image.IsPalettized());  // palette form kept on a software display
    ASSERT_NE(image.NativeAlphaData(), nullptr);
    EXPECT_EQ(image.NativeAlphaData()[0], 0xFF0000FFu);  // a 256-word table

    // A copy keeps the palette form and rebuilds the exact original pixels.
    MemoryImage copy(image);
    EXPECT_TRUE(copy.IsPalettized());
    EXPECT_EQ(MemoryPixels(copy), std::vector<uint32_t>(px, px + 4));

    // A display rebuild repeats palettizing and purging.
    MemoryPixels(image);
    EXPECT_FALSE(image.IsPalettized());
    image.ApplyDeferredChanges();
    EXPECT_TRUE(image.IsPalettized());
    EXPECT_EQ(image.Bits(), nullptr);
    // DeleteSoftwareCaches drops the native-alpha cache.
    image.DeleteSoftwareCaches();
    EXPECT_EQ(image.NativeAlphaData(), nullptr);
}

// Each entry is the length of the run starting at that pixel, capped at 255. In a 300-pixel opaque
// row, entries 0 to 45 are 255 (300 - 45 = 255), and entry i from 46 on is 300 - i.
TEST(MemoryImageTest, RunLengthCaches) {
    std::vector<uint32_t> row(300, 0xFF00FF00);
    MemoryImage image(nullptr);
    image.SetBits(row.data(), 300, 1);
    const uint8_t* rl = image.GetRLAlphaData();
    for (int i = 0; i < 46; ++i) ASSERT_EQ(rl[i], 255) << i;
    for (int i = 46; i < 300; ++i) ASSERT_EQ(rl[i], 300 - i) << i;

    // Classes: transparent, opaque, partial; runs never cross rows.
    const uint32_t mixed[8] = {0x00000000, 0x00FFFFFF, 0xFF000000, 0xFF000001, 0x80000000,
                               0xFF000000, 0x10FFFFFF, 0x10FFFFFF};
    MemoryImage m(nullptr);
    m.SetBits(mixed, 4, 2);
    const uint8_t* a = m.GetRLAlphaData();
    // Row one is transparent, transparent, opaque, opaque, giving 2, 1, 2, 1. Row two is partial,
    // opaque, partial, partial, giving 1, 1, 2, 1.
    EXPECT_EQ(std::vector<int>(a, a + 8), (std::vector<int>{2, 1, 2, 1, 1, 1, 2, 1}));
    // Additive visibility: black (whatever its alpha) and alpha 0 add nothing.
    const uint8_t* add = m.GetRLAdditiveData(PixelFormat::X8R8G8B8());
    // In row one only 0xFF000001 is visible, after three invisible pixels: 3, 2, 1, 1. Row two has
    // two black pixels, then two visible ones: 2, 1, 2, 1.
    EXPECT_EQ(std::vector<int>(add, add + 8), (std::vector<int>{3, 2, 1, 1, 2, 1, 2, 1}));

    const uint32_t column[3] = {0xFF000000, 0xFF000000, 0x00000000};
    MemoryImage narrow(nullptr);
    // In a 1 x 3 column each row is one pixel wide, so every run is 1.
    narrow.SetBits(column, 1, 3);
    const uint8_t* ra = narrow.GetRLAlphaData();
    const uint8_t* rd = narrow.GetRLAdditiveData(PixelFormat::X8R8G8B8());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ra[i], 1);
        EXPECT_EQ(rd[i], 1);
    }
    // BitsChanged discards both run-length caches.
    narrow.BitsChanged();
    EXPECT_EQ(narrow.RLAlphaData(), nullptr);
    EXPECT_EQ(narrow.RLAdditiveData(), nullptr);
}

}  // namespace
