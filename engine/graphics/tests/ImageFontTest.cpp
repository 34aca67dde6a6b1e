// Bitmap fonts: layers chosen by tags and point size, scaled pictures,
// kerning, draw orders, colours, and fonts made from a picture and a metrics
// file. Glyph pictures are generated here; drawing goes either into a memory
// image (exact pixels) or into an image that records each copy it is asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFont.h"
#include "engine/graphics/MemoryImage.h"
#include "platform/testing/TempFolder.h"

namespace Brisk {
namespace {

namespace fs = std::filesystem;

// Packed pixel values that the glyph pictures are built from and that destination pixels are
// compared against exactly.
const uint32_t kFontRed = 0xFFFF0000;
const uint32_t kFontGreen = 0xFF00FF00;
const uint32_t kFontBlack = 0xFF000000;
const uint32_t kFontWhite = 0xFFFFFFFF;

// Pixels are row-major, w × h. A failed SetBits is only a non-fatal expectation failure, so the
// image is still returned and the test goes on.
std::unique_ptr<MemoryImage> MakePicture(int w, int h, const std::vector<uint32_t>& pixels) {
    auto image = std::make_unique<MemoryImage>(nullptr);
    EXPECT_TRUE(image->SetBits(pixels.data(), w, h));
    return image;
}

// True when every channel of a and b is within `tolerance`.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    // Steps through the four 8-bit channels at shifts 0, 8, 16 and 24. For example, 0xFFFE0000
    // against 0xFFFF0000 differs by 1 in one channel, so it passes with a tolerance of 2.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// A picture whose columns carry the given colours, `h` rows high.
std::unique_ptr<MemoryImage> Columns(const std::vector<uint32_t>& columns, int h) {
    std::vector<uint32_t> pixels;
    // Each row repeats the column list. Columns({R, R, G}, 3) gives a 3 × 3 picture whose first
    // two columns are red and whose last is green.
    for (int y = 0; y < h; ++y) pixels.insert(pixels.end(), columns.begin(), columns.end());
    return MakePicture(int(columns.size()), h, pixels);
}

// Hands out copies of the pictures registered under a file name.
class PictureLoader : public FontImageLoader {
public:
    // Only the file-name part of the requested path is matched, so any folder a descriptor names
    // still finds the registered picture.
    std::unique_ptr<MemoryImage> LoadImage(const std::string& path) override {
        auto it = pictures.find(fs::path(path).filename().string());
        if (it == pictures.end()) return nullptr;
        // Returns a fresh copy, so the font gets its own picture and the registered one stays
        // untouched for later loads. An unknown name gives nullptr.
        return std::make_unique<MemoryImage>(*it->second);
    }
    // Errors are collected rather than stopping the run. MakeFont prints the first one, and the
    // failed-descriptor test counts them.
    void ShowFatalError(const std::string& text) override { errors.push_back(text); }

    std::map<std::string, std::unique_ptr<MemoryImage>> pictures;
    std::vector<std::string> errors;
};

// A destination that records every unstretched copy.
struct BlitRecord {
    Image* source;
    int x;
    int y;
    Rect rect;
    Color color;
    int drawMode;
};

// Stores no pixels. Tests read back positions, source rectangles, colours and draw modes from the
// recorded copies instead.
class RecordingFontImage : public Image {
public:
    // Large enough to hold every position drawn at here, including x = 2047 × 3 = 6141 in the
    // glyph-pool test.
    RecordingFontImage() {
        mWidth = 10000;
        mHeight = 1000;
    }
    void Blit(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override {
        blits.push_back({src, x, y, srcRect, color, drawMode});
    }
    std::vector<BlitRecord> blits;
};

class ImageFontTest : public ::testing::Test {
protected:
    // Writes into the per-test temporary folder in binary mode, so the text reaches disk
    // unchanged, and returns the full path for the font to open.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::unique_ptr<ImageFont> MakeFont(const std::string& descriptor) {
        // Every descriptor is written to the same font.txt, so each call replaces the previous
        // file. On failure the expectation message shows the first error the loader received.
        auto font = std::make_unique<ImageFont>(&loader, Write("font.txt", descriptor));
        EXPECT_TRUE(font->IsLoaded()) << (loader.errors.empty() ? "" : loader.errors[0]);
        return font;
    }

