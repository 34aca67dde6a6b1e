// Scroll bars: layout, value limits, steps, paging, dragging, the wheel and
// template keys.
#include <cmath>

#include "framework/gui/widgets/CButtonWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CScrollWidget.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"

using wv::gui::CImage;
using wv::gui::CScrollWidget;
using namespace wtest;

namespace {

using Strings = std::vector<std::string>;

// A bar 16 wide at (0, 0): the top button at 0..16, the back at 16..116 and
// the bottom button at 116..132. Maximum 10 and page size 2 make the thumb
// 20 high; at the value 4 it covers 56..76.
class ScrollTest : public WidgetTest {
protected:
    // Each test starts from a maximum of 10, a page size of 2 and the value 4. SetUp then ends
    // with the report log emptied.
    void SetUp() override {
        WidgetTest::SetUp();
        parent = std::make_shared<ActionLog>();
        scroll = std::make_shared<CScrollWidget>(CImage("sback"), CImage("sbutton"), CImage("sbutton"),
                                                 CImage("sbutton"), "sc", 0);
        parent->AddWidget(scroll);
        scroll->SetMaxValue(10);
        scroll->SetPageSize(2);
        scroll->SetValue(4);
        // SetValue reports even during set-up, so the log is emptied here and each test counts
        // only its own reports.
        parent->Take();
    }
    Brisk::FRect Thumb() const { return scroll->GetThumb()->GetRect(); }
    // The stub is built before SetUp runs. It makes itself the cursor manager's application, so
    // cursor requests made while hovering can be read back with TakeRequest.
    PointerStub pointer;
    std::shared_ptr<ActionLog> parent;
    std::shared_ptr<CScrollWidget> scroll;
};

TEST_F(ScrollTest, LayoutAndDefaults) {
    EXPECT_EQ(scroll->GetTypeId(), "CScrollWidget");
    // The bar's height comes from its parts: two 16 high buttons and the 100 high back give 132.
    EXPECT_EQ(scroll->GetRect(), Brisk::FRect(0, 0, 16, 132));
    EXPECT_EQ(scroll->GetTopButton()->GetRect(), Brisk::FRect(0, 0, 16, 16));
    EXPECT_EQ(scroll->GetBack()->GetRect(), Brisk::FRect(0, 16, 16, 100));
    EXPECT_EQ(scroll->GetBottomButton()->GetRect(), Brisk::FRect(0, 116, 16, 16));
    // The thumb is 100 * 2 / 10 = 20 high. Its top is 16 + 4 * (100 - 20) / (10 - 2) = 56.
    EXPECT_EQ(Thumb(), Brisk::FRect(0, 56, 16, 20));
    for (const char* id : {"thumb", "top", "bottom", "back"}) EXPECT_TRUE(scroll->FindWidget(id)) << id;

    // A bar built in code starts with a maximum of 1, while one built from a bare template starts
    // with 10.
    CScrollWidget fresh(CImage("sback"), CImage("sbutton"), CImage("sbutton"), CImage("sbutton"), "f", 0);
    EXPECT_EQ(fresh.GetMaxValue(), 1.0f);
    EXPECT_EQ(fresh.GetPageSize(), 1.0f);
    EXPECT_EQ(fresh.GetValue(), 0.0f);

    // The steps ask for the hand cursor, the thumb does not.
    parent->MouseMove(8, 60);
    // The point (8, 60) lies on the thumb (56..76), and (8, 5) lies on the top button.
    EXPECT_EQ(pointer.TakeRequest(), 0);
    parent->MouseMove(8, 5);
    EXPECT_EQ(pointer.TakeRequest(), 1);
}

// A page size of 3 leaves the values 0..7 and a 30 high thumb with 70 pixels of travel, so each
// unit moves the thumb by 10. The value 9 is limited to 7, and -1 and NaN give 0. Setting the same
// value twice still reports.
TEST_F(ScrollTest, SetFromCodeIsLimitedToTheRangeAndAlwaysReported) {
    scroll->SetPageSize(3);
    struct Case {
        float in, value;
    };
    const Case cases[] = {{9, 7}, {-1, 0}, {4, 4}, {4, 4}, {7, 7}, {NAN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        scroll->SetValue(c.in);
        EXPECT_EQ(scroll->GetValue(), c.value);
        EXPECT_EQ(Thumb().y, 16 + c.value * 10);
        EXPECT_EQ(parent->Take(), Strings{"value_changed:sc"});
    }
}

TEST_F(ScrollTest, MaximumAndPageSize) {
    // A new maximum keeps the thumb's relative place; it moves at the next layout.
    scroll->SetMaxValue(20);
    // The value scales with the maximum: 4 * 20 / 10 = 8. SetMaxValue sends no report.
    EXPECT_EQ(scroll->GetValue(), 8);
    EXPECT_EQ(Thumb(), Brisk::FRect(0, 56, 16, 20));
    EXPECT_TRUE(parent->Take().empty());
    scroll->UpdateThumb();
    // After UpdateThumb the thumb is 100 * 2 / 20 = 10 high, and its top is 16 + 8 * 90 / 18 = 56.
    EXPECT_EQ(Thumb(), Brisk::FRect(0, 56, 16, 10));

    struct Case {
        const char* what;
        float maximum, page, value;  // what to set (NAN: leave)
        float gotMaximum, gotPage, gotValue;
        Brisk::FRect thumb;
    };
    // The cases run in order, each starting from the state the case before left. The smaller
    // maximum scales 8 to 8 * 5 / 20 = 2 and keeps the page 0 set earlier. Setting only the
    // maximum or the page resizes the thumb but leaves its top where it was. The last case puts
    // the top at 16 + 3 * 80 / 8 = 46.
    const Case cases[] = {
        {"page above the maximum", NAN, 50, NAN, 20, 20, 8, {0, 56, 16, 100}},
        {"page below 0", NAN, -1, NAN, 20, 0, 8, {0, 56, 16, 0}},
        {"smaller maximum", 5, NAN, NAN, 5, 0, 2, {0, 56, 16, 0}},
        {"negative maximum", -5, NAN, NAN, 0, 0, 0, {0, 56, 16, 0}},
        // With nothing to scroll the thumb fills the back and the value is 0.
        {"maximum 0", 0, 1, 3, 0, 0, 0, {0, 16, 16, 100}},
        {"maximum back from 0", 10, 2, 3, 10, 2, 3, {0, 46, 16, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!std::isnan(c.maximum)) scroll->SetMaxValue(c.maximum);
        if (!std::isnan(c.page)) scroll->SetPageSize(c.page);
        if (!std::isnan(c.value)) scroll->SetValue(c.value);
        EXPECT_EQ(scroll->GetMaxValue(), c.gotMaximum);
        EXPECT_EQ(scroll->GetPageSize(), c.gotPage);
        EXPECT_EQ(scroll->GetValue(), c.gotValue);
        EXPECT_EQ(Thumb(), c.thumb);
    }
    // A NaN maximum is taken as 0, and the value falls to 0 with it.
    scroll->SetMaxValue(NAN);
    EXPECT_EQ(scroll->GetMaxValue(), 0.0f);
    EXPECT_EQ(scroll->GetValue(), 0.0f);
    // Only the two SetValue calls of the table reported.
    EXPECT_EQ(parent->Take().size(), 2u);
}

TEST_F(ScrollTest, InputTable) {
    struct Step {
        char event;  // d left press, m middle press, u left release, g drag, w wheel (x holds the delta)
        int x, y;
        float value;
        size_t reports;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Paging moves by the page size 2, from 4 to 6 or to 2. A button steps by 1 only when the
    // release is over that same button. The middle button and presses on the thumb leave the value
    // alone. In the drag, y = 80 puts the thumb's top at 76, giving (76 - 16) * 8 / 80 = 6; the
    // drags to 500 and -90 are limited to 8 and 0.
    const Case cases[] = {
        {"back below the thumb pages down", {{'d', 8, 100, 6, 1}}},
        {"back above the thumb pages up", {{'d', 8, 30, 2, 1}}},
        {"middle button on the back", {{'m', 8, 100, 4, 0}}},
        {"press on the thumb", {{'d', 8, 60, 4, 0}, {'u', 8, 60, 4, 0}}},
        {"top button steps up", {{'d', 8, 5, 4, 0}, {'u', 8, 5, 3, 1}}},
        {"bottom button steps down", {{'d', 8, 120, 4, 0}, {'u', 8, 120, 5, 1}}},
        {"top button released outside", {{'d', 8, 5, 4, 0}, {'u', 8, 300, 4, 0}}},
        {"bottom button twice", {{'d', 8, 120, 4, 0}, {'u', 8, 120, 5, 1}, {'d', 8, 120, 5, 0}, {'u', 8, 120, 6, 1}}},
        // The pointer grips the thumb 4 pixels below its top.
        {"thumb dragged",
         {{'d', 8, 60, 4, 0}, {'g', 8, 80, 6, 1}, {'g', 8, 500, 8, 1}, {'g', 8, -90, 0, 1}, {'u', 8, -90, 0, 0},
          {'g', 8, 80, 0, 0}}},
        {"drag without a pressed thumb", {{'g', 8, 80, 4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts at 4 with an empty log.
        scroll->SetValue(4);
        parent->Take();
        for (const Step& s : c.steps) {
            pointer.MoveTo(s.x, s.y);
            switch (s.event) {
                // MouseDown returns false in every case, even when the bar acted on the press.
                case 'd': EXPECT_FALSE(parent->MouseDown(s.x, s.y, 0, 0)); break;
                case 'm': EXPECT_FALSE(parent->MouseDown(s.x, s.y, 2, 0)); break;
                case 'u': parent->MouseUp(s.x, s.y, 0); break;
                case 'g': parent->MouseDrag(s.x, s.y); break;
            }
            EXPECT_EQ(scroll->GetValue(), s.value) << s.event << " " << s.y;
            EXPECT_EQ(parent->Take().size(), s.reports) << s.event << " " << s.y;
        }
    }
}

TEST_F(ScrollTest, WheelOverTheBar) {
    struct Case {
        int delta, x, y;
        float value;
    };
    // Each wheel unit moves the value by 1, and a positive delta moves toward 0: a delta of 1
    // gives 3 and -2 gives 6. The points (0, 0) and (16, 132) count as over the bar. One pixel
    // past the right or bottom edge leaves the value at 4.
    const Case cases[] = {{1, 8, 60, 3}, {-2, 8, 60, 6}, {1, 16, 132, 3}, {1, 0, 0, 3}, {1, 17, 60, 4}, {1, 8, 133, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        scroll->SetValue(4);
        parent->Take();
        pointer.MoveTo(c.x, c.y);
        parent->MouseWheel(c.delta);
        EXPECT_EQ(scroll->GetValue(), c.value);
    }
}

TEST_F(ScrollTest, TemplateKeys) {
    CScrollWidget bare(Template("<s/>", "s"));
    // These are the defaults of a template that has no keys.
    EXPECT_EQ(bare.GetMaxValue(), 10.0f);
    EXPECT_EQ(bare.GetValue(), 0.0f);
    EXPECT_EQ(bare.GetPageSize(), 1.0f);
    for (const char* id : {"thumb", "top", "bottom", "back"}) EXPECT_TRUE(bare.FindWidget(id)) << id;

    auto panel = std::make_shared<ActionLog>();
    panel->LoadFromTemplate(Template("<panel><scroll_widget id='bar' back='sback' thumb_image='sbutton' "
                                     "top_button='sbutton' bottom_button='sbutton' max_value='20' value='5' "
                                     "page_size='4' x='30'/></panel>",
                                     "panel"));
    auto bar = std::dynamic_pointer_cast<CScrollWidget>(panel->FindWidget("bar"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetRect(), Brisk::FRect(30, 0, 16, 132));
    EXPECT_EQ(bar->GetValue(), 5.0f);
    EXPECT_EQ(bar->GetPageSize(), 4.0f);
    // The thumb is 100 * 4 / 20 = 20 high. Its top is 16 + 5 * 80 / (20 - 4) = 41.
    EXPECT_EQ(bar->GetThumb()->GetRect(), Brisk::FRect(0, 16 + 25, 16, 20));
    EXPECT_EQ(bar->GetBottomButton()->GetRect().y, 116);

    // Templating again replaces the four parts.
    auto oldThumb = bar->GetThumb();
    bar->LoadFromTemplate(Template("<s back='sback' thumb_image='sbutton' top_button='sbutton' "
                                   "bottom_button='sbutton'/>",
                                   "s"));
    EXPECT_NE(bar->GetThumb(), oldThumb);
    // The replaced thumb is detached from the bar.
    EXPECT_EQ(oldThumb->GetParent(), nullptr);
    bar->Update(0);
    // Finding the new thumb by its id is checked only after Update(0).
    EXPECT_EQ(bar->FindWidget("thumb"), bar->GetThumb());
}

}  // namespace
