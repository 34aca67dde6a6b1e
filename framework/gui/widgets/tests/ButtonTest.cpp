// Buttons: states and reported actions, pictures, caption and template keys.
#include "framework/gui/widgets/CButtonWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"

using wv::gui::CButtonWidget;
using wv::gui::CFont;
using wv::gui::CImage;
using namespace wtest;

namespace {

using Strings = std::vector<std::string>;

class ButtonTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        parent = std::make_shared<ActionLog>();
        // The "wide" test picture gives a 50 x 50 button whose four state pictures are 50-pixel
        // cells of it, as the first test checks; the button joins the parent so that its reports
        // reach the log.
        button = std::make_shared<CButtonWidget>(CImage("wide"), CFont(&TestResources::Get().Font()), "ok", "ok", 0);
        parent->AddWidget(button);
    }
    // The state whose picture is the only one shown (-1 when that is not so).
    int ShownPicture() const {
        // Stays -1 when no picture is visible, and returns -1 at once on a second visible one, so
        // 0 to 3 means exactly one picture is shown.
        int shown = -1;
        for (int i = 0; i < CButtonWidget::state_count; ++i) {
            if (!button->GetStateImage(i)->IsVisible()) continue;
            if (shown >= 0) return -1;
            shown = i;
        }
        return shown;
    }
    std::shared_ptr<ActionLog> parent;
    std::shared_ptr<CButtonWidget> button;
};

// Cell i's source rectangle starts at x = 50 i, so state 3 reads (150, 0, 50, 50); a new button
// shows state 0 with a centred caption.
TEST_F(ButtonTest, OneImageIsCutIntoFourStateCells) {
    EXPECT_EQ(button->GetRect(), Brisk::FRect(0, 0, 50, 50));
    for (int i = 0; i < 4; ++i) {
        const CImage& image = button->GetStateImage(i)->GetImage();
        EXPECT_EQ(image.GetSourceRect(), Brisk::Rect(i * 50, 0, 50, 50));
        EXPECT_TRUE(image.GetFlags() & CImage::box_image);
    }
    EXPECT_EQ(ShownPicture(), 0);
    EXPECT_EQ(button->GetLabel()->GetJustification(), wv::gui::justification::Center);
    EXPECT_EQ(button->GetTypeId(), "CButtonWidget");
    // Hiding the button leaves the pictures as the state has them.
    button->Hide(true);
    EXPECT_EQ(ShownPicture(), 0);
}