    // Declared before dir, so it is constructed first and dir can be initialised from its text.
    platform::TempFolder folder{"imagefont-"};
    const std::string dir = folder.Text();
    PictureLoader loader;
};

// Glyph a: 2 x 3 red, advance 3; glyph b: 3 x 3 green, advance 4; ascent 3.
const char kTwoGlyphs[] =
    "CreateLayer Main;\n"
    "LayerSetImage Main 'glyphs.png';\n"
    "LayerSetImageMap Main ('a', 'b') ((0, 0, 2, 3), (2, 0, 3, 3));\n"
    "LayerSetCharWidths Main ('a', 'b') (3, 4);\n"
    "LayerSetAscent Main 3;\n";

// Glyph a is columns 0–1 (red) and glyph b is columns 2–4 (green), matching the image map in
// kTwoGlyphs.
TEST_F(ImageFontTest, DrawsKnownStringToExactPixels) {
    loader.pictures["glyphs.png"] = Columns({kFontRed, kFontRed, kFontGreen, kFontGreen, kFontGreen}, 3);
    auto font = MakeFont(kTwoGlyphs);

    MemoryImage dest(nullptr);
    ASSERT_TRUE(dest.SetBits(std::vector<uint32_t>(10 * 5, kFontBlack).data(), 10, 5));
    Graphics g(&dest);
    g.SetFont(font.get());
    g.SetColor(Color(255, 255, 255, 255));
    // The translation moves the pen from x = 0 to x = 1. That puts a at columns 1–2 and b at 1 + 3
    // = 4 through 6.
    g.Translate(1, 0);
    // Baseline 4: glyph tops at 4 - ascent = 1; pen from 1, 'a' advances 3.
    g.DrawString("ab", 0, 4);

    // '.' means the untouched black background, 'r' red and 'g' green.
    const char* expected[5] = {
        "..........",
        ".rr.ggg...",
        ".rr.ggg...",
        ".rr.ggg...",
        "..........",
    };
    const uint32_t* bits = dest.PixelData();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) {
            const char c = expected[y][x];
            const uint32_t want = c == 'r' ? kFontRed : c == 'g' ? kFontGreen : kFontBlack;
            EXPECT_EQ(bits[y * 10 + x], want) << "at " << x << "," << y;
        }
    // 3 + 4 advances, with no kerning or spacing in this descriptor.
    EXPECT_EQ(font->StringWidth("ab"), 7);
    EXPECT_EQ(font->GetAscent(), 3);
    EXPECT_EQ(font->GetHeight(), 3);
    // The context's colour, tint flag and draw mode are as before.
    EXPECT_EQ(g.GetColor(), Color(255, 255, 255, 255));
    // Drawing a string must not leave image tinting switched on in the context.
    EXPECT_FALSE(g.GetTintImages());
}

// The last LayerSetImageMap replaces a's rectangle with one of width −3. The font still loads, and
// a then draws no pixel.
TEST_F(ImageFontTest, GlyphRectangleOfNegativeSizeIsTakenAndDrawsNothing) {
    loader.pictures["glyphs.png"] = Columns({kFontRed, kFontRed, kFontGreen, kFontGreen, kFontGreen}, 3);
    auto font = MakeFont(std::string(kTwoGlyphs) + "LayerSetImageMap Main ('a') ((4, 0, -3, 3));\n");
    for (double scale : {1.0, 2.0}) {  // the picture as it is, and a scaled copy
        SCOPED_TRACE(scale);
        font->SetScale(scale);
        MemoryImage dest(nullptr);
        ASSERT_TRUE(dest.SetBits(std::vector<uint32_t>(20 * 8, kFontBlack).data(), 20, 8));
        Graphics g(&dest);
        g.SetFont(font.get());
        g.SetColor(Color(255, 255, 255, 255));
        g.DrawString("a", 0, 7);
        for (int i = 0; i < 20 * 8; ++i) ASSERT_EQ(dest.PixelData()[i], kFontBlack) << i;
        g.DrawString("b", 0, 7);
        // Pixel (0, 6). At scale 1, b covers rows 4–6 (baseline 7 − ascent 3). At scale 2 it
        // covers rows 1–6. Either way this pixel must turn green.
        EXPECT_TRUE(Near(dest.PixelData()[6 * 20], kFontGreen, 2));  // the other glyph still draws
    }
}

// The shadow layer copies Main's glyphs and draws them one pixel right and down, in draw mode 1,
// with every colour channel but alpha multiplied by 0.
TEST_F(ImageFontTest, ShadowsOfEveryCharacterComeBeforeAnyFace) {
    loader.pictures["glyphs.png"] = Columns({kFontWhite, kFontWhite, kFontWhite, kFontWhite, kFontWhite}, 3);
    auto font = MakeFont(std::string(kTwoGlyphs) +
                         "CreateLayerFrom Shadow Main;\n"
                         "LayerSetBaseOrder Shadow -1;\n"
                         "LayerSetOffset Shadow (1, 1);\n"
                         "LayerSetDrawMode Shadow 1;\n"
                         "LayerSetColorMult Shadow (0, 0, 0, 1);\n"
                         // Order -200 lies below every bucket: clamped to the first.
                         "LayerSetCharOrders Main ('b') (-200);\n");
    RecordingFontImage dest;
    Graphics g(&dest);
    g.SetFont(font.get());
    g.SetColor(Color(200, 100, 50, 255));
    // Ascent 3 puts face tops at y = 17. Face a is at x = 10 and face b at 10 + 3 = 13. The
    // shadows add (1, 1).
    g.DrawString("ab", 10, 20);

    struct Want {
        int x, y, drawMode;
        Color color;
    };
    const Color face(200, 100, 50, 255);
    const Color shadow(0, 0, 0, 255);
    const std::vector<Want> want = {
        {13, 17, 0, face},    // face b, order -200
        {11, 18, 1, shadow},  // shadow a
        {14, 18, 1, shadow},  // shadow b
        {10, 17, 0, face},    // face a
    };
    ASSERT_EQ(dest.blits.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dest.blits[i].x, want[i].x);
        EXPECT_EQ(dest.blits[i].y, want[i].y);
        EXPECT_EQ(dest.blits[i].drawMode, want[i].drawMode);
        EXPECT_EQ(dest.blits[i].color, want[i].color);
    }
    // The layer's draw mode and colour are applied per copy, and the context's own values are back
    // afterwards.
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_EQ(g.GetColor(), face);

