// The baked fonts load through the engine's picture-and-metrics font and
// draw what was baked.
#include <gtest/gtest.h>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFont.h"
#include "engine/graphics/MemoryImage.h"
#include "platform/testing/TempFolder.h"
#include "tools/contentgen/FontAssets.h"
#include "tools/contentgen/tests/ContentTestSupport.h"

namespace contentgen {
namespace {

// The fixture takes the same path as the game: bake the font, write it through AssetSet, read the
// PNG back with the engine's reader and load it together with the metrics file.
class FontTest : public ::testing::Test {
protected:
    // Bakes the body font into the folder and loads it as the game does.
    void SetUp() override {
        baked = BakeFont(BodyFontStyle(CONTENTGEN_FONT_DIR), DefaultCharacters());
        AssetSet set(folder.Path().string());
        set.AddFont("body", baked);
        const Picture p = ReadPicture((folder.Path() / "fonts/body.png").string());
        picture = std::make_unique<Brisk::MemoryImage>(nullptr);
        ASSERT_TRUE(picture->SetBits(p.pixels.data(), p.width, p.height));
        font = std::make_unique<Brisk::ImageFont>(picture.get(), (folder.Path() / "fonts/body.txt").string());
    }

    // Members are destroyed in reverse order. font, which holds picture.get(), therefore goes
    // before picture.
    platform::TempFolder folder{"contentgen_font_"};
    BakedFont baked;
    std::unique_ptr<Brisk::MemoryImage> picture;
    std::unique_ptr<Brisk::ImageFont> font;
};

TEST_F(FontTest, LoadsWithTheBakedMetrics) {
    ASSERT_TRUE(font->IsLoaded());
    // The whole picture stands above the baseline.
    EXPECT_EQ(font->GetAscent(), baked.picture.Height());
    EXPECT_EQ(font->GetHeight(), baked.picture.Height());
    const Brisk::FontLayer* layer = font->GetFontData()->FindLayer("");
    ASSERT_NE(layer, nullptr);
    // Every glyph lands on its own cell, digits, signs and the code page's
    // letters above 127 included.
    for (const BakedFont::Glyph& g : baked.glyphs) {
        // mCharData is indexed by the character code itself.
        const Brisk::FontCharData& c = layer->mCharData[g.code];
        EXPECT_EQ(c.mWidth, g.width) << "character " << int(g.code);
        EXPECT_EQ(c.mImageRect.x, g.x) << "character " << int(g.code);
        EXPECT_EQ(c.mImageRect.width, g.width) << "character " << int(g.code);
    }
    // The bytes above 127 check that widths agree on the upper half of the code page too.
    for (const std::string text : {"Score: 1250", "Level 7 - 100%", "Caf\xE9 \x80 5"})
        EXPECT_EQ(font->StringWidth(text), TextWidth(baked, text)) << text;
}

TEST_F(FontTest, DrawsWhiteLettersWithADarkOutline) {
    // On mid grey, as on a busy background.
    Brisk::MemoryImage dest(nullptr);
    const std::vector<uint32_t> grey(120 * 40, 0xFF808080);
    ASSERT_TRUE(dest.SetBits(grey.data(), 120, 40));
    Brisk::Graphics g(&dest);
    g.SetFont(font.get());
    g.SetColor(Brisk::Color(255, 255, 255, 255));
    // The baseline is at y 30. Every changed pixel must lie in the box from 30 minus the picture
    // height up to 30, and from x 10 to 10 plus the baked width.
    g.DrawString("Play", 10, 30);
    int white = 0, dark = 0, outside = 0;
    const uint32_t* bits = dest.PixelData();
    const int width = TextWidth(baked, "Play");
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint32_t p = bits[y * 120 + x];
            const int r = int((p >> 16) & 0xFF), gr = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            if (r > 230 && gr > 230 && b > 230) ++white;
            if (r < 60 && gr < 60 && b < 60) ++dark;
            const bool inBox = x >= 10 && x < 10 + width && y >= 30 - baked.picture.Height() && y < 30;
            if (!inBox && p != 0xFF808080) ++outside;
        }
    // Both counts must exceed 40, which shows the letters have light strokes and a dark outline,
    // not just one of the two.
    EXPECT_GT(white, 40);
    EXPECT_GT(dark, 40);
    EXPECT_EQ(outside, 0);
}

TEST(FontBakerTest, MissingFaceIsReportedWithItsPath) {
    FontStyle style = BodyFontStyle("/nonexistent/fonts");
    try {
        BakeFont(style, {'A'});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message must name the full path of the face file it tried.
        EXPECT_NE(std::string(e.what()).find("/nonexistent/fonts/DejaVuSans.ttf"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace contentgen