// States run 0 normal, 1 pointer over, 2 held, 3 disabled. While held and dragged outside, the
// state stays 2 but the picture falls back to 1; a release outside then ends at 0 without a
// "pressed" report. MouseDown never reports the event as taken, for either button.
TEST_F(ButtonTest, StateTable) {
    struct Step {
        char event;  // m move, d down (left), r down (right), g drag, u up
        int x, y;
        int state;
        int picture;
    };
    struct Case {
        const char* name;
        bool disabled;
        std::vector<Step> steps;
        Strings reported;
    };
    const Case cases[] = {
        {"enter, press, release inside, move",
         false,
         {{'m', 10, 10, 1, 1}, {'d', 10, 10, 2, 2}, {'u', 10, 10, 1, 1}, {'m', 11, 10, 1, 1}},
         {"over:ok", "down:ok", "pressed:ok", "over:ok"}},
        {"press, drag out and back, release outside",
         false,
         {{'d', 10, 10, 2, 2}, {'g', 80, 10, 2, 1}, {'g', 20, 10, 2, 2}, {'g', 80, 10, 2, 1}, {'u', 80, 10, 0, 0}},
         {"down:ok"}},
        {"release inside without the mouse known over it", false, {{'u', 10, 10, 1, 1}}, {"over:ok"}},
        {"right press", false, {{'r', 10, 10, 2, 2}}, {"down:ok"}},
        {"move away", false, {{'m', 10, 10, 1, 1}, {'m', 60, 10, 0, 0}}, {"over:ok"}},
        {"press outside", false, {{'d', 60, 10, 0, 0}}, {}},
        {"disabled",
         true,
         {{'m', 10, 10, 3, 3}, {'d', 10, 10, 3, 3}, {'g', 80, 10, 3, 3}, {'u', 10, 10, 3, 3}},
         {"disabled:ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Releasing far outside and then setting the disabled flag resets whatever the previous
        // case left; Take drops what those two calls reported, so each case sees only its own
        // steps.
        button->MouseUp(500, 500, 0);
        button->DisableButton(c.disabled);
        parent->Take();
        for (const Step& s : c.steps) {
            switch (s.event) {
                case 'm': button->MouseMove(s.x, s.y); break;
                case 'd': EXPECT_FALSE(button->MouseDown(s.x, s.y, 0, 0)); break;
                case 'r': EXPECT_FALSE(button->MouseDown(s.x, s.y, 1, 0)); break;
                case 'g': button->MouseDrag(s.x, s.y); break;
                case 'u': button->MouseUp(s.x, s.y, 0); break;
            }
            EXPECT_EQ(button->GetState(), s.state) << s.event << " " << s.x;
            EXPECT_EQ(ShownPicture(), s.picture) << s.event << " " << s.x;
        }
        EXPECT_EQ(parent->Take(), c.reported);
    }
}

// The colour set for the over state reaches the caption as soon as the pointer enters the button.
TEST_F(ButtonTest, LabelTakesTheStateColour) {
    button->SetLabelColor(CButtonWidget::over, Brisk::Color(1, 2, 3));
    button->MouseMove(10, 10);
    EXPECT_EQ(button->GetLabel()->GetColor(), Brisk::Color(1, 2, 3));
}

// Removed while held, the button's release and a later press on the former parent report nothing.
TEST_F(ButtonTest, RemovedDuringInputReportsToNoParent) {
    button->MouseDown(10, 10, 0, 0);
    parent->Take();
    parent->RemoveWidget(button.get());
    button->MouseUp(10, 10, 0);
    // Nor does its former parent hand it further input.
    parent->MouseDown(10, 10, 0, 0);
    EXPECT_TRUE(parent->Take().empty());
}

TEST_F(ButtonTest, SetTextGrowsAsAsked) {
    // Grown to 130 x 56, the button widens by 80: centre moves its left back 40 (to 60), left
    // moves it all 80 (to 20), right keeps 100; the unnamed value 7 lands as expand_left does, and
    // expand_none keeps 50 x 50 at 100.
    struct Case {
        int expand;
        float x, width, height;
    };
    // A 12-character caption needs 120 pixels plus the insets (5 + 5); a
    // button that grows also gains both vertical insets (3 + 3).
    const Case cases[] = {{CButtonWidget::expand_center, 100 - 40, 130, 56},
                          {CButtonWidget::expand_right, 100, 130, 56},
                          {CButtonWidget::expand_left, 100 - 80, 130, 56},
                          {7, 100 - 80, 130, 56},
                          {CButtonWidget::expand_none, 100, 50, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expand);
        CButtonWidget b(CImage("wide"), CFont(&TestResources::Get().Font()), "", "b", 0);
        b.SetInsets(wv::gui::CInsets(5, 3, 5, 3));
        b.MoveTo(100, 10);
        b.SetText("abcdefghijkl", c.expand);
        EXPECT_EQ(b.GetRect(), Brisk::FRect(c.x, 10, c.width, c.height));
        // The caption is the button's height less both vertical insets, 56 - 6 = 50.
        EXPECT_EQ(b.GetLabel()->GetRect().height, c.height - 6);
        EXPECT_EQ(b.GetStateImage(0)->GetRect().height, c.height);
        // A text that fits changes nothing.
        b.SetText("abc", c.expand);
        EXPECT_EQ(b.GetRect(), Brisk::FRect(c.x, 10, c.width, c.height));
        // Only a growing mode sets the caption's fit_size flag.
        EXPECT_EQ(bool(b.GetLabel()->GetFlags() & wv::gui::CLabelWidget::fit_size),
                  c.expand != CButtonWidget::expand_none);
    }
}

// "fit_text" grows a 50 x 50 button at x 100 to its 8-character caption
// (80 + 5 + 5 wide, 50 + 3 + 3 high) the way it names.
TEST_F(ButtonTest, FitTextFromTemplates) {
    // "1" grows like expand_right, while "yes" leaves the size alone; expand_center puts the left
    // at 100 - 40 / 2 = 80.
    struct Case {
        const char* fit;
        Brisk::FRect rect;
    };
    const Case cases[] = {{"expand_left", {60, 0, 90, 56}},   {"expand_center", {80, 0, 90, 56}},
                          {"expand_right", {100, 0, 90, 56}}, {"1", {100, 0, 90, 56}},
                          {"yes", {100, 0, 50, 50}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fit);
        CButtonWidget b(Template(std::string("<b image='wide' label_font='test' label_text='abcdefgh' "
                                             "insets='5 3 5 3' x='100' fit_text='") +
                                     c.fit + "'/>",
                                 "b"));
        EXPECT_EQ(b.GetRect(), c.rect);
    }
}

TEST_F(ButtonTest, TemplateKeys) {
    // Four image ids give one picture per state in order. The label colour key is x, then alpha,
    // red, green and blue in hex, as Color(1, 2, 3, 0x80) shows, and the label starts at the left
    // and top insets (4, 2).
    auto four = std::make_shared<CButtonWidget>(Template(
        "<b image='red green blue grey' label_font='test' label_text='go' insets='4 2 6 8' "
        "label_color='x80010203' state='disabled' id='four'/>",
        "b"));
    EXPECT_EQ(four->GetStateImage(1)->GetImage().GetImageId(), "green");
    EXPECT_EQ(four->GetStateImage(3)->GetImage().GetImageId(), "grey");
    EXPECT_EQ(four->GetRect(), Brisk::FRect(0, 0, 20, 10));
    EXPECT_EQ(four->GetLabel()->GetRect().x, 4);
    EXPECT_EQ(four->GetLabel()->GetRect().y, 2);
    EXPECT_EQ(four->GetState(), CButtonWidget::disabled);
    // The disabled colour defaults to the label colour.
    EXPECT_EQ(four->GetLabel()->GetColor(), Brisk::Color(1, 2, 3, 0x80));
    EXPECT_EQ(four->GetId(), "four");

    // Two blanks make five parts: the whole value is one (unknown) id.
    CButtonWidget odd(Template("<b image='red  green blue grey'/>", "b"));
    EXPECT_EQ(odd.GetStateImage(0)->GetImage().GetImageId(), "red  green blue grey");
    EXPECT_EQ(odd.GetStateImage(0)->GetImage().GetImagePointer(), nullptr);

    // Without insets the 8-character caption needs only 80: half of the 30 extra pixels moves the
    // left to 85, and the height stays 50. The disabled colour given here is used in place of the
    // label colour once the button is disabled.
    CButtonWidget cut(Template("<b image='wide' label_font='test' label_text='abcdefgh' fit_text='expand_center' "
                               "x='100' label_color_disabled='x80040506'/>",
                               "b"));
    EXPECT_EQ(cut.GetRect(), Brisk::FRect(85, 0, 80, 50));
    EXPECT_EQ(cut.GetState(), CButtonWidget::normal);
    cut.DisableButton(true);
    EXPECT_EQ(cut.GetLabel()->GetColor(), Brisk::Color(4, 5, 6, 0x80));
}

}  // namespace