    // In the font's own colours (context colour 0,0,0,0): white, draw mode 0.
    dest.blits.clear();
    // With this context colour, all four copies, the shadow ones included, come out white in mode
    // 0. Neither the layer's multiplier nor its draw mode is applied.
    g.SetColor(Color(0, 0, 0, 0));
    g.DrawString("ab", 10, 20);
    ASSERT_EQ(dest.blits.size(), 4u);
    for (const BlitRecord& b : dest.blits) {
        EXPECT_EQ(b.drawMode, 0);
        EXPECT_EQ(b.color, Color(255, 255, 255, 255));
    }
}

TEST_F(ImageFontTest, LayerColourIsMultipliedThenAddedAndCapped) {
    // A single white pixel is enough; only the computed colour of the one copy is checked.
    loader.pictures["glyphs.png"] = Columns({kFontWhite}, 1);
    auto font = MakeFont(
        "CreateLayer L; LayerSetImage L 'glyphs.png';\n"
        "LayerSetImageMap L ('x') ((0, 0, 1, 1));\n"
        "LayerSetColorMult L (1, 0.5, 1, -1);\n"
        "LayerSetColorAdd L (0.5, 0, 0, 0);\n");
    RecordingFontImage dest;
    Graphics g(&dest);
    g.SetFont(font.get());
    g.SetColor(Color(200, 200, 200, 255));
    g.DrawString("x", 0, 0);
    ASSERT_EQ(dest.blits.size(), 1u);
    // 200 x 255 / 255 + 127 reaches 255; 200 x 127 / 255 = 99; a negative
    // multiplier gives 0, never a negative channel.
    EXPECT_EQ(dest.blits[0].color, Color(255, 99, 200, 0));
}

// Plain is dropped when a tag named bold is present, and Heavy needs one. Each sets a different
// width for a, so CharWidth shows which layer is active.
TEST_F(ImageFontTest, TagsChooseLayers) {
    loader.pictures["glyphs.png"] = Columns({kFontWhite, kFontWhite}, 2);
    auto font = MakeFont(
        "CreateLayer Plain; LayerExcludeTags Plain ('bold'); LayerSetCharWidths Plain ('a') (5);\n"
        "CreateLayer Heavy; LayerRequireTags Heavy ('Bold'); LayerSetCharWidths Heavy ('a') (7);\n");
    // With no tags, only Plain is active.
    EXPECT_EQ(font->CharWidth('a'), 5);
    EXPECT_TRUE(font->AddTag("bold"));
    // Tags compare without regard to case, so BOLD counts as a duplicate and is refused.
    EXPECT_FALSE(font->AddTag("BOLD"));
    EXPECT_TRUE(font->HasTag("Bold"));
    EXPECT_EQ(font->CharWidth('a'), 7);
    ASSERT_EQ(font->GetActiveLayers().size(), 1u);
    // Layer names are also looked up without regard to case.
    EXPECT_EQ(font->GetActiveLayers()[0]->mBaseFontLayer, font->GetFontData()->FindLayer("HEAVY"));
    EXPECT_TRUE(font->RemoveTag("Bold"));
    // The second removal finds nothing to remove and returns false.
    EXPECT_FALSE(font->RemoveTag("Bold"));
    EXPECT_EQ(font->CharWidth('a'), 5);
}

