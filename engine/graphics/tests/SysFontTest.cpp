// System fonts: sizes from points, the code page, measuring and drawing with
// an installed face. Faces differ between machines, so measures and pixels are
// checked by their relations, not by exact values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SysFont.h"
#include "platform/SystemFontFace.h"

namespace Brisk {
namespace {

const uint32_t kBackground = 0xFF000000;

// A memory image that offers its pixels to system text, as the
// surface-backed image does with its surface.
class SurfaceStandIn : public MemoryImage, public TextSurface {
public:
    SurfaceStandIn(int w, int h) : MemoryImage(nullptr) {
        std::vector<uint32_t> pixels(size_t(w) * h, kBackground);
        SetBits(pixels.data(), w, h);
    }
    bool BeginSystemText(const Rect& area, uint32_t, SystemTextTarget& target) override {
        ++begins;
        areas.push_back(area);
        target.pixels = {PixelData(), mWidth * 4, mWidth, mHeight};
        return true;
    }
    void EndSystemText() override {
        ++ends;
        BitsChanged();
    }
    // The bounding box of every pixel that is no longer the background; false
    // when none changed.
    bool Changed(Rect& box) {
        const uint32_t* bits = PixelData();
        int left = mWidth, top = mHeight, right = -1, bottom = -1;
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                if (bits[y * mWidth + x] != kBackground) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0) return false;
        box = Rect(left, top, right - left + 1, bottom - top + 1);
        return true;
    }

    int begins = 0;
    int ends = 0;
    std::vector<Rect> areas;
};

TEST(SysFontSizes, PointsBecomeCharacterHeightsRounded) {
    const struct {
        int points, ppi, height;
    } cases[] = {{10, 96, -13}, {10, 120, -17}, {9, 96, -12}, {8, 96, -11}, {12, 96, -16}, {0, 96, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SysFont::LogicalHeight(c.points, c.ppi), c.height) << c.points << "/" << c.ppi;
}

TEST(SysFontCodePage, BytesMapToUnicode) {
    EXPECT_EQ(platform::Windows1252ToUnicode('A'), 0x41u);
    EXPECT_EQ(platform::Windows1252ToUnicode(0x80), 0x20ACu);  // euro sign
    EXPECT_EQ(platform::Windows1252ToUnicode(0x92), 0x2019u);  // right single quote
    EXPECT_EQ(platform::Windows1252ToUnicode(0x81), 0u);       // undefined
    EXPECT_EQ(platform::Windows1252ToUnicode(0xE9), 0xE9u);
}

class SysFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = std::make_unique<SysFont>(nullptr, "Tahoma", 8);
        ASSERT_TRUE(font->IsValid()) << "no installed font face";
    }
    std::unique_ptr<SysFont> font;
};

TEST_F(SysFontTest, MetricsComeFromTheFace) {
    EXPECT_EQ(font->GetLogicalHeight(), -11);
    EXPECT_GT(font->GetAscent(), 0);
    EXPECT_GT(font->GetHeight(), font->GetAscent());
    EXPECT_LE(font->GetHeight(), 20);
    EXPECT_EQ(font->GetAscentPadding(), 0);
    EXPECT_EQ(font->GetLineSpacing(), font->GetHeight());

    SysFont large(nullptr, "Arial", 24);
    EXPECT_GT(large.GetHeight(), font->GetHeight());
    EXPECT_GT(large.StringWidth("Hello"), font->StringWidth("Hello"));
}

TEST_F(SysFontTest, WidthGrowsWithLettersAndIgnoresThePreviousCharacter) {
    EXPECT_EQ(font->StringWidth(""), 0);
    EXPECT_GT(font->StringWidth("a"), 0);
    EXPECT_GT(font->StringWidth("aaaa"), font->StringWidth("aa"));
    EXPECT_GT(font->StringWidth("WWW"), font->StringWidth("iii"));
    EXPECT_EQ(font->CharWidthKern('a', 'W'), font->CharWidth('a'));
    // The widest line counts.
    EXPECT_EQ(font->StringWidth("ab\nabcdef\r\nab"), font->StringWidth("abcdef"));
    // A byte the code page leaves undefined has no glyph.
    EXPECT_EQ(font->CharWidth(char(0x81)), 0);
    EXPECT_GT(font->CharWidth(char(0xE9)), 0);  // e acute

    SysFont mono(nullptr, "Courier New", 10);
    ASSERT_TRUE(mono.IsValid());
    EXPECT_EQ(mono.StringWidth("iiii"), mono.StringWidth("WWWW"));
}

TEST_F(SysFontTest, DrawsWithinTheTextCellInTheColour) {
    SurfaceStandIn surface(120, 30);
    Graphics g(&surface);
    g.SetFont(font.get());
    g.SetColor(Color(255, 255, 255, 255));
    g.Translate(3, 2);
    const int baseline = 15;
    const std::string text = "Hello  world";
    g.DrawString(text, 2, baseline);
    EXPECT_EQ(surface.begins, 1);
    EXPECT_EQ(surface.ends, 1);

    Rect box;
    ASSERT_TRUE(surface.Changed(box));
    // The cell's top lies ascent - 1 above the baseline, both moved by the
    // translation; glyphs stay within the cell and the measured width (a
    // pixel of slack for anti-aliased edges).
    const int left = 2 + 3;
    const int top = baseline + 2 - font->GetAscent() + 1;
    // Blanks advance like the measure says: the text ends near its measured width.
    EXPECT_GE(box.x, left - 1);
    EXPECT_LE(box.x + box.width, left + font->StringWidth(text) + 1);
    EXPECT_GE(box.x + box.width, left + font->StringWidth(text) - 3);
    EXPECT_GE(box.y, top);
    EXPECT_LE(box.y + box.height, top + font->GetHeight());
    // The area asked of the surface holds every pixel the text touched.
    ASSERT_EQ(surface.areas.size(), 1u);
    EXPECT_EQ(surface.areas[0].Intersection(box), box);
    // The brightest pixel is the colour itself; the alpha stays opaque.
    const uint32_t* bits = surface.PixelData();
    uint32_t brightest = 0;
    for (int i = 0; i < 120 * 30; ++i) {
        EXPECT_EQ(bits[i] >> 24, 0xFFu);
        brightest = std::max(brightest, bits[i] & 0xFFFFFF);
    }
    EXPECT_EQ(brightest, 0xFFFFFFu);

    // In red, the other channels stay 0.
    SurfaceStandIn red(80, 30);
    Graphics gr(&red);
    gr.SetFont(font.get());
    gr.SetColor(Color(255, 0, 0, 255));
    gr.DrawString("Hello", 2, baseline);
    for (int i = 0; i < 80 * 30; ++i) EXPECT_EQ(red.PixelData()[i] & 0xFFFF, 0u);
}

