// Fill shapes: matching every id, the colour timeline at 10 ms ticks, the
// scepter and gem drawn centred or at the pointer, the pointer kinds while
// carried, missing pictures reported once, and gems made again for a shape
// read back.
#include <gtest/gtest.h>

#include <memory>

#include "framework/gui/CCursorManager.h"
#include "game/board/CFillShape.h"
#include "game/board/tests/ShapeFixture.h"
#include "game/core/CConstantsStore.h"

namespace shapetest {
namespace {

using Brisk::Color;
using k7::CFillShape;

const Color kRed(255, 0, 0, 255);
const Color kGreen(0, 255, 0, 255);
const Color kBlue(0, 0, 255, 255);

bool Inside(const Brisk::Rect& outer, const Brisk::Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

TEST_F(ShapeTest, FillShapeMatchesEveryIdButNone) {
    CFillShape fill(100.0f);
    EXPECT_EQ(fill.GetShapeID(), 1000);
    // Its plain picture (definition 1000) gives the widget its size.
    EXPECT_EQ(fill.GetRect(), Brisk::FRect(0, 0, 16, 12));
    EXPECT_EQ(fill.GetShapeColor(), Color(0, 0, 0, 255));
    for (int id : {0, kShapeA, kShapeB, 1000, 123456}) EXPECT_TRUE(fill.IsEqualID(id)) << id;
    EXPECT_FALSE(fill.IsEqualID(-1));
}

TEST_F(ShapeTest, FillColourTimelineAtTenMillisecondTicks) {
    CFillShape fill(100.0f);
    fill.AddColor(kRed);
    fill.AddColor(kGreen);
    fill.AddColor(kRed);  // listed already
    fill.AddColor(kBlue);
    EXPECT_EQ(fill.GetColors(), (std::vector<Color>{kRed, kGreen, kBlue}));
    // The colour after each tick of 10 ms: a change needs the whole period
    // (the 10th tick after the last change); the list wraps around.
    struct Row {
        int tick;
        Color color;
    };
    const Row rows[] = {
        {0, kRed}, {9, kRed}, {10, kGreen}, {19, kGreen}, {20, kBlue}, {29, kBlue}, {30, kRed}, {40, kGreen},
    };
    int tick = 0;
    for (const Row& row : rows) {
        while (tick < row.tick) {
            fill.Update(10.0f);
            ++tick;
        }
        EXPECT_EQ(fill.GetShapeColor(), row.color) << "tick " << tick;
    }
    // Carrying the shape does not stop the cycle.
    fill.OnPickupShape();
    for (int i = 0; i < 10; ++i) fill.Update(10.0f);
    EXPECT_EQ(fill.GetShapeColor(), kBlue);
    fill.OnInsertShape();
    EXPECT_TRUE(Texts().empty());
}

// The scepter (10 x 6, white) and the tinted gem (4 x 4) over its left end,
// both drawn through the rotated blit (which leaves the outer edge of each
// picture out): in the middle of the 16 x 12 widget at rest, from the widget's
// centre while carried.
TEST_F(ShapeTest, FillShapeDrawsScepterAndGem) {
    CFillShape fill(100.0f);
    fill.MoveTo(10.0f, 10.0f);
    fill.AddColor(kRed);
    fill.AddColor(kBlue);
    struct Case {
        const char* what;
        bool carried;
        int x, y;  // the scepter's top-left corner on the canvas
    };
    const Case cases[] = {{"at rest", false, 13, 13}, {"carried", true, 18, 16}};
    for (const Case& c : cases) {
        if (c.carried) fill.OnPickupShape();
        Canvas canvas(40, 40, 0xFF000000);
        fill.Draw(canvas.g.get());
        const Brisk::Rect drawn = canvas.Bounds();
        EXPECT_TRUE(Inside(Brisk::Rect(c.x, c.y, 10, 6), drawn)) << c.what;
        EXPECT_GE(drawn.width, 8) << c.what;
        EXPECT_GE(drawn.height, 4) << c.what;
        EXPECT_TRUE(Close(canvas.At(c.x + 1, c.y + 1), 0xFFFF0000)) << c.what << std::hex << canvas.At(c.x + 1, c.y + 1);
        EXPECT_TRUE(Close(canvas.At(c.x + 2, c.y + 2), 0xFFFF0000)) << c.what;
        EXPECT_TRUE(Close(canvas.At(c.x + 6, c.y + 2), 0xFFFFFFFF)) << c.what << std::hex << canvas.At(c.x + 6, c.y + 2);
        EXPECT_TRUE(Close(canvas.At(c.x + 8, c.y + 4), 0xFFFFFFFF)) << c.what;
    }
    fill.OnInsertShape();

    // The cursor's fade-out goes through the colour of the shape's image.
    fill.GetImage().SetColor(Color(255, 255, 255, 128));
    Canvas faded(40, 40, 0xFF000000);
    fill.Draw(faded.g.get());
    EXPECT_TRUE(Close(faded.At(19, 15), 0xFF808080)) << std::hex << faded.At(19, 15);
    // The half-transparent red gem over the half-transparent white scepter.
    EXPECT_TRUE(Close(faded.At(14, 14), 0xFFBF4040)) << std::hex << faded.At(14, 14);

    // After ten ticks the gem is blue.
    for (int i = 0; i < 10; ++i) fill.Update(10.0f);
    fill.GetImage().SetColor(Color(255, 255, 255, 255));
    Canvas blue(40, 40, 0xFF000000);
    fill.Draw(blue.g.get());
    EXPECT_TRUE(Close(blue.At(14, 14), 0xFF0000FF)) << std::hex << blue.At(14, 14);
    EXPECT_TRUE(Close(blue.At(19, 15), 0xFFFFFFFF));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ShapeTest, FillShapeWithoutColoursDrawsOnlyItsChildren) {
    auto fill = std::make_shared<CFillShape>(100.0f);
    auto child = std::make_shared<k7::CShape>(kShapeB, Color(510, 510, 510, 255));
    fill->AddWidget(child);
    Canvas canvas(16, 16, 0xFF000000);
    fill->Draw(canvas.g.get());
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect(0, 0, 3, 1));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ShapeTest, CarriedFillShapeHidesThePointer) {
    wv::gui::CCursorManager& cursor = wv::gui::CCursorManager::Instance();
    wv::gui::CCursorManager::CManagerApplication pointer(app->GetWidgetManager());
    cursor.SetApplication(&pointer);
    cursor.SetCursor(0, true);
    struct MoveCounter : wv::gui::CBaseWidget {
        int moves = 0;
        void MouseMove(int, int) override { ++moves; }
    };
    auto fill = std::make_shared<CFillShape>(100.0f);
    auto child = std::make_shared<MoveCounter>();
    fill->AddWidget(child);

    fill->MouseMove(1, 1);
    EXPECT_EQ(cursor.GetRequestedCursor(), 0);
    fill->OnPickupShape();
    EXPECT_TRUE(fill->IsCarried());
    EXPECT_EQ(app->mCursorKind, 5);
    cursor.SetCursor(0, true);
    fill->MouseMove(2, 2);
    EXPECT_EQ(cursor.GetRequestedCursor(), 5);
    fill->OnInsertShape();
    EXPECT_FALSE(fill->IsCarried());
    EXPECT_EQ(app->mCursorKind, 0);
    EXPECT_EQ(cursor.GetRequestedCursor(), 0);
    EXPECT_EQ(child->moves, 0);
    cursor.SetApplication(nullptr);
}

TEST_F(ShapeTest, MissingFillPicturesAreReportedOncePerLoad) {
    k7::ReleaseFillShapeImages();
    k7::CConstantsStore::Instance().GetGroup("fill_shape")["sceptergem_image"] = "NO_SUCH_GEM";
    k7::LoadFillShapeImages();
    CFillShape fill(100.0f);
    fill.AddColor(kRed);
    fill.AddColor(kBlue);
    EXPECT_TRUE(fill.GetColors().empty());
    Canvas canvas(32, 32, 0xFF000000);
    for (int frame = 0; frame < 3; ++frame) fill.Draw(canvas.g.get());
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect());
    fill.RestoreGemImages();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Gem image not loaded!", "Gem image not loaded!",
                                                 "Gem and scepter images not loaded!", "Gem image not loaded!"}));
    // The next load that still misses them reports again, once.
    k7::LoadFillShapeImages();
    fill.Draw(canvas.g.get());
    fill.Draw(canvas.g.get());
    EXPECT_EQ(Texts().size(), 5u);
    EXPECT_EQ(Texts().back(), "Gem and scepter images not loaded!");
}

// A shape read back from a saved game gets the gems its colours lack, even
// when other gems were made before.
TEST_F(ShapeTest, RestoredFillShapeGetsTheGemsItLacks) {
    CFillShape restored(100.0f);
    restored.AddColor(kRed);
    restored.AddColor(kBlue);
    // A new run: the gem cache starts empty, and another shape makes a gem first.
    k7::ReleaseFillShapeImages();
    k7::LoadFillShapeImages();
    CFillShape other(100.0f);
    other.AddColor(kGreen);
    Canvas before(32, 32, 0xFF000000);
    restored.Draw(before.g.get());
    EXPECT_EQ(before.Bounds(), Brisk::Rect());

    restored.RestoreGemImages();
    Canvas after(32, 32, 0xFF000000);
    restored.Draw(after.g.get());
    EXPECT_TRUE(Close(after.At(4, 4), 0xFFFF0000)) << std::hex << after.At(4, 4);
    for (int i = 0; i < 10; ++i) restored.Update(10.0f);
    restored.Draw(after.g.get());
    EXPECT_TRUE(Close(after.At(4, 4), 0xFF0000FF)) << std::hex << after.At(4, 4);
    EXPECT_TRUE(Texts().empty());
}

}  // namespace
}  // namespace shapetest