TEST_F(ImageFontTest, PointSizeScalesPictureMeasureAndDrawAlike) {
    loader.pictures["glyphs.png"] = Columns({kFontRed, kFontRed, kFontRed, kFontRed, kFontGreen, kFontGreen}, 6);
    auto font = MakeFont(
        "SetDefaultPointSize 12;\n"
        "CreateLayer L; LayerSetPointSize L 12; LayerSetImage L 'glyphs.png';\n"
        "LayerSetImageMap L ('a', 'b') ((0, 0, 4, 6), (4, 0, 2, 6));\n"
        "LayerSetCharWidths L ('a', 'b') (4, 2);\n"
        "LayerSetAscent L 6; LayerSetLineSpacingOffset L 2; LayerSetAscentPadding L 1;\n");
    // At the default size of 12 the layer draws straight from the loaded picture, so it owns no
    // scaled copy.
    EXPECT_EQ(font->GetPointSize(), 12);
    ASSERT_EQ(font->GetActiveLayers().size(), 1u);
    EXPECT_FALSE(font->GetActiveLayers()[0]->mOwnsImage);
    EXPECT_EQ(font->GetHeight(), 6);

    // 18 / 12 = 1.5, but nothing is rescaled until the next measure or draw, as the next check
    // shows.
    font->SetPointSize(18);
    // Metrics stay those of the old size until the next measure or draw.
    EXPECT_EQ(font->GetHeight(), 6);
    // Widths 4 and 2 scale to 6 and 3, so 9.
    EXPECT_EQ(font->StringWidth("ab"), 9);
    EXPECT_EQ(font->GetHeight(), 9);
    // Ascent 6 and line spacing offset 2 scale to 9 and 3. Ascent padding stays at 1 and is not
    // scaled.
    EXPECT_EQ(font->GetAscent(), 9);
    EXPECT_EQ(font->GetLineSpacingOffset(), 3);
    EXPECT_EQ(font->GetAscentPadding(), 1);

    const ActiveFontLayer& active = *font->GetActiveLayers()[0];
    ASSERT_TRUE(active.mOwnsImage);
    ASSERT_NE(active.mScaledImage, nullptr);
    // The 6 × 6 picture becomes 9 × 9. Glyph a's rectangle (0, 0, 4, 6) becomes (0, 0, 6, 9), and
    // b's (4, 0, 2, 6) becomes (6, 0, 3, 9).
    EXPECT_EQ(active.mScaledImage->GetWidth(), 9);
    EXPECT_EQ(active.mScaledImage->GetHeight(), 9);
    EXPECT_EQ(active.mScaledCharImageRects['a'], Rect(0, 0, 6, 9));
    EXPECT_EQ(active.mScaledCharImageRects['b'], Rect(6, 0, 3, 9));
    // The middle of each scaled glyph keeps its colour (blending onto the
    // new, transparent picture may lose a step).
    const uint32_t* scaled = active.mScaledImage->PixelData();
    // Row 4, column 3 lies inside scaled a (columns 0–5). Column 7 lies inside scaled b (columns
    // 6–8).
    EXPECT_TRUE(Near(scaled[4 * 9 + 3], kFontRed, 2)) << std::hex << scaled[4 * 9 + 3];
    EXPECT_TRUE(Near(scaled[4 * 9 + 7], kFontGreen, 2)) << std::hex << scaled[4 * 9 + 7];

    RecordingFontImage dest;
    Graphics g(&dest);
    g.SetFont(font.get());
    g.DrawString("ab", 0, 10);
    ASSERT_EQ(dest.blits.size(), 2u);
    EXPECT_EQ(dest.blits[0].source, active.mScaledImage);
    EXPECT_EQ(dest.blits[0].rect, Rect(0, 0, 6, 9));
    EXPECT_EQ(dest.blits[0].x, 0);
    // Baseline 10 minus the scaled ascent of 9.
    EXPECT_EQ(dest.blits[0].y, 1);
    EXPECT_EQ(dest.blits[1].rect, Rect(6, 0, 3, 9));
    EXPECT_EQ(dest.blits[1].x, 6);

    // A duplicate shares the data, has its own scaled picture, and outlives
    // the font it was copied from.
    std::unique_ptr<Font> copy(font->Duplicate());
    auto* imageCopy = static_cast<ImageFont*>(copy.get());
    EXPECT_EQ(imageCopy->GetFontData(), font->GetFontData());
    ASSERT_EQ(imageCopy->GetActiveLayers().size(), 1u);
    EXPECT_NE(imageCopy->GetActiveLayers()[0]->mScaledImage, active.mScaledImage);
    // Destroying the original must not disturb the copy's shared font data or its own scaled
    // picture.
    font.reset();
    EXPECT_EQ(copy->StringWidth("ab"), 9);
    dest.blits.clear();
    g.SetFont(copy.get());
    g.DrawString("ab", 0, 10);
    ASSERT_EQ(dest.blits.size(), 2u);
    EXPECT_EQ(dest.blits[1].x, 6);
}

