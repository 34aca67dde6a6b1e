#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "game/board/CBonus.h"
#include "game/board/CHole.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/tests/BoardFixture.h"

using k7::CHole;
using k7::CShape;

namespace boardtest {
namespace {

const Brisk::Color kBlack(0, 0, 0, 255);
const Brisk::Color kWhite(255, 255, 255, 255);

class Hole : public BoardTest {
protected:
    std::shared_ptr<CShape> Shape(int id, const Brisk::Color& color = Brisk::Color(200, 100, 50, 255)) {
        return std::make_shared<CShape>(id, color);
    }
};

TEST_F(Hole, InsertRefusesMarkedFilledAndEmptyShapes) {
    auto hole = std::make_shared<CHole>(kShape);
    EXPECT_FALSE(hole->InsertShape(nullptr));
    EXPECT_FALSE(hole->InsertShape(Shape(-1)));
    hole->Mark();
    EXPECT_FALSE(hole->InsertShape(Shape(kShape)));
    EXPECT_TRUE(hole->Empty());
    EXPECT_TRUE(hole->IsMarked());

    EXPECT_TRUE(hole->InsertShapeInMarked(Shape(1000, Brisk::Color(9, 8, 7, 255))));
    EXPECT_FALSE(hole->IsMarked());
    EXPECT_FALSE(hole->Empty());
    EXPECT_EQ(hole->GetShapeColor(), Brisk::Color(9, 8, 7, 255));
    // Without a stripe nothing paints it.
    EXPECT_EQ(hole->GetInsertState(), CHole::kInserted);
    EXPECT_FALSE(hole->InsertShape(Shape(kShape)));

    // The mark goes for good, also when the insert is refused.
    hole->Mark();
    EXPECT_FALSE(hole->InsertShapeInMarked(Shape(kShape)));
    EXPECT_FALSE(hole->IsMarked());
}

TEST_F(Hole, InsertIntoAStripePaintsTheHoleInAnyOtherParentNot) {
    auto stripe = std::make_shared<k7::CStripe>(0);
    auto hole = std::make_shared<CHole>(kShapeSmallMask);  // no border picture: painted at once
    stripe->InsertHole(hole);
    EXPECT_TRUE(hole->InsertShape(Shape(kShapeSmallMask)));
    EXPECT_EQ(hole->GetInsertState(), CHole::kPainted);

    auto box = std::make_shared<wv::gui::CWidgetComposition>("box", 1);
    auto loose = std::make_shared<CHole>(kShapeSmallMask);
    box->AddWidget(loose);
    EXPECT_TRUE(loose->InsertShape(Shape(kShapeSmallMask)));
    EXPECT_EQ(loose->GetInsertState(), CHole::kInserted);
}

TEST_F(Hole, FlashColoursAtFixedTimes) {
    CHole hole(kShape);
    hole.Flash(1000, kBlack, kWhite);
    struct Case {
        float time;
        Brisk::Color color;
    };
    // The middle of a cycle comes one step short of white: 253, not 254.
    const Case cases[] = {
        {0, kBlack},
        {250, Brisk::Color(127, 127, 127, 255)},
        {500, Brisk::Color(253, 253, 253, 255)},
        {750, Brisk::Color(127, 127, 127, 255)},
        {1000, kBlack},
        {1500, Brisk::Color(253, 253, 253, 255)},
    };
    float now = 0;
    for (const Case& c : cases) {
        hole.UpdateF(c.time - now);
        now = c.time;
        EXPECT_EQ(hole.GetFlashColor(), c.color) << c.time;
    }
    // Reversed colours swing negative and end one step short of black.
    CHole back(kShape);
    back.Flash(1000, kWhite, kBlack);
    back.UpdateF(500);
    EXPECT_EQ(back.GetFlashColor(), Brisk::Color(2, 2, 2, 255));
}

TEST_F(Hole, FlashStopsAtTheEndOfItsCycleAndKeepsItsColours) {
    CHole hole(kShape);
    hole.Flash(1000, kBlack, kWhite);
    hole.Flash(200, kWhite, kWhite);  // a running flash is kept as it is
    // The first flash's period and colours, before the stop and after it
    // until the end of the cycle: white-white or a 200 ms period differ at
    // each of these times.
    auto grey = [](int v) { return Brisk::Color(v, v, v, 255); };
    const std::map<int, Brisk::Color> colors = {
        {100, grey(25)}, {500, grey(253)}, {1500, grey(253)}, {1600, grey(229)}, {1990, grey(1)}};
    auto expectColor = [&](int t) {
        auto it = colors.find(t);
        if (it != colors.end()) {
            EXPECT_EQ(hole.GetFlashColor(), it->second) << t;
        }
    };
    for (int t = 10; t <= 1500; t += 10) {
        hole.UpdateF(10);
        expectColor(t);
    }
    hole.StopFlash(false);
    for (int t = 1510; t <= 1990; t += 10) {
        hole.UpdateF(10);
        ASSERT_TRUE(hole.IsFlashing()) << t;
        expectColor(t);
    }
    hole.UpdateF(10);
    EXPECT_FALSE(hole.IsFlashing());

    // Cycles are counted as (1 / period) x time in single precision: with a
    // period of 110 ms the product at 110 falls just short of 1, and the
    // flash ends at the frame after.
    hole.Flash(110, kBlack, kWhite);
    hole.StopFlash(false);
    for (int t = 10; t <= 110; t += 10) hole.UpdateF(10);
    EXPECT_TRUE(hole.IsFlashing());
    hole.UpdateF(10);
    EXPECT_FALSE(hole.IsFlashing());

    // A later flash runs until it is stopped again.
    hole.Flash(1000, kBlack, kWhite);
    for (int t = 0; t < 300; ++t) hole.UpdateF(10);
    EXPECT_TRUE(hole.IsFlashing());
    hole.StopFlash(true);
    EXPECT_FALSE(hole.IsFlashing());

    // Periods below 1 ms start nothing; an insert ends a flash at once.
    hole.Flash(0.5f, kBlack, kWhite);
    EXPECT_FALSE(hole.IsFlashing());
    hole.Flash(-100, kBlack, kWhite);
    EXPECT_FALSE(hole.IsFlashing());
    hole.Flash(1000, kBlack, kWhite);
    EXPECT_TRUE(hole.InsertShape(Shape(kShape)));
    EXPECT_FALSE(hole.IsFlashing());
}

TEST_F(Hole, FlashDrawsTheMaskTintedAtTheHolesPlace) {
    CHole hole(kShape);
    hole.MoveTo(3, 2);
    hole.Flash(1000, Brisk::Color(255, 0, 0, 255), Brisk::Color(255, 0, 0, 255));
    shapetest::Canvas canvas(10, 10, 0xFF000000);
    hole.Draw(canvas.g.get());
    // The mask's inner pixels, tinted red: opaque at (2,1) of the mask.
    EXPECT_TRUE(shapetest::Near(canvas.At(3 + 2, 2 + 1), 0xFFFF0000u)) << std::hex << canvas.At(5, 3);
    EXPECT_EQ(canvas.At(3, 2), 0xFF000000u);
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect(4, 3, 2, 2));

