// The drawing context: state stack, clipping and the hand-over of every shape
// and image operation to the destination image.
#include "engine/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/Image.h"
#include "engine/graphics/Matrix3x3.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/Transform2D.h"

namespace Brisk {
namespace {

// Formats a rectangle as "(x,y,width,height)", the exact text the recorded calls and their
// expected strings use, so a change here must be matched in every expectation.
std::string RectText(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.x << "," << r.y << "," << r.width << "," << r.height << ")";
    return s.str();
}

// Formats a colour as "[red,green,blue,alpha]", the form the expected call strings compare
// against.
std::string ColorText(const Color& c) {
    std::ostringstream s;
    s << "[" << c.red << "," << c.green << "," << c.blue << "," << c.alpha << "]";
    return s.str();
}

// An image that draws nothing and records each operation it receives, one
// line per call.
class RecordingImage : public Image {
public:
    // Only the size fields are set and no pixels exist; Graphics reads this size for its starting
    // clip, so a 20 x 10 recorder gives the clip (0,0,20,10).
    RecordingImage(int w, int h) {
        mWidth = w;
        mHeight = h;
    }
    // Each override writes one entry through Log(), so one drawing call always adds exactly one
    // line to calls, in call order.
    void FillRect(const Rect& r, const Color& c, int mode) override {
        Log() << "FillRect " << RectText(r) << " " << ColorText(c) << " m" << mode;
    }
    void DrawRect(const Rect& r, const Color& c, int mode) override {
        Log() << "DrawRect " << RectText(r) << " " << ColorText(c) << " m" << mode;
    }
    // Colour and mode are not recorded, so line expectations check only the clipped endpoints.
    void DrawLine(double x1, double y1, double x2, double y2, const Color&, int) override {
        Log() << "DrawLine " << x1 << "," << y1 << " " << x2 << "," << y2;
    }
    // Only the integer destination, source rectangle, colour and mode are written; the source
    // image pointer is left out, so tests cannot tell two sources apart here.
    void Blit(Image*, int x, int y, const Rect& src, const Color& c, int mode) override {
        Log() << "Blit " << x << "," << y << " src" << RectText(src) << " " << ColorText(c) << " m" << mode;
    }
    void BlitAtFloat(Image*, float x, float y, const Rect& src, const Rect& clip, const Color& c,
                     int mode) override {
        Log() << "BlitAtFloat " << x << "," << y << " src" << RectText(src) << " clip" << RectText(clip) << " "
              << ColorText(c) << " m" << mode;
    }
    void BlitRotated(Image*, float x, float y, const Rect& src, const Rect& clip, const Color& c, int mode,
                     double angle, float cx, float cy) override {
        Log() << "BlitRotated " << x << "," << y << " src" << RectText(src) << " clip" << RectText(clip) << " "
              << ColorText(c) << " m" << mode << " a" << angle << " c" << cx << "," << cy;
    }
    void BlitStretched(Image*, const Rect& dest, const Rect& src, const Rect& clip, const Color& c, int mode,
                       bool fast) override {
        Log() << "BlitStretched " << RectText(dest) << " src" << RectText(src) << " clip" << RectText(clip) << " "
              << ColorText(c) << " m" << mode << (fast ? " fast" : "");
    }
    void BlitStretchedMirrored(Image*, const Rect& dest, const Rect& src, const Rect& clip, const Color& c,
                               int mode, bool fast) override {
        Log() << "BlitStretchedMirrored " << RectText(dest) << " src" << RectText(src) << " clip"
              << RectText(clip) << " " << ColorText(c) << " m" << mode << (fast ? " fast" : "");
    }
    // Only m[0][0] of the matrix is written, enough to tell a scale of 2 from a mirror of -1 in
    // the tests below.
    void BlitMatrix(Image*, float x, float y, const Matrix3x3& m, const Rect& clip, const Color& c, int mode,
                    const Rect& src, bool smooth) override {
        Log() << "BlitMatrix " << x << "," << y << " m00=" << m.m[0][0] << " clip" << RectText(clip) << " "
              << ColorText(c) << " m" << mode << " src" << RectText(src) << (smooth ? " smooth" : "");
    }