// The kerning pair 'ab' moves b 2 left when it follows a. The spacing of 1 is added between
// characters but not after the last one.
TEST_F(ImageFontTest, KerningAndSpacingAdvanceMeasureAndDrawTheSame) {
    loader.pictures["glyphs.png"] = Columns({kFontRed, kFontRed, kFontGreen, kFontGreen, kFontGreen}, 3);
    auto font = MakeFont(std::string(kTwoGlyphs) +
                         "LayerSetKerningPairs Main ('ab') (-2);\n"
                         "LayerSetSpacing Main 1;\n");
    EXPECT_EQ(font->CharWidth('b'), 4);
    // The previous character is the second argument: 4 − 2 + 1 = 3 for b after a.
    EXPECT_EQ(font->CharWidthKern('b', 'a'), 3);
    EXPECT_EQ(font->StringWidth("ab"), 6);
    // b then a: 4 + 1 + 3, and the pair 'ab' does not apply in this order.
    EXPECT_EQ(font->StringWidth("ba"), 8);

    RecordingFontImage dest;
    Graphics g(&dest);
    g.SetFont(font.get());
    g.DrawString("aba", 0, 5);
    ASSERT_EQ(dest.blits.size(), 3u);
    EXPECT_EQ(dest.blits[0].x, 0);
    EXPECT_EQ(dest.blits[1].x, 2);  // 3 - 2 + 1
    EXPECT_EQ(dest.blits[2].x, 7);  // + 4 + 0 + 1
    // 7 is the last pen position; a's advance of 3 is added with no trailing spacing.
    EXPECT_EQ(font->StringWidth("aba"), 7 + 3);
}

TEST_F(ImageFontTest, CharacterWithoutGlyphDrawsAndMeasuresNothing) {
    loader.pictures["glyphs.png"] = Columns({kFontRed, kFontRed, kFontGreen, kFontGreen, kFontGreen}, 3);
    auto font = MakeFont(kTwoGlyphs);
    // 0xE9 and 0xFF have no image map or width in the descriptor.
    const std::string text = std::string("a") + char(0xE9) + "b" + char(0xFF);
    EXPECT_EQ(font->CharWidth(char(0xE9)), 0);
    // Only a (3) and b (4) count.
    EXPECT_EQ(font->StringWidth(text), 7);
    RecordingFontImage dest;
    Graphics g(&dest);
    g.SetFont(font.get());
    g.DrawString(text, 0, 5);
    ASSERT_EQ(dest.blits.size(), 2u);
    // The unmapped character adds no advance, so b follows a at 3.
    EXPECT_EQ(dest.blits[1].x, 3);
}

