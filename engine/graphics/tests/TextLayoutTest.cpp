// Text through the drawing context: plain and colour-coded strings,
// justification and word wrapping, with a fixed fake font that records what
// it is asked to draw.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"

namespace Brisk {
namespace {

using Runs = std::vector<std::string>;

// Every glyph 10 pixels wide except 'W' (30) and 'i' (1); ascent 8, height 10
// (descent 2), ascent padding 1, line spacing 12.
class FakeFont : public Font {
public:
    explicit FakeFont(Runs* log) : mLog(log) {
        mAscent = 8;
        mHeight = 10;
        mAscentPadding = 1;
        mLineSpacingOffset = 2;
    }
    int StringWidth(const std::string& text) override {
        int w = 0;
        char prev = 0;
        for (char c : text) {
            w += CharWidthKern(c, prev);
            prev = c;
        }
        return w;
    }
    int CharWidthKern(char c, char) override { return c == 'W' ? 30 : c == 'i' ? 1 : 10; }
    void DrawString(Graphics*, int x, int y, const std::string& text, const Color& c, const Rect&) override {
        std::ostringstream s;
        s << x << "," << y << " " << text << " [" << c.red << "," << c.green << "," << c.blue << "," << c.alpha
          << "]";
        mLog->push_back(s.str());
    }
    void DrawStringPlain(Graphics*, int x, int y, const std::string& text, const Rect& clip) override {
        std::ostringstream s;
        s << x << "," << y << " " << text << " plain clip(" << clip.x << "," << clip.y << "," << clip.width << ","
          << clip.height << ")";
        mLog->push_back(s.str());
    }
    Font* Duplicate() override { return new FakeFont(*this); }

private:
    Runs* mLog;
};

class TextTest : public ::testing::Test {
protected:
    TextTest() : image(200, 200), g(&image), font(&runs) {
        g.SetFont(&font);
        g.SetColor(Color(1, 2, 3, 255));
    }
    struct SizedImage : Image {
        SizedImage(int w, int h) {
            mWidth = w;
            mHeight = h;
        }
    };
    SizedImage image;
    Graphics g;
    Runs runs;
    FakeFont font;
};

// ---------------------------------------------------------------------------
// The font interface's own behaviour

TEST(FontBaseTest, MetricsComeFromTheFourFieldsAndWidthsFromStringWidth) {
    struct CountingFont : Font {
        std::vector<std::string> measured;
        int StringWidth(const std::string& t) override {
            measured.push_back(t);
            return int(t.size()) * 7;
        }
        Font* Duplicate() override { return new CountingFont(*this); }
    } f;
    EXPECT_EQ(f.GetHeight(), 0);
    f.mAscent = 9;
    f.mHeight = 12;
    f.mAscentPadding = 2;
    f.mLineSpacingOffset = -3;
    EXPECT_EQ(f.GetAscent(), 9);
    EXPECT_EQ(f.GetDescent(), 3);
    EXPECT_EQ(f.GetAscentPadding(), 2);
    EXPECT_EQ(f.GetLineSpacingOffset(), -3);
    EXPECT_EQ(f.GetLineSpacing(), 9);
    EXPECT_EQ(f.CharWidth('\xE9'), 7);
    EXPECT_EQ(f.CharWidthKern('a', 'V'), 7);  // the previous character is ignored
    EXPECT_EQ(f.measured, std::vector<std::string>({"\xE9", "a"}));
    std::unique_ptr<Font> copy(f.Duplicate());
    EXPECT_EQ(copy->GetLineSpacing(), 9);
}

// ---------------------------------------------------------------------------
// Plain strings

TEST_F(TextTest, DrawStringUsesTheColourOrTheFontsOwnColours) {
    g.Translate(100, 100);  // positions reach the font untranslated
    g.NarrowClip(0, 0, 50, 20);
    g.DrawString("ab", 3, 4);
    g.SetColor(Color(0, 0, 0, 0));
    g.DrawString("cd", 5, 6);
    EXPECT_EQ(runs, Runs({"3,4 ab [1,2,3,255]", "5,6 cd plain clip(100,100,50,20)"}));

    Graphics noFont(&image);
    noFont.DrawString("ab", 0, 0);
    EXPECT_EQ(noFont.StringWidth("ab"), 0);
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(TextTest, ContextWithoutImageStillMeasures) {
    Graphics measure;
    measure.SetFont(&font);
    EXPECT_EQ(measure.StringWidth("abc"), 30);
    int widest = -1;
    EXPECT_EQ(measure.GetWrappedStringHeight(50, "one two", -1, &widest), 21);
    EXPECT_EQ(widest, 30);
}

// ---------------------------------------------------------------------------
// Colour codes

struct ColoredCase {
    const char* text;
    bool codes;
    int start, length;
    Runs expected;
    int width;
    Color colorAfter;
};

TEST_F(TextTest, ColoredStringsDrawRunsBetweenCodes) {
    const Color base(1, 2, 3, 255);
    const ColoredCase cases[] = {
        {"ab^FF0000^cd", true, 0, -1, {"0,20 ab [1,2,3,255]", "20,20 cd [255,0,0,255]"}, 40, Color(255, 0, 0)},
        // A doubled caret is one literal caret.
        {"x^^yyyyyyy", true, 0, -1, {"0,20 x^yyyyyyy [1,2,3,255]"}, 90, base},
        // A caret within the last seven characters ends the text.
        {"a^^b", true, 0, -1, {"0,20 a [1,2,3,255]"}, 10, base},
        {"a^^b", false, 0, -1, {"0,20 a^^b [1,2,3,255]"}, 40, base},
        {"ab^FF0000^cd", false, 0, -1, {"0,20 ab^FF0000^cd [1,2,3,255]"}, 120, base},
        // Lower-case digits; anything else counts as 0; the closing character
        // is skipped whatever it is.
        {"^00ff00Xzz", true, 0, -1, {"0,20 zz [0,255,0,255]"}, 20, Color(0, 255, 0)},
        {"^0G1000^a", true, 0, -1, {"0,20 a [0,16,0,255]"}, 10, Color(0, 16, 0)},
        // A part of the text; a length past the end runs to the end.
        {"ab^FF0000^cd", true, 10, 1, {"0,20 c [1,2,3,255]"}, 10, base},
        {"abcdef", true, 4, 100, {"0,20 ef [1,2,3,255]"}, 20, base},
        {"abcdef", true, 6, -1, {}, 0, base},
    };
    for (const ColoredCase& c : cases) {
        runs.clear();
        g.SetColor(base);
        g.SetColorCodes(c.codes);
        EXPECT_EQ(g.DrawColoredString(c.text, 0, 20, 0, -1, true, c.start, c.length), c.width) << c.text;
        EXPECT_EQ(runs, c.expected) << c.text;
        EXPECT_EQ(g.GetColor(), c.colorAfter) << c.text;

        // Measuring alone gives the same width, draws nothing and keeps the colour.
        runs.clear();
        g.SetColor(base);
        EXPECT_EQ(g.DrawColoredString(c.text, 0, 20, 0, -1, false, c.start, c.length), c.width) << c.text;
        EXPECT_TRUE(runs.empty()) << c.text;
        EXPECT_EQ(g.GetColor(), base) << c.text;
    }
}

TEST_F(TextTest, ColourCodesKeepTheAlpha) {
    g.SetColor(Color(1, 2, 3, 128));
    g.DrawColoredString("^123456^a", 0, 0, 0, -1);
    EXPECT_EQ(runs, Runs({"0,0 a [18,52,86,128]"}));
}

TEST_F(TextTest, JustificationMovesTheStart) {
    // "abcdi" is 41 pixels wide.
    struct {
        int width, justification, x;
    } cases[] = {{100, 0, 29}, {100, 1, 59}, {100, -1, 0}, {100, 7, 0}, {10, 0, -15}, {10, 1, -31}};
    for (auto& c : cases) {
        runs.clear();
        EXPECT_EQ(g.DrawColoredString("abcdi", 0, 5, c.width, c.justification), 41);
        EXPECT_EQ(runs, Runs({std::to_string(c.x) + ",5 abcdi [1,2,3,255]"}))
            << c.width << " " << c.justification;
    }
}

// ---------------------------------------------------------------------------
// Word wrapping (rectangle at 5, 100; first baseline at 100 + 8 - 1)

struct WrapCase {
    const char* name;
    const char* text;
    int width;
    int justification;
    Runs expected;
    int height;
    int widest;
};

TEST_F(TextTest, WrappedStringsBreakAtBlanksNewlinesAndOverflow) {
    const WrapCase cases[] = {
        {"break at the blank", "one two", 50, -1, {"5,107 one [1,2,3,255]", "5,119 two [1,2,3,255]"}, 21, 30},
        {"word wider than the line is cut", "abcdefgh", 50, -1,
         {"5,107 abcde [1,2,3,255]", "5,119 fgh [1,2,3,255]"}, 21, 50},
        {"glyph wider than the line stands alone", "aWb", 20, -1,
         {"5,107 a [1,2,3,255]", "5,119 W [1,2,3,255]", "5,131 b [1,2,3,255]"}, 33, 30},
        {"newlines end lines, an empty one included", "a\n\nb", 50, -1,
         {"5,107 a [1,2,3,255]", "5,131 b [1,2,3,255]"}, 33, 10},
        // The line ends at the last blank that fit; the blanks after it are skipped.
        {"blanks after a break are skipped", "ab   cd", 30, -1, {"5,107 ab  [1,2,3,255]", "5,119 cd [1,2,3,255]"},
         21, 30},
        {"codes measure nothing and carry over lines", "ab ^FF0000^cd ef", 30, -1,
         {"5,107 ab [1,2,3,255]", "5,119 cd [255,0,0,255]", "5,131 ef [255,0,0,255]"}, 33, 20},
        {"each line justified", "one two", 50, 1, {"25,107 one [1,2,3,255]", "25,119 two [1,2,3,255]"}, 21, 30},
        {"empty text", "", 50, -1, {}, -3, 0},
    };
    for (const WrapCase& c : cases) {
        runs.clear();
        g.SetColor(Color(1, 2, 3, 255));
        int widest = -1;
        EXPECT_EQ(g.DrawWrappedString(Rect(5, 100, c.width, 0), c.text, -1, c.justification, &widest), c.height)
            << c.name;
        EXPECT_EQ(runs, c.expected) << c.name;
        EXPECT_EQ(widest, c.widest) << c.name;
        EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 255)) << c.name;  // restored at the end
        EXPECT_EQ(g.GetWrappedStringHeight(c.width, c.text), c.height) << c.name;
    }
}

TEST_F(TextTest, WrappedStringTakesAGivenLineSpacing) {
    EXPECT_EQ(g.DrawWrappedString(Rect(0, 0, 50, 0), "one two", 20), 7 + 2 + 20);
    EXPECT_EQ(runs, Runs({"0,7 one [1,2,3,255]", "0,27 two [1,2,3,255]"}));
}

TEST_F(TextTest, WrappedHeightIsMeasuredWithTheCallersColourCodesSetting) {
    // With codes off the code is ten visible characters and needs two lines.
    g.SetColorCodes(false);
    const int drawn = g.DrawWrappedString(Rect(0, 0, 50, 0), "^FF0000^ab", -1, -1);
    EXPECT_EQ(drawn, 21);
    EXPECT_EQ(g.GetWrappedStringHeight(50, "^FF0000^ab"), drawn);
    g.SetColorCodes(true);
    EXPECT_EQ(g.GetWrappedStringHeight(50, "^FF0000^ab"), 9);
}

TEST_F(TextTest, WrapNeverSplitsADoubledCaret) {
    // The line is full just before the pair; the pair moves whole to the next
    // line, so its second caret can never be read as the start of a code.
    g.DrawWrappedString(Rect(0, 0, 50, 0), "abcde^^fghijklmnop", -1, -1);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0], "0,7 abcde [1,2,3,255]");
    for (const std::string& r : runs) EXPECT_NE(r.find("[1,2,3,255]"), std::string::npos) << r;
}

}  // namespace
}  // namespace Brisk