    // Public so tests compare it directly against a Calls list; it holds one string per received
    // call.
    std::vector<std::string> calls;

private:
    // A temporary that gathers one call's text and hands it to calls in its destructor, which runs
    // at the end of the full expression in which Log() is used.
    struct Line {
        // Refers to the owner's calls vector, so a Line must not outlive its RecordingImage.
        std::vector<std::string>& out;
        std::ostringstream s;
        ~Line() { out.push_back(s.str()); }
        template <typename T>
        Line& operator<<(const T& v) {
            s << v;
            return *this;
        }
    };
    // Returning the prvalue lets C++17 construct the Line in place, so only one destructor runs
    // and only one entry is pushed per call.
    Line Log() { return Line{calls, {}}; }
};

using Calls = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Pixel pictures: a small memory image and a legend from pixel words to
// letters, so expected results read as pictures.

// Opaque colours only: copies onto an opaque background are exact, whatever
// the blend arithmetic of partly transparent pixels.
const uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
               kWhite = 0xFFFFFFFF;

// Built once on first use; any pixel word missing from it shows up as '?' in a Picture, so a blend
// result that is not exact is visible in the failure output.
std::map<uint32_t, char>& Legend() {
    static std::map<uint32_t, char> legend = {
        {kBlack, '.'}, {kRed, 'R'}, {kGreen, 'G'}, {kBlue, 'B'}, {kWhite, 'W'}};
    return legend;
}

// Reads the pixels row by row with a stride of mWidth, one letter per pixel; an 8 x 6 Blank gives
// six strings of eight dots.
std::vector<std::string> Picture(MemoryImage& img) {
    std::vector<std::string> rows;
    const uint32_t* px = img.PixelData();
    for (int y = 0; y < img.mHeight; ++y) {
        std::string row;
        for (int x = 0; x < img.mWidth; ++x) {
            auto it = Legend().find(px[y * img.mWidth + x]);
            row += it == Legend().end() ? '?' : it->second;
        }
        rows.push_back(row);
    }
    return rows;
}

// A memory image made from a picture in letters.
void Paint(MemoryImage& img, const std::vector<std::string>& rows) {
    // The legend is inverted here, and at() throws std::out_of_range for a letter with no colour,
    // such as '?'.
    std::map<char, uint32_t> reverse;
    for (auto& [word, letter] : Legend()) reverse[letter] = word;
    std::vector<uint32_t> bits;
    for (auto& row : rows)
        for (char c : row) bits.push_back(reverse.at(c));
    // The width is taken from the first row, so every row is expected to have that length;
    // ASSERT_TRUE is usable because the function returns void.
    ASSERT_TRUE(img.SetBits(bits.data(), int(rows[0].size()), int(rows.size())));
}

// An opaque black picture.
MemoryImage Blank(int w, int h) {
    MemoryImage img(nullptr);
    // The count is computed in size_t, so w * h cannot overflow int before the vector is sized.
    std::vector<uint32_t> bits(size_t(w) * size_t(h), kBlack);
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a void function and this one
    // returns the image.
    EXPECT_TRUE(img.SetBits(bits.data(), w, h));
    return img;
}

// ---------------------------------------------------------------------------
// State

TEST(GraphicsStateTest, NewContextCoversTheImageWithDefaults) {
    // A 20 x 10 recorder, so the default clip must equal the whole image.
    RecordingImage img(20, 10);
    Graphics g(&img);
    EXPECT_EQ(g.GetDestImage(), &img);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 20, 10));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.GetFont(), nullptr);
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetTintImages());
    EXPECT_FALSE(g.GetQuickScaling());
    EXPECT_TRUE(g.GetColorCodes());
    EXPECT_FALSE(g.GetSmoothSampling());
    EXPECT_EQ(g.GetTransX(), 0.0f);
}

TEST(GraphicsStateTest, ContextWithoutImageDrawsIntoTheEmptyImage) {
    // Without an image the context targets the shared empty image with a zero clip; every draw
    // that follows must be rejected by the clip alone.
    Graphics g;
    EXPECT_EQ(g.GetDestImage(), Graphics::GetEmptyImage());
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 0, 0));
    g.FillRect(0, 0, 10, 10);  // clipped away; the empty image must never be asked
    g.DrawLine(-5, -5, 5, 5);
}