TEST_F(ImageFontTest, GlyphPoolCutsLongTexts) {
    loader.pictures["glyphs.png"] = Columns({kFontRed, kFontRed, kFontGreen, kFontGreen, kFontGreen}, 3);
    // The copied layer draws every glyph a second time, so each character costs two pool entries.
    auto font = MakeFont(std::string(kTwoGlyphs) + "CreateLayerFrom Second Main;\n");
    RecordingFontImage dest;
    Graphics g(&dest);
    g.SetFont(font.get());
    // Two layers per character: 2048 characters fill the pool.
    g.DrawString(std::string(3000, 'a'), 0, 5);
    // Characters after the pool is full are dropped from the draw; nothing is copied for them.
    EXPECT_EQ(dest.blits.size(), size_t(ImageFont::kGlyphPoolSize));
    int last = 0;
    for (const BlitRecord& b : dest.blits) last = std::max(last, b.x);
    // The last character drawn is number 2047 (counting from 0) at advance 3.
    EXPECT_EQ(last, 2047 * 3);
}

TEST_F(ImageFontTest, FontFromPictureAndMetricsFile) {
    // A 6 × 4 picture whose last column is the only place c can reach.
    auto picture = Columns({kFontRed, kFontRed, kFontGreen, kFontGreen, kFontGreen, kFontWhite}, 4);
    // Blank width 2, an ascent of 3 (not used), then a 2, B 3 and c 5 (c
    // reaches past the picture and is cut at its edge).
    const std::string metrics = Write("font.dat", "2 3\na 2\nB 3 c 5");
    ImageFont font(picture.get(), metrics);
    ASSERT_TRUE(font.IsLoaded());
    // The whole picture stands above the baseline.
    EXPECT_EQ(font.GetAscent(), 4);
    // Height and ascent come from the picture's 4 rows, not from the 3 in the file.
    EXPECT_EQ(font.GetHeight(), 4);
    EXPECT_EQ(font.GetDescent(), 0);
    const FontLayer* layer = font.GetFontData()->FindLayer("");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mCharData['a'].mImageRect, Rect(0, 0, 2, 4));
    EXPECT_EQ(layer->mCharData['B'].mImageRect, Rect(2, 0, 3, 4));
    EXPECT_EQ(layer->mCharData['c'].mImageRect, Rect(5, 0, 1, 4));
    EXPECT_EQ(layer->mCharData['c'].mWidth, 5);
    // Missing capitals use the small letter and the other way round.
    EXPECT_EQ(font.StringWidth("A b"), 2 + 2 + 3);

    RecordingFontImage dest;
    Graphics g(&dest);
    g.SetFont(&font);
    g.DrawString("Ab", 0, 7);
    ASSERT_EQ(dest.blits.size(), 2u);
    EXPECT_EQ(dest.blits[0].rect, Rect(0, 0, 2, 4));
    EXPECT_EQ(dest.blits[1].rect, Rect(2, 0, 3, 4));
    EXPECT_EQ(dest.blits[1].x, 2);
    // y 7 minus the picture height 4.
    EXPECT_EQ(dest.blits[1].y, 3);  // the picture's bottom row stands on the line above y

    // A metrics file that does not exist leaves the font unloaded; the picture itself is fine.
    ImageFont missing(picture.get(), dir + "/none.dat");
    EXPECT_FALSE(missing.IsLoaded());
}

TEST_F(ImageFontTest, FailedDescriptorMeasuresZeroAndDrawsNothing) {
    // Every command is on one line, and the unknown command comes after a width has already been
    // set.
    auto path = Write("bad.txt", "CreateLayer L; LayerSetCharWidths L ('a') (5); Nonsense;");
    ImageFont font(&loader, path);
    EXPECT_FALSE(font.IsLoaded());
    // A failed load discards what was parsed before the error, so a measures 0 here.
    EXPECT_EQ(font.StringWidth("aaa"), 0);
    RecordingFontImage dest;
    Graphics g(&dest);
    g.SetFont(&font);
    g.DrawString("aaa", 0, 5);
    EXPECT_TRUE(dest.blits.empty());
    // The parse failure is reported to the loader once.
    ASSERT_EQ(loader.errors.size(), 1u);
}

TEST_F(ImageFontTest, DefinesReadBackAsText) {
    // Word is defined as the name Box, so it reads back Box's value.
    auto font = MakeFont("Define Box (1, 'x', (2, 3));\nDefine Word Box;\n");
    // Names are looked up without regard to case. The text drops the quotes around 'x' and keeps
    // the nesting of the lists.
    EXPECT_EQ(font->GetDefineText("box"), "(1, x, (2, 3))");
    EXPECT_EQ(font->GetDefineText("WORD"), "(1, x, (2, 3))");
    // An unknown name reads back as empty text.
    EXPECT_EQ(font->GetDefineText("none"), "");
}

}  // namespace
}  // namespace Brisk
