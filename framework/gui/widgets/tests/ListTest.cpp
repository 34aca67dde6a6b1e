// Lists: lines from templates and code, the scroll bar that shows when they
// do not fit, scrolling, selection, hover colours and drawing.
#include <functional>
#include <stdexcept>

#include "framework/gui/widgets/CButtonWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CListWidget.h"
#include "framework/gui/widgets/CScrollWidget.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"

using wv::gui::CListWidget;
using namespace wtest;

namespace {

using Strings = std::vector<std::string>;

const Brisk::Color kNormal(1, 1, 1), kSelected(2, 2, 2), kOver(3, 3, 3), kBar(0, 0, 255);

// A list on a 200 x 110 back with the 16 wide scroll bar at its right, the
// test font (lines 20 high), insets left 4, top 5, bottom 5: five lines fit.
// The lines are 196 wide; line i covers y = 5 + 20 i .. 25 + 20 i of the list.
class ListTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        parent = std::make_shared<ActionLog>();
        list = Make("lines='red green  blue'");
    }
    std::shared_ptr<CListWidget> Make(const std::string& keys) {
        parent->ClearWidgets();
        parent->LoadFromTemplate(Template(
            "<panel><list_widget id='list' font='test' insets='4 5 0 5' back='panel' scroll_back='sback' "
            "scroll_thumb='sbutton' scroll_top_button='sbutton' scroll_bottom_button='sbutton' "
            "color_text_normal='xFF010101' color_text_selected='xFF020202' color_text_over='xFF030303' "
            "color_selection='xFF0000FF' " +
                keys + "/></panel>",
            "panel"));
        auto made = std::dynamic_pointer_cast<CListWidget>(parent->FindWidget("list"));
        EXPECT_TRUE(made);
        parent->Take();
        return made;
    }
    Strings Lines() const {
        Strings out;
        for (unsigned i = 0; i < list->EnumLines(); ++i) out.push_back(list->GetLine(i));
        return out;
    }
    Brisk::Color Colour(unsigned line) const { return list->GetLineLabel(line)->GetColor(); }
    // The y of every drawn line's text, in the order drawn.
    std::vector<int> DrawnTops() {
        TestFont& font = TestResources::Get().Font();
        font.runs.clear();
        Canvas canvas(240, 120);
        parent->Draw(canvas.g.get());
        std::vector<int> tops;
        for (const TestFont::Run& r : font.runs) tops.push_back(r.y);
        return tops;
    }
    std::shared_ptr<ActionLog> parent;
    std::shared_ptr<CListWidget> list;
};

TEST_F(ListTest, TemplateBuildsTheList) {
    EXPECT_EQ(list->GetTypeId(), "CListWidget");
    EXPECT_EQ(Lines(), (Strings{"red", "green", "", "blue"}));
    EXPECT_EQ(list->GetRect(), Brisk::FRect(0, 0, 216, 110));
    EXPECT_EQ(list->GetBack()->GetRect(), Brisk::FRect(0, 0, 200, 110));
    EXPECT_TRUE(list->GetBack()->GetImage().GetFlags() & wv::gui::CImage::box_image);
    EXPECT_EQ(list->GetScroll()->GetRect(), Brisk::FRect(200, 0, 16, 110));
    EXPECT_EQ(list->GetLineLabel(3)->GetRect(), Brisk::FRect(0, 60, 196, 20));
    EXPECT_EQ(list->GetLineLabel(3)->GetFlags(), wv::gui::CLabelWidget::single_line);
    // The lines show the label's white until a pointer event colours them.
    EXPECT_EQ(Colour(0), Brisk::Color(255, 255, 255, 255));
    parent->MouseMove(500, 500);
    EXPECT_EQ(Colour(0), kNormal);
    EXPECT_EQ(list->GetColors(), (std::vector<Brisk::Color>{kNormal, kSelected, kOver, kBar}));
    EXPECT_EQ(list->GetJustification(), wv::gui::justification::Left);
    EXPECT_FALSE(list->GetScroll()->IsVisible());
    EXPECT_FALSE(list->GetScroll()->IsEnabled());

    // Five lines fit; the sixth brings the scroll bar.
    list->AddLine("five");
    EXPECT_FALSE(list->GetScroll()->IsVisible());
    EXPECT_EQ(list->GetLineLabel(4)->GetRect(), Brisk::FRect(0, 80, 196, 20));
    list->AddLine("six");
    EXPECT_TRUE(list->GetScroll()->IsVisible());
    EXPECT_TRUE(list->GetScroll()->IsEnabled());
    EXPECT_EQ(list->GetScroll()->GetMaxValue(), 6.0f);
    EXPECT_EQ(list->GetScroll()->GetPageSize(), 5.0f);

    list->SetJustification(wv::gui::justification::Right);
    EXPECT_EQ(list->GetLineLabel(5)->GetJustification(), wv::gui::justification::Right);
    auto centred = Make("justification='center' lines='a'");
    EXPECT_EQ(centred->GetLineLabel(0)->GetJustification(), wv::gui::justification::Center);
}

