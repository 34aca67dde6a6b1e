/*
 * Tests CCursor, the widget that carries a shape on the mouse. They cover centring the carried
 * shape on the pointer, also inside nested compositions, and refusing a second shape, a null shape
 * or one that already has a parent. They also cover ClearShape, the HideShape fade and drawing
 * while disabled. Make builds each cursor from a one-line template, and the shapes come from the
 * fixture's Block. Failures are read from the recorded message boxes in Texts().
 */
#include <memory>
#include <string>

#include "engine/app/WidgetManager.h"
#include "game/board/CCursor.h"
#include "game/board/tests/ConveyorFixture.h"

namespace {

using k7::CCursor;
using wv::gui::CWidgetComposition;

class CursorTest : public conveyortest::ConveyorTest {
protected:
    std::shared_ptr<CCursor> Make() { return std::make_shared<CCursor>(templates.Load("<cursor id='hand'/>", "cursor")); }

    // The middle of the shape in the coordinates of the root of its tree.
    static Brisk::BriskVector2 Middle(const k7::CShape& shape) {
        // GetAbsPos is the shape's corner in the root's frame; adding half the size gives the
        // point the pointer should be on.
        const Brisk::BriskVector2 pos = shape.GetAbsPos();
        return Brisk::BriskVector2(pos.x + shape.GetRect().width * 0.5f, pos.y + shape.GetRect().height * 0.5f);
    }
};

// With the pointer at (300, 200), a 60 x 40 shape goes to (300 - 30, 200 - 20) = (270, 180). After
// the drag to (100, 50) it is at (70, 30).
TEST_F(CursorTest, TheCarriedShapeIsCentredOnTheMousePoint) {
    auto cursor = Make();
    EXPECT_EQ(cursor->GetId(), "hand");
    cursor->MouseMove(300, 200);
    auto shape = Block(101, 60, 40);
    cursor->SetShape(shape);
    EXPECT_EQ(cursor->GetShape(), shape);
    EXPECT_EQ(shape->GetParent(), cursor.get());
    EXPECT_EQ(shape->GetRect(), Brisk::FRect(270, 180, 60, 40));
    cursor->MouseDrag(100, 50);
    EXPECT_EQ(shape->GetRect(), Brisk::FRect(70, 30, 60, 40));
    EXPECT_EQ(cursor->GetMouseX(), 100.0f);
}

// The board sits in nested compositions away from the window's corner: the
// shape's middle still lands on the pointer, whether it moved (events pass
// down the tree) or the engine is asked (UpdateCoords), and also for a cursor
// that is not at 0, 0 of its parent.
TEST_F(CursorTest, CarryingWorksThroughNestedCompositionsAtAnOffset) {
    // One cursor at its parent's origin and one at (20, 10), so a cursor offset cannot hide behind
    // the parents' offsets.
    struct Case {
        float cursorX, cursorY;
    } cases[] = {{0, 0}, {20, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursorX);
        auto root = std::make_shared<CWidgetComposition>("root", 0);
        auto screen = std::make_shared<CWidgetComposition>("screen", 0);
        auto board = std::make_shared<CWidgetComposition>("board", 0);
        // The screen's (30, 20) plus the board's (70, 30) put the board's origin at (100, 50) in
        // the root's frame.
        screen->MoveTo(30, 20);
        board->MoveTo(70, 30);
        root->AddWidget(screen);
        screen->AddWidget(board);
        auto cursor = Make();
        cursor->MoveTo(c.cursorX, c.cursorY);
        cursor->Resize(800, 600);
        board->AddWidget(cursor);
        fwtest::Log log;
        cursor->AddWidget(std::make_shared<fwtest::RecordingWidget>(&log, "probe", 0));

        auto shape = Block(101, 60, 40);
        root->MouseMove(400, 250);
        // (400, 250) minus (100, 50) gives (300, 200) in the board's frame, whatever the cursor's
        // own position is.
        EXPECT_EQ(cursor->GetMouseX(), 300.0f);  // in the board's frame
        EXPECT_EQ(cursor->GetMouseY(), 200.0f);
        cursor->SetShape(shape);
        EXPECT_EQ(Middle(*shape), Brisk::BriskVector2(400, 250));
        root->MouseDrag(410, 260);
        EXPECT_EQ(Middle(*shape), Brisk::BriskVector2(410, 260));
        // The cursor passes the events on to its other children.
        ASSERT_FALSE(log.empty());
        // The probe gets coordinates in the cursor's own frame, so the cursor's offset is taken
        // off.
        EXPECT_EQ(log[0], fwtest::Entry("probe", "MouseMove", 300 - int(c.cursorX), 200 - int(c.cursorY)));
        EXPECT_EQ(log.back(), fwtest::Entry("probe", "MouseMove", 310 - int(c.cursorX), 210 - int(c.cursorY)));

        // UpdateCoords reads the pointer from the widget manager, not from an event: (500, 300)
        // minus the board's (100, 50) gives (400, 250).
        app->GetWidgetManager()->PointerMoved(500, 300);
        cursor->UpdateCoords();
        EXPECT_EQ(cursor->GetMouseX(), 400.0f);
        EXPECT_EQ(cursor->GetMouseY(), 250.0f);
        EXPECT_EQ(Middle(*shape), Brisk::BriskVector2(500, 300));
    }
}

// While a shape is carried, another shape is ignored and stays without a parent, and a null shape
// is ignored too, with no message. After ClearShape, the next shape is taken and the old one no
// longer has a parent.
TEST_F(CursorTest, SetShapeWhileCarryingKeepsTheCarriedShape) {
    auto cursor = Make();
    auto first = Block(101, 60, 40), second = Block(102, 60, 40);
    cursor->SetShape(first);
    cursor->SetShape(second);
    EXPECT_EQ(cursor->GetShape(), first);
    EXPECT_EQ(first->GetParent(), cursor.get());
    EXPECT_EQ(second->GetParent(), nullptr);
    cursor->SetShape(nullptr);
    EXPECT_EQ(cursor->GetShape(), first);

    cursor->ClearShape();
    cursor->SetShape(second);
    EXPECT_EQ(cursor->GetShape(), second);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_TRUE(Texts().empty());
}

// Both refusals show a message starting with "Error in SetShape: ". For a shape that already has a
// parent, the message names that parent's id, and the shape stays where it is.
TEST_F(CursorTest, AShapeHeldElsewhereOrNoShapeIsReportedAndNotCarried) {
    auto cursor = Make();
    cursor->SetShape(nullptr);
    EXPECT_EQ(cursor->GetShape(), nullptr);
    ASSERT_EQ(Texts().size(), 1u);
    // rfind with start 0 can only match at position 0, so this checks the prefix.
    EXPECT_EQ(Texts()[0].rfind("Error in SetShape: ", 0), 0u);

    auto holder = std::make_shared<CWidgetComposition>("belt", 0);
    auto shape = Block(101, 60, 40);
    holder->AddWidget(shape);
    cursor->SetShape(shape);
    EXPECT_EQ(cursor->GetShape(), nullptr);
    EXPECT_EQ(shape->GetParent(), holder.get());
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1].rfind("Error in SetShape: ", 0), 0u);
    EXPECT_NE(Texts()[1].find("belt"), std::string::npos);
}