    hole.StopFlash(true);
    shapetest::Canvas still(10, 10, 0xFF000000);
    hole.Draw(still.g.get());
    EXPECT_EQ(still.Bounds(), Brisk::Rect());
}

TEST_F(Hole, SetBonusShowsACentredCopy) {
    k7::CBonus::LoadBonuses(WriteData("bonuses.xml", "<data><bonus id='coin' image='BONUS'/></data>"));
    auto hole = std::make_shared<CHole>(kShape);
    hole->Resize(15, 9);
    ASSERT_NE(hole->GetBonus(), nullptr);
    EXPECT_EQ(hole->GetBonus()->GetBonusID(), "none");
    EXPECT_TRUE(hole->GetChildren().empty());

    k7::CBonus given(0, 0, 1000, "coin");
    hole->SetBonus(&given);
    k7::CBonus* shown = hole->GetBonus();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, &given);
    EXPECT_EQ(shown->GetBonusID(), "coin");
    // (7.5 - 3, 4.5 - 2) with integer halves of the 6 x 4 picture.
    EXPECT_EQ(shown->GetRect(), Brisk::FRect(4.5f, 2.5f, 6, 4));
    EXPECT_EQ(hole->GetChildren().size(), 1u);

    hole->SetBonus(&given);
    hole->UpdateF(0);
    EXPECT_EQ(hole->GetChildren().size(), 1u);
    EXPECT_NE(hole->GetBonus(), shown);

    hole->SetBonus(nullptr);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot add widget to CHole!: no bonus given"});
}

}  // namespace
}  // namespace boardtest