TEST(GraphicsStateTest, SaveNarrowRestoreBringsBackTheWholeState) {
    RecordingImage img(100, 100);
    Graphics g(&img);
    // The translation is set before SaveState, so it is part of the saved state and survives the
    // restore.
    g.Translate(10, 20);
    g.SaveState();
    // The clip is given in context coordinates and stored in image coordinates: (5 + 10, 5 + 20)
    // gives (15, 25, 30, 30).
    g.NarrowClip(5, 5, 30, 30);
    EXPECT_EQ(g.GetClipRect(), Rect(15, 25, 30, 30));
    g.TranslateF(0.5f, 0.25f);
    g.SetColor(Color(1, 2, 3, 4));
    g.SetDrawMode(1);
    g.SetTintImages(true);
    g.SetColorCodes(false);
    // One pop brings back everything as it was at SaveState: the full clip, the (10, 20)
    // translation, the colour, mode and flags.
    g.RestoreState();
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 100, 100));
    EXPECT_EQ(g.GetTransX(), 10.0f);
    EXPECT_EQ(g.GetTransY(), 20.0f);
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetTintImages());
    EXPECT_TRUE(g.GetColorCodes());
    EXPECT_EQ(g.GetStateDepth(), 0u);

    // An empty stack leaves the state alone.
    g.NarrowClip(0, 0, 10, 10);
    // With nothing saved this call changes nothing, so the narrowed clip, shifted by the
    // translation to (10, 20, 10, 10), remains.
    g.RestoreState();
    EXPECT_EQ(g.GetClipRect(), Rect(10, 20, 10, 10));
}

TEST(GraphicsStateTest, NarrowClipNeverWidensAndDisjointClipDrawsNothing) {
    RecordingImage img(100, 100);
    Graphics g(&img);
    g.NarrowClip(10, 10, 20, 20);
    // Narrowing is an intersection, so a larger rectangle leaves (10, 10, 20, 20) as it was.
    g.NarrowClip(0, 0, 200, 200);
    EXPECT_EQ(g.GetClipRect(), Rect(10, 10, 20, 20));
    // (50..60) does not meet (10..30), and the result is the canonical empty rectangle rather than
    // a negative size.
    g.NarrowClip(50, 50, 10, 10);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 0, 0));
    // Once the clip is empty no later narrowing can bring area back.
    g.NarrowClip(0, 0, 100, 100);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 0, 0));
    // With an empty clip none of the four operations may reach the image, checked by the empty
    // call log.
    g.FillRect(0, 0, 100, 100);
    g.DrawRect(0, 0, 10, 10);
    g.DrawImage(&img, 0, 0);
    g.DrawLine(0, 0, 99, 99);
    EXPECT_TRUE(img.calls.empty());
}

TEST(GraphicsStateTest, NarrowClipTruncatesTheTranslatedCorner) {
    RecordingImage img(100, 100);
    Graphics g(&img);
    // The translation is added to the corner before truncation: 10 + 2.75 = 12.75 becomes 12, and
    // 10 - 0.5 = 9.5 becomes 9.
    g.TranslateF(2.75f, -0.5f);
    g.NarrowClip(Rect(10, 10, 20, 20));
    EXPECT_EQ(g.GetClipRect(), Rect(12, 9, 20, 20));
}

TEST(GraphicsStateTest, GuardRestoresOnExceptionAndCopiesStartWithEmptyStack) {
    RecordingImage img(50, 50);
    Graphics g(&img);
    try {
        // This SaveState comes before the guard, yet after unwinding the test expects depth 0 and
        // the full clip.
        g.SaveState();
        GraphicsStateGuard guard(&g);
        g.NarrowClip(1, 1, 2, 2);
        g.SaveState();
        // A copy keeps the current clip but starts with no saved states, so restoring it cannot
        // reach the original's stack.
        Graphics copy(g);
        EXPECT_EQ(copy.GetStateDepth(), 0u);
        EXPECT_EQ(copy.GetClipRect(), Rect(1, 1, 2, 2));
        // Create returns a new context the caller owns; the unique_ptr deletes it at scope end.
        std::unique_ptr<Graphics> created(g.Create());
        EXPECT_EQ(created->GetStateDepth(), 0u);
        EXPECT_EQ(created->GetClipRect(), Rect(1, 1, 2, 2));
        g.RestoreState();
        // Leaves the scope by exception with one state still saved, so only the guard's destructor
        // can undo it.
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 50, 50));
    EXPECT_EQ(g.GetStateDepth(), 0u);
}