// Clearing during a HideShape fade also ends the fade. After one update the cursor has no children
// left.
TEST_F(CursorTest, ClearShapeDropsTheShapeAndStopsTheFade) {
    auto cursor = Make();
    cursor->ClearShape();  // empty: nothing
    auto shape = Block(101, 60, 40);
    cursor->SetShape(shape);
    cursor->HideShape(200.0f);
    cursor->ClearShape();
    EXPECT_EQ(cursor->GetShape(), nullptr);
    EXPECT_EQ(shape->GetParent(), nullptr);
    EXPECT_FALSE(cursor->IsFading());
    cursor->UpdateF(0.0f);
    EXPECT_TRUE(cursor->GetChildren().empty());
    EXPECT_TRUE(Texts().empty());
}

// A length of 0 leaves the alpha at 255 with no fade. With 200 ms, after 100 ms the alpha is 255 *
// 100 / 200 = 127.5, stored as 127; at 200 ms it reaches 0 and the fade ends. A single 250 ms step
// longer than the fade goes straight to 0.
TEST_F(CursorTest, HideShapeFadesTheCarriedShape) {
    struct Step {
        float elapsed;
        int alpha;
        bool fading;
    };
    struct Case {
        float length;
        std::vector<Step> steps;
    } cases[] = {
        {0, {{100, 255, false}}},
        {200, {{100, 127, true}, {100, 0, false}, {100, 0, false}}},
        {200, {{250, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        auto cursor = Make();
        auto shape = Block(101, 60, 40);
        cursor->SetShape(shape);
        cursor->HideShape(c.length);
        for (const Step& s : c.steps) {
            cursor->UpdateF(s.elapsed);
            EXPECT_EQ(shape->GetImage().GetColor(), Brisk::Color(255, 255, 255, s.alpha));
            EXPECT_EQ(cursor->IsFading(), s.fading);
        }
        EXPECT_EQ(cursor->GetShape(), shape);  // faded out, still carried
    }
}

// The carried shape is drawn centred on the pointer at (10, 10), so it covers (9, 9) to (10, 10).
// Disabling the cursor leaves the canvas unchanged.
TEST_F(CursorTest, ADisabledCursorDrawsNothing) {
    auto cursor = Make();
    cursor->MouseMove(10, 10);
    cursor->SetShape(std::make_shared<k7::CShape>(shapetest::kShapeA, Brisk::Color(255, 255, 255)));
    shapetest::Canvas enabled(20, 20, 0xFF000000), disabled(20, 20, 0xFF000000);
    cursor->Draw(enabled.g.get());
    EXPECT_EQ(enabled.Bounds(), Brisk::Rect(9, 9, 2, 2));
    cursor->Disable(true);
    cursor->Draw(disabled.g.get());
    EXPECT_EQ(disabled.Bounds(), Brisk::Rect());
}

}  // namespace