TEST_F(SysFontTest, ClipAndBufferEdgesBoundTheText) {
    SurfaceStandIn surface(40, 20);
    Graphics g(&surface);
    g.SetFont(font.get());
    g.SetColor(Color(255, 255, 255, 255));
    g.NarrowClip(0, 0, 12, 20);
    // Starts left of the buffer and runs past the clip.
    g.DrawString("WWWWWWWW", -5, 12);
    Rect box;
    ASSERT_TRUE(surface.Changed(box));
    EXPECT_GE(box.x, 0);
    EXPECT_LE(box.x + box.width, 12);
    ASSERT_EQ(surface.areas.size(), 1u);
    EXPECT_EQ(surface.areas[0].Intersection(Rect(0, 0, 12, 20)), surface.areas[0]) << "within the clip";

    // Wholly outside: nothing changes, nothing is read outside the buffer.
    SurfaceStandIn outside(40, 20);
    Graphics go(&outside);
    go.SetFont(font.get());
    go.DrawString("WWWW", 100, 100);
    go.DrawString("WWWW", -100, -100);
    EXPECT_FALSE(outside.Changed(box));
    EXPECT_EQ(outside.begins, 0) << "nothing asked of the surface";
}

TEST_F(SysFontTest, OnlySurfaceImagesTakeSystemText) {
    MemoryImage memory(nullptr);
    std::vector<uint32_t> pixels(40 * 20, kBackground);
    ASSERT_TRUE(memory.SetBits(pixels.data(), 40, 20));
    Graphics g(&memory);
    g.SetFont(font.get());
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawString("Hello", 2, 12);
    for (int i = 0; i < 40 * 20; ++i) ASSERT_EQ(memory.PixelData()[i], kBackground);

    // Colour 0,0,0,0 asks for the font's own colours, which a system font has not.
    SurfaceStandIn surface(40, 20);
    Graphics gs(&surface);
    gs.SetFont(font.get());
    gs.SetColor(Color(0, 0, 0, 0));
    gs.DrawString("Hello", 2, 12);
    Rect box;
    EXPECT_FALSE(surface.Changed(box));
    EXPECT_EQ(surface.begins, 0);
}

TEST_F(SysFontTest, DuplicateOutlivesTheOriginal) {
    const int width = font->StringWidth("Hello");
    const int height = font->GetHeight();
    std::unique_ptr<Font> copy(font->Duplicate());
    font.reset();
    EXPECT_EQ(copy->StringWidth("Hello"), width);
    EXPECT_EQ(copy->GetHeight(), height);
    SurfaceStandIn surface(60, 20);
    Graphics g(&surface);
    g.SetFont(copy.get());
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawString("Hello", 1, 12);
    Rect box;
    EXPECT_TRUE(surface.Changed(box));
}

TEST_F(SysFontTest, BoldAndUnderlineStyles) {
    SysFont bold(nullptr, "Tahoma", 8, 0, true);
    ASSERT_TRUE(bold.IsValid());
    EXPECT_GE(bold.StringWidth("Hello world"), font->StringWidth("Hello world"));

    // An underline reaches below the baseline across the text.
    SysFont underlined(nullptr, "Tahoma", 8, 0, false, false, true);
    SurfaceStandIn surface(60, 24);
    underlined.DrawStringToPixels({surface.PixelData(), 60 * 4, 60, 24}, Rect(0, 0, 60, 24), 2, 12, "___ ...",
                                  Color(255, 255, 255, 255));
    SurfaceStandIn plain(60, 24);
    font->DrawStringToPixels({plain.PixelData(), 60 * 4, 60, 24}, Rect(0, 0, 60, 24), 2, 12, "___ ...",
                             Color(255, 255, 255, 255));
    int underlinedPixels = 0, plainPixels = 0;
    for (int i = 0; i < 60 * 24; ++i) {
        underlinedPixels += surface.PixelData()[i] != kBackground;
        plainPixels += plain.PixelData()[i] != kBackground;
    }
    EXPECT_GT(underlinedPixels, plainPixels);
}

TEST(SysFontFace, UnknownNamesFallBackToAnInstalledFace) {
    std::string error;
    auto face = platform::SystemFontFace::Open("No Such Face 123", 12, false, false, false, &error);
    ASSERT_NE(face, nullptr) << error;
    EXPECT_FALSE(face->FamilyName().empty());
    EXPECT_GT(face->CharAdvance('x'), 0);
    auto clone = face->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->CharAdvance('x'), face->CharAdvance('x'));
    EXPECT_EQ(clone->Height(), face->Height());
}

}  // namespace
}  // namespace Brisk