// ---------------------------------------------------------------------------
// Translated and clipped draws, pixel by pixel

struct PixelCase {
    const char* name;
    // Passed to TranslateF, so fractional values test truncation of the translated coordinates.
    float tx, ty;
    Rect clip;  // in context coordinates, after the translation
    // Chooses which Graphics call the test makes: FillRect, DrawRect, DrawImage at a point, or
    // DrawImage of a source part.
    enum Op { Fill, Outline, Image, ImagePart } op;
    Rect r;  // fill/outline rectangle, or image position in x, y (and source)
    // Used only by ImagePart as the source rectangle inside the 3 x 2 picture.
    Rect src;
    // The whole 8 x 6 destination as letter rows, compared by Picture.
    std::vector<std::string> expected;
};

// gtest calls this to print a parameter, so failures name the case rather than dumping its bytes.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class GraphicsPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(GraphicsPixelTest, DrawsExactPixels) {
    const PixelCase& c = GetParam();
    // An opaque black 8 x 6 destination and a 3 x 2 source "RGB" over "BWR"; opaque colours make
    // every copy exact.
    MemoryImage dest = Blank(8, 6);
    MemoryImage src(nullptr);
    Paint(src, {"RGB", "BWR"});
    Graphics g(&dest);
    g.TranslateF(c.tx, c.ty);
    g.NarrowClip(c.clip);
    // White is the fill and outline colour, so shapes show as W and image copies keep their own
    // letters.
    g.SetColor(Color(kWhite));
    switch (c.op) {
        case PixelCase::Fill: g.FillRect(c.r); break;
        case PixelCase::Outline: g.DrawRect(c.r); break;
        case PixelCase::Image: g.DrawImage(&src, c.r.x, c.r.y); break;
        case PixelCase::ImagePart: g.DrawImage(&src, c.r.x, c.r.y, c.src); break;
    }
    EXPECT_EQ(Picture(dest), c.expected) << c.name;
}