TEST_F(ListTest, LinesScrolledByTheScrollBar) {
    for (const char* text : {"e", "f", "g", "h"}) list->AddLine(text);
    // Only the lines in view (a 100-pixel area, lines of 20) are drawn,
    // however many the list holds; the empty line draws no text.
    const std::vector<int> before = DrawnTops();
    ASSERT_EQ(before.size(), 4u);
    auto shifted = [&](float by) {
        std::vector<int> out;
        for (unsigned i = 0; i < list->EnumLines(); ++i) {
            const int top = 20 * int(i) - int(by);
            if (!list->GetLine(i).empty() && top + 20 > 0 && top < 100) out.push_back(before[0] + top);
        }
        return out;
    };
    ASSERT_EQ(before, shifted(0));

    struct Step {
        const char* what;
        char event;  // c click (press and release), d press, w wheel
        int x, y;
        float value;
    };
    PointerStub pointer;
    const Step steps[] = {
        {"bottom button", 'c', 208, 100, 1},
        {"bottom button again", 'c', 208, 100, 2},
        {"top button", 'c', 208, 5, 1},
        {"back below the thumb pages down", 'd', 208, 90, 3},
        {"back above the thumb pages up", 'd', 208, 20, 0},
        {"wheel down over the lines", 'w', 50, 50, 1},
        {"wheel over the scroll bar", 'w', 208, 50, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        pointer.MoveTo(s.x, s.y);
        if (s.event == 'w') {
            parent->MouseWheel(-1);
        } else {
            parent->MouseDown(s.x, s.y, 0, 0);
            if (s.event == 'c') parent->MouseUp(s.x, s.y, 0);
        }
        EXPECT_EQ(list->GetScroll()->GetValue(), s.value);
        EXPECT_EQ(list->GetOffset(), s.value * 20);
        EXPECT_EQ(DrawnTops(), shifted(s.value * 20));
    }
    // Pressing on the scroll bar selected nothing, and the bar's reports end in the list.
    EXPECT_EQ(list->SelectedLine(), CListWidget::kNoLine);
    EXPECT_TRUE(parent->Take().empty());
}

TEST_F(ListTest, PressSelectsTheLineUnderThePointer) {
    struct Case {
        const char* what;
        int x, y, button;
        unsigned selected;
        size_t reports;
    };
    const Case cases[] = {
        {"third line", 50, 50, 0, 2, 1},
        {"third line again", 50, 50, 0, 2, 1},
        {"first line with the right button", 50, 10, 1, 0, 1},
        {"below the last line", 50, 100, 0, 0, 0},
        {"in the left inset", 2, 50, 0, 0, 0},
        {"over the scroll bar", 208, 50, 0, 0, 0},
        {"outside the list", 50, 200, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(parent->MouseDown(c.x, c.y, c.button, 0));
        EXPECT_EQ(list->SelectedLine(), c.selected);
        EXPECT_EQ(parent->Take(), Strings(c.reports, "line_selected:list"));
    }
}

TEST_F(ListTest, HoverColours) {
    PointerStub pointer;
    list->SelectLine(3);
    struct Step {
        const char* what;
        int x, y;
        unsigned hovered;
        std::vector<Brisk::Color> colours;
        int cursor;
    };
    const Step steps[] = {
        {"over the selected line", 50, 70, 3, {kNormal, kNormal, kNormal, kOver}, 1},
        {"out of the list", 50, 200, CListWidget::kNoLine, {kNormal, kNormal, kNormal, kSelected}, 0},
        {"over the second line", 50, 30, 1, {kNormal, kOver, kNormal, kSelected}, 1},
        {"below the lines", 50, 100, CListWidget::kNoLine, {kNormal, kNormal, kNormal, kSelected}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        parent->MouseMove(s.x, s.y);
        EXPECT_EQ(list->HoveredLine(), s.hovered);
        for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(Colour(i), s.colours[i]) << i;
        EXPECT_EQ(pointer.TakeRequest(), s.cursor);
    }
    // A release tracks the pointer too, without asking for a cursor.
    parent->MouseUp(50, 10, 0);
    EXPECT_EQ(list->HoveredLine(), 0u);
    EXPECT_EQ(pointer.TakeRequest(), 0);
}

// The wheel scrolls the lines under a pointer that stays where it is: the
// line now under it lights (and the hand shows over it), not the one that
// was under it before the turn.
TEST_F(ListTest, AWheelTurnLightsTheLineNowUnderThePointer) {
    for (const char* text : {"e", "f", "g", "h"}) list->AddLine(text);
    PointerStub pointer;
    pointer.MoveTo(50, 50);
    parent->MouseMove(50, 50);
    ASSERT_EQ(list->HoveredLine(), 2u);
    pointer.TakeRequest();
    const struct {
        int delta;
        unsigned hovered;
    } turns[] = {{-1, 3}, {-2, 5}, {3, 2}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.delta);
        parent->MouseWheel(turn.delta);
        EXPECT_EQ(list->HoveredLine(), turn.hovered);
        for (unsigned i = 0; i < list->EnumLines(); ++i) EXPECT_EQ(Colour(i), i == turn.hovered ? kOver : kNormal) << i;
        EXPECT_EQ(pointer.TakeRequest(), 1);
    }
}

TEST_F(ListTest, SelectionAndHoverFollowRemovals) {
    // The text of line i is drawn at top + 20 i.
    const int top = DrawnTops().at(0);
    struct Case {
        const char* what;
        unsigned selectFirst, hoverY;  // hoverY: a pointer move before (0 for none)
        int remove;                    // -1: ClearLines
        unsigned selected, hovered;
        Strings reported;
    };
    const unsigned none = CListWidget::kNoLine;
    const Case cases[] = {
        {"the last line, selected", 3, 0, 3, 2, none, {"line_selected:list"}},
        {"a line before the selected one", 3, 70, 0, 2, 2, {}},
        {"the selected line in the middle", 1, 10, 1, 1, 0, {}},
        {"a line after the selected one", 2, 0, 3, 2, none, {}},
        {"the hovered line", none, 50, 2, none, none, {}},
        {"past the end", 1, 30, 9, 1, 1, {}},
        {"all lines", 3, 70, -1, none, none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list = Make("lines='red green  blue'");
        if (c.selectFirst != none) list->SelectLine(c.selectFirst);
        if (c.hoverY) parent->MouseMove(50, int(c.hoverY));
        parent->Take();
        if (c.remove < 0)
            list->ClearLines();
        else
            list->RemoveLine(unsigned(c.remove));
        EXPECT_EQ(list->SelectedLine(), c.selected);
        EXPECT_EQ(list->HoveredLine(), c.hovered);
        EXPECT_EQ(parent->Take(), c.reported);
        std::vector<int> tops;
        for (unsigned i = 0; i < list->EnumLines(); ++i) {
            EXPECT_EQ(list->GetLineLabel(i)->GetRect().y, 20.0f * float(i)) << i;
            if (!list->GetLine(i).empty()) tops.push_back(top + 20 * int(i));
        }
        EXPECT_EQ(DrawnTops(), tops);
    }
    // The removed line took its own text along.
    list = Make("lines='red green  blue'");
    list->SelectLine(3);
    list->RemoveLine(0);
    EXPECT_EQ(list->GetLine(list->SelectedLine()), "blue");
    // The only line, selected, removed: nothing is selected.
    list = Make("lines='one'");
    list->SelectLine(0);
    list->RemoveLine(0);
    EXPECT_EQ(list->SelectedLine(), none);
    EXPECT_EQ(parent->Take().size(), 1u);

    // Lines added after a clear are neither selected nor hovered by the
    // indices of the lines that went.
    list = Make("lines='red green  blue'");
    list->SelectLine(3);
    parent->MouseMove(50, 50);
    list->ClearLines();
    for (const char* text : {"e", "f", "g", "h"}) list->AddLine(text);
    EXPECT_EQ(list->SelectedLine(), none);
    EXPECT_EQ(list->HoveredLine(), none);
    parent->MouseMove(500, 500);
    EXPECT_EQ(Colour(3), kNormal);
    Canvas canvas(240, 120);
    parent->Draw(canvas.g.get());
    EXPECT_FALSE(canvas.Filled(Brisk::Rect(10, 65, 180, 20), 0xFF0000FF));
}

TEST_F(ListTest, LookupsAndLimits) {
    auto fresh = Make("");
    EXPECT_EQ(fresh->EnumLines(), 0u);
    EXPECT_EQ(fresh->SelectedLine(), 4294967295u);
    EXPECT_EQ(fresh->FindLine("red"), 4294967295u);
    EXPECT_THROW(fresh->GetLine(0), std::out_of_range);

    list = Make("lines='red green  blue'");
    EXPECT_EQ(list->FindLine("green"), 1u);
    EXPECT_EQ(list->FindLine(""), 2u);
    EXPECT_EQ(list->FindLine("Green"), CListWidget::kNoLine);
    list->SetLine(1, "lime");
    list->SetLine(9, "none");
    EXPECT_EQ(Lines(), (Strings{"red", "lime", "", "blue"}));
    list->SelectLine(4);
    EXPECT_EQ(list->SelectedLine(), CListWidget::kNoLine);
    EXPECT_TRUE(parent->Take().empty());
    EXPECT_THROW(list->GetLine(4), std::out_of_range);

    list->SetColor(6, Brisk::Color(9, 9, 9));
    ASSERT_EQ(list->GetColors().size(), 7u);
    EXPECT_EQ(list->GetColors()[4], Brisk::Color(0, 0, 0, 255));
    list->SetColor(-1, Brisk::Color(9, 9, 9));
    list->SetColor(CListWidget::kMaxColorIndex + 1, Brisk::Color(9, 9, 9));
    EXPECT_EQ(list->GetColors().size(), 7u);
    // A new colour reaches the lines at the next pointer event.
    parent->MouseMove(500, 500);
    list->SetColor(CListWidget::text_normal, Brisk::Color(7, 7, 7));
    EXPECT_EQ(Colour(0), kNormal);
    parent->MouseMove(500, 500);
    EXPECT_EQ(Colour(0), Brisk::Color(7, 7, 7));
}

TEST_F(ListTest, WithoutAFontNothingIsAddedAndNothingFails) {
    parent->ClearWidgets();
    parent->LoadFromTemplate(Template("<panel><list_widget id='list' back='panel' scroll_back='sback' "
                                      "scroll_thumb='sbutton' scroll_top_button='sbutton' "
                                      "scroll_bottom_button='sbutton' lines='a b'/></panel>",
                                      "panel"));
    list = std::dynamic_pointer_cast<CListWidget>(parent->FindWidget("list"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->EnumLines(), 0u);
    list->AddLine("c");
    EXPECT_EQ(list->EnumLines(), 0u);
    list->Resize(100, 50);
    EXPECT_FALSE(list->GetScroll()->IsVisible());
    EXPECT_FALSE(list->GetScroll()->IsEnabled());
    PointerStub pointer;
    pointer.MoveTo(50, 20);
    parent->MouseWheel(-1);
    EXPECT_EQ(list->GetOffset(), 0.0f);
    EXPECT_TRUE(DrawnTops().empty());

    // Nor does a list with nothing but a font.
    CListWidget bare(Template("<l font='test' lines='x'/>", "l"));
    EXPECT_EQ(bare.EnumLines(), 1u);
    EXPECT_EQ(bare.GetRect(), Brisk::FRect(0, 0, 0, 0));
}

TEST_F(ListTest, LinesThatFitAgainAreNotLeftScrolledAway) {
    for (const char* text : {"e", "f", "g", "h"}) list->AddLine(text);
    list->GetScroll()->SetValue(3);
    EXPECT_EQ(list->GetOffset(), 60.0f);
    // Lines removed at the end: the last one left comes down to the foot of
    // the area, never leaving empty rows under it.
    list->RemoveLine(7);
    EXPECT_EQ(list->GetOffset(), 40.0f);
    list->RemoveLine(6);
    EXPECT_EQ(list->GetOffset(), 20.0f);
    EXPECT_EQ(list->GetScroll()->GetValue(), 1.0f);
    list->RemoveLine(5);
    EXPECT_FALSE(list->GetScroll()->IsVisible());
    EXPECT_EQ(list->GetOffset(), 0.0f);
    EXPECT_EQ(list->GetScroll()->GetValue(), 0.0f);
    // With every line in view the wheel has nothing to scroll.
    PointerStub pointer;
    pointer.MoveTo(50, 50);
    parent->MouseWheel(-3);
    EXPECT_EQ(list->GetOffset(), 0.0f);
}

// An area of five and a half lines: the page is those five and a half
// lines, so that the scroll bar's range is exactly the lines' (the last
// line's foot at the area's foot is the bar's end), and a selected line
// comes wholly into view from above or below.
TEST_F(ListTest, SelectedLinesComeIntoViewAndTheLastLineStaysAtTheFoot) {
    for (const char* text : {"e", "f", "g", "h"}) list->AddLine(text);
    list->Resize(200, 120);
    EXPECT_EQ(list->GetScroll()->GetPageSize(), 5.5f);
    list->GetScroll()->SetValue(10);
    EXPECT_EQ(list->GetScroll()->GetValue(), 2.5f);
    EXPECT_EQ(list->GetOffset(), 50.0f) << "the last line's foot at the area's foot";
    const struct {
        unsigned line;
        float offset;
    } selections[] = {{0, 0.0f}, {6, 30.0f}, {4, 30.0f}, {7, 50.0f}, {1, 20.0f}};
    for (const auto& s : selections) {
        list->SelectLine(s.line);
        EXPECT_EQ(list->GetOffset(), s.offset) << s.line;
        EXPECT_EQ(list->GetScroll()->GetValue() * 20.0f, s.offset) << "the thumb follows " << s.line;
    }
}

// However the lines scroll (a selection brought into view, the wheel, the
// bar's buttons, lines added or removed), the thumb stands where the lines
// are: at the top of its trough with the first line at the top, at the foot
// with the last line at the foot, and in proportion between.
TEST_F(ListTest, TheThumbStaysInStepWithTheLines) {
    for (const char* text : {"e", "f", "g", "h"}) list->AddLine(text);
    list->Resize(200, 120);  // five and a half lines in view
    const auto& scroll = list->GetScroll();
    // How far the lines are scrolled (0 first line at the top, 1 last at the
    // foot), and how many pixels the thumb stands off the same share of its
    // trough's room.
    const auto lineShare = [&] {
        const float most = 20.0f * float(list->EnumLines()) - 110.0f;
        return most > 0.0f ? list->GetOffset() / most : 0.0f;
    };
    const auto thumbOff = [&] {
        const Brisk::FRect trough = scroll->GetBack()->GetRect(), thumb = scroll->GetThumb()->GetRect();
        return (thumb.y - trough.y) - lineShare() * (trough.height - thumb.height);
    };
    PointerStub pointer;
    const struct {
        const char* what;
        std::function<void()> act;
        float share;  // of the lines, as scrolled
    } steps[] = {
        {"the last line selected", [&] { list->SelectLine(7); }, 1.0f},
        {"the first line selected", [&] { list->SelectLine(0); }, 0.0f},
        {"a wheel turn down", [&] { pointer.MoveTo(50, 50); parent->MouseWheel(-1); }, 0.4f},
        {"a new last line selected",
         [&] {
             list->AddLine("i");
             list->SelectLine(8);
         },
         1.0f},
        {"the last line removed", [&] { list->RemoveLine(8); }, 1.0f},
        {"the top button", [&] { pointer.MoveTo(208, 5); parent->MouseDown(208, 5, 0, 0); parent->MouseUp(208, 5, 0); },
         0.6f},
        {"the bottom button past the end",
         [&] {
             for (int i = 0; i < 3; ++i) {
                 parent->MouseDown(208, 110, 0, 0);
                 parent->MouseUp(208, 110, 0);
             }
         },
         1.0f},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_NEAR(lineShare(), step.share, 0.001f);
        EXPECT_NEAR(thumbOff(), 0.0f, 1.0f) << "the thumb is not where the lines are";
    }
}

TEST_F(ListTest, SelectionBarBehindTheSelectedLine) {
    list->SelectLine(1);
    Canvas canvas(240, 120);
    parent->Draw(canvas.g.get());
    // Line 1 covers x 4..200, y 25..45 (its text mark sits at x = 4).
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(10, 25, 180, 20), 0xFF0000FF));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(10, 20, 180, 5), 0xFF808080));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(10, 45, 180, 5), 0xFF808080));
    // Scrolled by one line, the bar moves up with it and is clipped at the top inset.
    for (const char* text : {"e", "f", "g", "h"}) list->AddLine(text);
    list->GetScroll()->SetValue(1);
    canvas.Clear();
    parent->Draw(canvas.g.get());
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(10, 5, 180, 20), 0xFF0000FF));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(10, 0, 180, 5), 0xFF808080));
}

}  // namespace
