// The pictures keep the rules the game's drawing relies on: one part size,
// masks opaque where the holes are, shapes that fit their holes and are
// light enough to take a tint, cells and frames of the expected sizes.
#include <gtest/gtest.h>

#include "platform/testing/TempFolder.h"
#include "tools/contentgen/BoardAssets.h"
#include "tools/contentgen/ShapeAssets.h"
#include "tools/contentgen/StripeAssets.h"
#include "tools/contentgen/Style.h"
#include "tools/contentgen/UiAssets.h"
#include "tools/contentgen/tests/ContentTestSupport.h"

namespace contentgen {
namespace {

class PictureTest : public ::testing::Test {
protected:
    Picture Read(const std::string& path) { return ReadPicture((folder.Path() / path).string()); }

    platform::TempFolder folder{"contentgen_pictures_"};
};

TEST_F(PictureTest, MasksAreOpaqueWhereTheHolesAreAndShapesFitThem) {
    AssetSet set(folder.Path().string());
    MakeShapes(set);
    for (int id = 0; id < kShapeCount; ++id) {
        SCOPED_TRACE(ShapeName(id));
        const std::string name = ShapeName(id);
        const Picture shape = Read("images/shape_" + name + ".png");
        const Picture hole = Read("images/hole_" + name + ".png");
        const Picture border = Read("images/border_" + name + ".png");
        const Picture mask = Read("images/mask_" + name + ".png");
        for (const Picture* p : {&shape, &hole, &border, &mask}) {
            ASSERT_EQ(p->width, style::kPart);
            ASSERT_EQ(p->height, style::kPart);
        }
        // The outline, without the picture's shadow and rim.
        const Mask outline =
            Rasterize(ShapeOutline(id, style::kPart / 2.0f, style::kPart / 2.0f, float(style::kShapeBox)), style::kPart,
                      style::kPart);
        int solid = 0, lightSum = 0;
        for (int y = 0; y < style::kPart; ++y)
            for (int x = 0; x < style::kPart; ++x) {
                const float inside = outline.At(x, y);
                // Opaque wherever the shape is; nothing cut along the edges of
                // the part, where the stripe's stone must stay.
                if (inside > 0.0f) {
                    EXPECT_EQ(mask.Alpha(x, y), 255) << x << ", " << y;
                }
                if (x == 0 || y == 0 || x == style::kPart - 1 || y == style::kPart - 1) {
                    EXPECT_EQ(mask.Alpha(x, y), 0);
                }
                // The hole is drawn only into the cut, and the cut is dark.
                if (mask.Alpha(x, y) == 0) {
                    EXPECT_EQ(hole.Alpha(x, y), 0) << x << ", " << y;
                }
                // The shape's body lies within the hole.
                if (shape.Alpha(x, y) > 200) {
                    EXPECT_GT(mask.Alpha(x, y), 0) << x << ", " << y;
                }
                if (inside == 1.0f) {
                    const uint32_t p = shape.At(x, y);
                    lightSum += int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
                    ++solid;
                }
            }
        ASSERT_GT(solid, 400);
        // Light grey on average, so that the tint shows its colour.
        EXPECT_GT(lightSum / (3 * solid), 170);
    }
}

TEST_F(PictureTest, SheetsFramesAndPiecesHaveTheirSizes) {
    AssetSet set(folder.Path().string());
    MakeStripes(set);
    MakeInterface(set);
    MakeBoardPieces(set);
    struct Size {
        const char* path;
        int width, height;
    };
    const Size sizes[] = {
        {"images/stripe_part_0.png", style::kPart, style::kPart},
        {"images/stripe_part_2.png", style::kPart, style::kPart},
        {"images/hieroglyphs.png", style::kGlyphWidth * style::kGlyphCount, style::kGlyphHeight},
        {"images/button_large.png", 4 * kLargeButtonWidth, kLargeButtonHeight},
        {"images/button_small.png", 4 * kSmallButtonWidth, kSmallButtonHeight},
        {"images/button_tab.png", 4 * kSmallButtonWidth, kSmallButtonHeight},
        {"images/panel.png", 192, 192},
        {"images/cursor_normal.png", kCursorSize, kCursorSize},
        {"images/cursor_text.png", kCursorSize, kCursorSize},
        {"images/door.png", kDoorWidth, kDoorHeight},
        {"images/door_glow.png", kDoorWidth, kDoorHeight},
        {"images/bonus_coin.png", style::kPart, style::kPart},
        {"images/scepter.png", 64, 64},
        {"images/gem.png", 64, 64},
    };
    for (const Size& s : sizes) {
        const Picture p = Read(s.path);
        EXPECT_EQ(p.width, s.width) << s.path;
        EXPECT_EQ(p.height, s.height) << s.path;
    }
    // Stripe parts are whole stone: nothing of the stripe behind shows.
    const Picture part = Read("images/stripe_part_1.png");
    for (uint32_t p : part.pixels) ASSERT_EQ(p >> 24, 255u);
    // Two glyph rows and their offsets leave room for a shape between them.
    EXPECT_LE(2 * (style::kGlyphHeight + style::kGlyphOffset) + style::kShapeBox, style::kPart);
}

// A tab is a small button but for its last cell: the chosen tab, which looks
// neither like the other tabs nor like a greyed button.
TEST_F(PictureTest, TheTabSheetHasItsOwnChosenCell) {
    AssetSet set(folder.Path().string());
    MakeInterface(set);
    const Picture tab = Read("images/button_tab.png");
    const Picture button = Read("images/button_small.png");
    ASSERT_EQ(tab.width, button.width);
    ASSERT_EQ(tab.height, button.height);
    const int w = kSmallButtonWidth;
    int sameButtonCells = 0, chosenVsNormal = 0, chosenVsDisabled = 0;
    for (int y = 0; y < tab.height; ++y)
        for (int x = 0; x < w; ++x) {
            for (int cell = 0; cell < 3; ++cell) sameButtonCells += tab.At(cell * w + x, y) == button.At(cell * w + x, y);
            chosenVsNormal += tab.At(3 * w + x, y) != tab.At(x, y);
            chosenVsDisabled += tab.At(3 * w + x, y) != button.At(3 * w + x, y);
        }
    EXPECT_EQ(sameButtonCells, 3 * w * tab.height) << "normal, over and pressed are the button's";
    EXPECT_GT(chosenVsNormal, w * tab.height / 4);
    EXPECT_GT(chosenVsDisabled, w * tab.height / 4);
}

TEST_F(PictureTest, CursorsPointAtTheirCentre) {
    // The game draws a cursor picture centred on the pointer: the arrow's tip
    // and the fingertip must sit at the centre.
    const int c = kCursorSize / 2;
    const Canvas arrow = CursorArrow();
    EXPECT_GT(arrow.Get(c + 1, c + 2).a, 0.5f);
    EXPECT_LT(arrow.Get(c - 3, c - 3).a, 0.3f);
    const Canvas hand = CursorHand();
    EXPECT_GT(hand.Get(c, c + 2).a, 0.5f);
    EXPECT_LT(hand.Get(c, c - 4).a, 0.3f);
}

}  // namespace
}  // namespace contentgen