// First case traced: translation (1, 1) moves the clip to x 1..4, y 1..3 and the fill to (3, 2, 5,
// 5); their overlap is x 3..4, y 2..3, the two-by-two W block.
INSTANTIATE_TEST_SUITE_P(
    Table, GraphicsPixelTest,
    ::testing::Values(
        PixelCase{"fill translated and clipped", 1, 1, Rect(0, 0, 4, 3), PixelCase::Fill, Rect(2, 1, 5, 5), {},
                  {"........", "........", "...WW...", "...WW...", "........", "........"}},
        PixelCase{"fill truncates a negative translation toward zero", -0.5f, 0, Rect(-5, 0, 20, 10),
                  PixelCase::Fill, Rect(0, 0, 2, 1), {},
                  {"WW......", "........", "........", "........", "........", "........"}},
        PixelCase{"outline inside", 0, 0, Rect(0, 0, 8, 6), PixelCase::Outline, Rect(1, 1, 3, 2), {},
                  {"........", ".WWWW...", ".W..W...", ".WWWW...", "........", "........"}},
        PixelCase{"outline crossing the clip keeps its visible sides", 0, 0, Rect(2, 0, 6, 6),
                  PixelCase::Outline, Rect(1, 1, 3, 2), {},
                  {"........", "..WWW...", "....W...", "..WWW...", "........", "........"}},
        PixelCase{"flat outline is one row", 0, 0, Rect(0, 0, 8, 6), PixelCase::Outline, Rect(1, 2, 3, 0), {},
                  {"........", "........", ".WWWW...", "........", "........", "........"}},
        PixelCase{"image translated", 2, 1, Rect(-2, -1, 8, 6), PixelCase::Image, Rect(1, 1, 0, 0), {},
                  {"........", "........", "...RGB..", "...BWR..", "........", "........"}},
        PixelCase{"image left of the clip shows its right part", 0, 0, Rect(0, 0, 8, 6), PixelCase::Image,
                  Rect(-1, 0, 0, 0), {},
                  {"GB......", "WR......", "........", "........", "........", "........"}},
        PixelCase{"image cut by the clip on the right and bottom", 0, 0, Rect(0, 0, 2, 1), PixelCase::Image,
                  Rect(0, 0, 0, 0), {},
                  {"RG......", "........", "........", "........", "........", "........"}},
        PixelCase{"image part", 0, 0, Rect(0, 0, 8, 6), PixelCase::ImagePart, Rect(5, 4, 0, 0), Rect(1, 0, 2, 2),
                  {"........", "........", "........", "........", ".....GB.", ".....WR."}},
        PixelCase{"image part past the source refused", 0, 0, Rect(0, 0, 8, 6), PixelCase::ImagePart,
                  Rect(0, 0, 0, 0), Rect(2, 0, 2, 1),
                  {"........", "........", "........", "........", "........", "........"}},
        PixelCase{"image part with negative corner refused", 0, 0, Rect(0, 0, 8, 6), PixelCase::ImagePart,
                  Rect(0, 0, 0, 0), Rect(-1, 0, 2, 1),
                  {"........", "........", "........", "........", "........", "........"}}),
    [](const ::testing::TestParamInfo<PixelCase>& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------
// What reaches the destination image

TEST(GraphicsShapeTest, FillAndOutlineSkipInvisibleColoursAndBadSizes) {
    RecordingImage img(100, 100);
    Graphics g(&img);
    // Alpha 0 is invisible, so neither shape may reach the image.
    g.SetColor(Color(255, 0, 0, 0));
    g.FillRect(0, 0, 5, 5);
    g.DrawRect(0, 0, 5, 5);
    EXPECT_TRUE(img.calls.empty());

    g.SetColor(Color(1, 2, 3, 200));
    g.SetDrawMode(1);
    g.DrawRect(-1, 0, 5, -2);  // a negative size covers nothing
    g.FillRect(3, 3, -4, 5);
    EXPECT_TRUE(img.calls.empty());

    // Wholly inside the clip, the outline goes through as one DrawRect with its colour and mode
    // unchanged.
    g.DrawRect(2, 2, 10, 5);
    EXPECT_EQ(img.calls, Calls({"DrawRect (2,2,10,5) [1,2,3,200] m1"}));
}

TEST(GraphicsShapeTest, OutlineCrossingTheClipBecomesClippedFills) {
    RecordingImage img(100, 100);
    Graphics g(&img);
    g.NarrowClip(0, 0, 12, 100);
    // The outline spans x 2..12 and y 2..7 (width and height plus one), so only its right column
    // falls outside the clip, which ends at x 11.
    g.DrawRect(2, 2, 10, 5);  // right column at x 12 lies outside
    // Top and bottom become one-row fills cut to 10 wide; the left side spans the rows between
    // them, 3..6; the hidden right side is dropped.
    EXPECT_EQ(img.calls, Calls({"FillRect (2,2,10,1) [0,0,0,255] m0", "FillRect (2,7,10,1) [0,0,0,255] m0",
                                "FillRect (2,3,1,4) [0,0,0,255] m0"}));
}

struct LineCase {
    int x1, y1, x2, y2;
    const char* expected;  // nullptr: nothing drawn
};

TEST(GraphicsShapeTest, LinesAreClippedInFloatingPoint) {
    // Clip (10, 10, 20, 20) on a translated context: its last pixel is 29.
    const LineCase cases[] = {
        {0, 5, 5, 25, nullptr},                     // wholly left
        {30, 5, 40, 25, nullptr},                   // wholly right (first column outside)
        {12, 0, 18, 5, nullptr},                    // wholly above
        {12, 30, 18, 40, nullptr},                  // wholly below
        {0, 20, 20, 20, "DrawLine 10,20 20,20"},    // crosses the left edge
        {20, 15, 40, 15, "DrawLine 20,15 29,15"},   // crosses the right edge
        {15, 0, 15, 20, "DrawLine 15,10 15,20"},    // crosses the top, vertical
        {15, 40, 15, 20, "DrawLine 15,20 15,29"},   // crosses the bottom, reversed
        {0, 0, 40, 40, "DrawLine 10,10 29,29"},     // diagonal through two corners
        {5, 10, 25, 20, "DrawLine 10,12.5 25,20"},  // sloped, cut on the left
    };
    // A fresh recorder and context for each case keep the logs apart.
    for (const LineCase& c : cases) {
        RecordingImage img(100, 100);
        Graphics g(&img);
        // Translation (5, 5) and clip (5, 5, 20, 20) put the clip at (10, 10, 20, 20) in the
        // image; subtracting 5 from each endpoint lets the table list image coordinates. Sloped
        // case: slope 10 / 20, so at x 10 the line is at 10 + 5 * 0.5 = 12.5.
        g.Translate(5, 5);
        g.NarrowClip(5, 5, 20, 20);
        g.DrawLine(c.x1 - 5, c.y1 - 5, c.x2 - 5, c.y2 - 5);
        if (c.expected)
            EXPECT_EQ(img.calls, Calls({c.expected})) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        else
            EXPECT_TRUE(img.calls.empty()) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(GraphicsImageTest, UnstretchedCopyIsClippedBeforeTheBlit) {
    RecordingImage dest(100, 100);
    RecordingImage src(20, 10);
    Graphics g(&dest);
    // A 20 x 10 source at (-5, -3) loses five columns and three rows, giving the only recorded
    // Blit: position (0, 0), source (5, 3, 15, 7).
    g.DrawImage(&src, -5, -3);
    g.DrawImage(&src, 0, 0, Rect(15, 0, 10, 10));  // past the right edge
    g.DrawImage(&src, 0, 0, Rect(0, 5, 5, 6));     // past the bottom edge
    g.DrawImage(&src, 0, 0, Rect(0, -1, 5, 5));    // above the top
    g.DrawImage(&src, 0, 0, Rect(0, 0, 0, 5));     // no width
    // 1 + 0x7FFFFFFF overflows int, so the right edge cannot be computed by plain addition.
    g.DrawImage(&src, 0, 0, Rect(1, 0, 0x7FFFFFFF, 5));  // would wrap around
    g.DrawImage(&src, 0, 0, src.CelBounds(-1));    // a negative cel
    g.DrawImage(nullptr, 0, 0);
    EXPECT_EQ(dest.calls, Calls({"Blit 0,0 src(5,3,15,7) [255,255,255,255] m0"}));
}

TEST(GraphicsImageTest, CelsAreDrawnFromTheirGridRectangle) {
    RecordingImage dest(100, 100);
    RecordingImage src(40, 20);
    // Four columns and two rows over 40 x 20 make 10 x 10 cels, numbered 0 to 7 row by row.
    src.mNumCols = 4;
    src.mNumRows = 2;
    Graphics g(&dest);
    // Cel 6 lies in column 2, row 1, so its rectangle is (20, 10, 10, 10).
    g.DrawImage(&src, 1, 2, src.CelBounds(6));
    g.DrawImage(&src, 1, 2, src.CelBounds(8));  // past the grid
    EXPECT_EQ(dest.calls, Calls({"Blit 1,2 src(20,10,10,10) [255,255,255,255] m0"}));
}

TEST(GraphicsImageTest, TransformedOperationsCarryTranslationTintAndFlags) {
    RecordingImage dest(100, 80);
    RecordingImage src(20, 10);
    Graphics g(&dest);
    g.TranslateF(1.5f, 2.0f);
    // The clip becomes (1, 2, 50, 40): 1.5 truncates to 1.
    g.NarrowClip(0, 0, 50, 40);
    g.SetColor(Color(10, 20, 30, 40));
    g.SetDrawMode(1);
    // A width and height given means a stretched copy; its destination (3 + 1.5, 4 + 2) truncates
    // to (4, 6), and with tinting off the colour is white.
    g.DrawImage(&src, 3, 4, 30, 20);
    g.SetTintImages(true);
    g.SetQuickScaling(true);
    g.DrawImageFlipped(&src, Rect(3, 4, 30, 20), Rect(0, 0, 10, 10), true);
    // A source 11 tall on a 10-tall image is refused, so nothing is recorded for it.
    g.DrawImageFlipped(&src, Rect(3, 4, 30, 20), Rect(0, 0, 10, 11), true);  // source too tall
    // Float positions keep the fraction: 0.25 + 1.5 = 1.75 and 0.5 + 2 = 2.5.
    g.DrawImageAtFloat(&src, 0.25f, 0.5f);
    // Without a given centre the centre is half the source rectangle in whole pixels: 5 / 2 and 7
    // / 2 give (2, 3).
    g.DrawImageAtAngle(&src, 1, 1, 0.5, Rect(0, 0, 5, 7));
    g.DrawImageAtAngle(&src, 1.0f, 1.0f, 0.5, 4.0f, 3.0f);
    g.SetSmoothSampling(true);
    Matrix3x3 m;
    m.Scale(2, 2);
    // The matrix copy is placed at (5 + 1.5, 6 + 2) = (6.5, 8) and carries the smooth flag set
    // just before.
    g.DrawImageMatrix(&src, m, Rect(0, 0, 20, 10), 5, 6);
    EXPECT_EQ(dest.calls,
              Calls({"BlitStretched (4,6,30,20) src(0,0,20,10) clip(1,2,50,40) [255,255,255,255] m1",
                     "BlitStretchedMirrored (4,6,30,20) src(0,0,10,10) clip(1,2,50,40) [10,20,30,40] m1 fast",
                     "BlitAtFloat 1.75,2.5 src(0,0,20,10) clip(1,2,50,40) [10,20,30,40] m1",
                     "BlitRotated 2.5,3 src(0,0,5,7) clip(1,2,50,40) [10,20,30,40] m1 a0.5 c2,3",
                     "BlitRotated 2.5,3 src(0,0,20,10) clip(1,2,50,40) [10,20,30,40] m1 a0.5 c4,3",
                     "BlitMatrix 6.5,8 m00=2 clip(1,2,50,40) [10,20,30,40] m1 src(0,0,20,10) smooth"}));
}

TEST(GraphicsImageTest, SimpleTransformsUseRotatedStretchedOrPlainCopies) {
    RecordingImage dest(200, 200);
    RecordingImage src(20, 10);
    Graphics g(&dest);
    const Rect s(0, 0, 20, 10);

    Transform2D plain;
    plain.Translate(3, 4);
    // The sum 43.5, 59.5 is truncated to the Blit position (43, 59).
    g.DrawImageTransformed(&src, plain, s, 50, 60);  // 3 + 50 - 10 + 0.5, 4 + 60 - 5 + 0.5

    Transform2D rotated;
    rotated.Translate(2, 1);
    rotated.Rotate(0.25f);
    rotated.Translate(7, 8);
    // centre (10 - 2, 5 - 1); position 50 + 7 - 8 + 0.5, 60 + 8 - 4 + 0.5
    g.DrawImageTransformed(&src, rotated, s, 50, 60);

    Transform2D scaled;
    scaled.Scale(1.5f, 2.0f);
    scaled.Translate(1, 1);
    // half sizes 15 and 10: destination (50 + 1 - 15, 60 + 1 - 10, 30, 20)
    g.DrawImageTransformed(&src, scaled, s, 50, 60);

    // A negative scale fits none of the plain, rotated or stretched forms, so it goes through
    // BlitMatrix at the unshifted position (50, 60).
    Transform2D complex;
    complex.Scale(-1, 1);
    g.DrawImageTransformed(&src, complex, s, 50, 60);

    EXPECT_EQ(dest.calls, Calls({"Blit 43,59 src(0,0,20,10) [255,255,255,255] m0",
                                 "BlitRotated 49,64 src(0,0,20,10) clip(0,0,200,200) [255,255,255,255] m0 "
                                 "a0.25 c8,4",
                                 "BlitStretched (36,51,30,20) src(0,0,20,10) clip(0,0,200,200) "
                                 "[255,255,255,255] m0",
                                 "BlitMatrix 50,60 m00=-1 clip(0,0,200,200) [255,255,255,255] m0 "
                                 "src(0,0,20,10)"}));
}

// ---------------------------------------------------------------------------
// Nine-part frames

TEST(GraphicsFrameTest, CornersStayAndEdgesAndCentreTileUpToTheCorners) {
    // Source 4 x 3: corners 1 x 1, middle bands 2 wide and 1 high.
    MemoryImage src(nullptr);
    // With corners of 1 x 1 the middle bands are "GB" on top, "BW"... read as the 2-wide centre
    // "WR", and "BG" at the bottom.
    Paint(src, {"RGBR",
                "BWRB",
                "RBGR"});
    MemoryImage dest = Blank(9, 5);
    Graphics g(&dest);
    g.Translate(1, 0);
    // A 7 x 4 frame at image x 1: corners at x 1 and 7, five middle columns tiled GBGBG with the
    // last tile cut to one pixel, and the one-row middle band repeated over two rows.
    g.DrawImageFramed(Rect(0, 0, 7, 4), &src);
    EXPECT_EQ(Picture(dest), std::vector<std::string>({".RGBGBGR.",
                                                      ".BWRWRWB.",
                                                      ".BWRWRWB.",
                                                      ".RBGBGBR.",
                                                      "........."}));
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 9, 5));  // the caller's clip is untouched
}

TEST(GraphicsFrameTest, DestinationSmallerThanTwoCornersDrawsOnlyCorners) {
    RecordingImage dest(100, 100);
    RecordingImage src(30, 30);
    Graphics g(&dest);
    // Corners are thirds of the 30 x 30 source, 10 x 10 each; the 15 x 12 destination is narrower
    // than two corners, so the far corners sit at 10 + 15 - 10 and 10 + 12 - 10 and overlap, and
    // no edge or centre is drawn.
    g.DrawImageFramed(Rect(0, 0, 30, 30), Rect(10, 10, 15, 12), &src);
    EXPECT_EQ(dest.calls, Calls({"Blit 10,10 src(0,0,10,10) [255,255,255,255] m0",
                                 "Blit 15,10 src(20,0,10,10) [255,255,255,255] m0",
                                 "Blit 10,12 src(0,20,10,10) [255,255,255,255] m0",
                                 "Blit 15,12 src(20,20,10,10) [255,255,255,255] m0"}));
}

TEST(GraphicsFrameTest, TileCountsFollowTheDestination) {
    RecordingImage dest(200, 200);
    RecordingImage src(30, 30);
    Graphics g(&dest);
    g.DrawImageFramed(Rect(0, 0, 30, 30), Rect(0, 0, 95, 40), &src);
    // 4 corners; top and bottom: (95 - 20 + 9) / 10 = 8 tiles each; sides:
    // (40 - 20 + 9) / 10 = 2 each; centre 8 x 2.
    ASSERT_EQ(dest.calls.size(), 4u + 16u + 4u + 16u);
    // Index 1 is the top right corner at 95 - 10 = 85.
    EXPECT_EQ(dest.calls[1], "Blit 85,0 src(20,0,10,10) [255,255,255,255] m0");
    // The last top tile is cut where the right corner begins.
    EXPECT_EQ(dest.calls[4 + 14], "Blit 80,0 src(10,0,5,10) [255,255,255,255] m0");
    // After the 16 top and bottom tiles come the sides, starting with the left one at y 10.
    EXPECT_EQ(dest.calls[4 + 16], "Blit 0,10 src(0,10,10,10) [255,255,255,255] m0");
    // The last centre tile is at row 20 and is cut to 5 wide like the last top tile.
    EXPECT_EQ(dest.calls.back(), "Blit 80,20 src(10,10,5,10) [255,255,255,255] m0");
}

TEST(GraphicsFrameTest, EmptySourceAndHugeDestinationAreSafe) {
    RecordingImage dest(10, 10);
    RecordingImage src(30, 30);
    Graphics g(&dest);
    // A source of zero width, then zero height, has no corners to cut, so both calls draw nothing.
    g.DrawImageFramed(Rect(0, 0, 0, 30), Rect(0, 0, 100, 40), &src);
    g.DrawImageFramed(Rect(0, 0, 30, 0), Rect(0, 0, 100, 40), &src);
    EXPECT_TRUE(dest.calls.empty());

    // A one-pixel middle band over a destination of a billion pixels: only
    // the tiles near the 10 x 10 clip are visited.
    RecordingImage thin(3, 3);
    // The 3 x 3 source gives 1 x 1 corners and bands; the corners and edges lie a billion pixels
    // outside the 10 x 10 clip, leaving 10 x 10 = 100 one-pixel centre tiles.
    g.DrawImageFramed(Rect(-1000000000, -1000000000, 2000000000, 2000000000), &thin);
    EXPECT_EQ(dest.calls.size(), 100u);
}

}  // namespace
}  // namespace Brisk
