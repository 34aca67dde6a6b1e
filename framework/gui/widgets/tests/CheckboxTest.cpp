// Check boxes: the two halves of the picture, toggling by clicks on the box
// and on the caption, caption placement, and the caption as a sibling.
#include "framework/gui/widgets/CCheckboxWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"

using wv::gui::CCheckboxWidget;
using wv::gui::CFont;
using wv::gui::CImage;
using namespace wtest;

namespace {

using Strings = std::vector<std::string>;

// A 20 x 20 box at (100, 50) with the caption "Sound" (50 x 20) at its right.
class CheckboxTest : public WidgetTest {
protected:
    // The box joins the parent before it moves; its caption follows the move to 100 + 20 + 5 =
    // 125.
    void SetUp() override {
        WidgetTest::SetUp();
        parent = std::make_shared<ActionLog>();
        box = std::make_shared<CCheckboxWidget>(CImage("check"), CFont(&TestResources::Get().Font()), "Sound", "cb",
                                                0);
        parent->AddWidget(box);
        box->MoveTo(100, 50);
    }
    // The index of the one visible half (-1 when that is not so).
    int ShownHalf() const {
        // Gives -1 when both halves or neither are visible.
        const bool first = box->GetImage(0)->IsVisible(), second = box->GetImage(1)->IsVisible();
        return first == second ? -1 : (first ? 0 : 1);
    }
    // True when the caption is a child of the box's own parent, a sibling of the box rather than
    // its child.
    bool CaptionAttached() const { return box->GetLabel()->GetParent() == parent.get(); }
    std::shared_ptr<ActionLog> parent;
    std::shared_ptr<CCheckboxWidget> box;
};

// The "check" picture is 40 x 20: the left half is shown unchecked, the right half checked, each
// at the box's origin. The canvas checks find the unchecked half filling its rectangle red and the
// checked half green.
TEST_F(CheckboxTest, BoxIsHalfThePictureAndTheCaptionASibling) {
    EXPECT_EQ(box->GetTypeId(), "CCheckboxWidget");
    EXPECT_EQ(box->GetRect(), Brisk::FRect(100, 50, 20, 20));
    EXPECT_EQ(box->GetImage(0)->GetImage().GetSourceRect(), Brisk::Rect(0, 0, 20, 20));
    EXPECT_EQ(box->GetImage(1)->GetImage().GetSourceRect(), Brisk::Rect(20, 0, 20, 20));
    EXPECT_EQ(box->GetImage(1)->GetRect(), Brisk::FRect(0, 0, 20, 20));
    EXPECT_EQ(ShownHalf(), 0);
    EXPECT_TRUE(CaptionAttached());
    EXPECT_EQ(box->GetLabel()->GetLayer(), box->GetLayer());
    EXPECT_EQ(box->GetLabel()->GetOwner(), box.get());
    EXPECT_TRUE(box->GetLabel()->IsEnabled());
    EXPECT_EQ(box->GetLabelPos(), CCheckboxWidget::pos_right);
    EXPECT_EQ(box->GetLabelDistance(), 5);

    // Only the pixels of the current half are drawn.
    Canvas canvas(200, 100);
    parent->Draw(canvas.g.get());
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(100, 50, 20, 20), 0xFFFF0000));
    box->Check(true);
    canvas.Clear();
    parent->Draw(canvas.g.get());
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(100, 50, 20, 20), 0xFF00FF00));
}

// Steps run in order on one box, each toggling from the last. The box spans x 100 to 119, so 120
// misses, and the caption spans 125 to 174. Only the left button toggles; each toggle reports
// "checked:cb" whichever way it goes, and MouseDown still returns false.
TEST_F(CheckboxTest, ClicksToggleAndReport) {
    struct Step {
        const char* what;
        int x, y, button;
        bool checked;
        Strings reported;
    };
    const Step steps[] = {
        {"left on the box", 105, 55, 0, true, {"checked:cb"}},
        {"left on the box again", 119, 69, 0, false, {"checked:cb"}},
        {"right on the box", 105, 55, 1, false, {}},
        {"left beside the box", 120, 55, 0, false, {}},
        {"left on the caption", 130, 60, 0, true, {"checked:cb"}},
        {"left on the caption again", 174, 60, 0, false, {"checked:cb"}},
        {"right on the caption", 130, 60, 1, false, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_FALSE(parent->MouseDown(s.x, s.y, s.button, 0));
        EXPECT_EQ(box->IsChecked(), s.checked);
        EXPECT_EQ(ShownHalf(), int(s.checked));
        EXPECT_EQ(parent->Take(), s.reported);
    }
    // Checking from code changes the shown half but reports nothing.
    box->Check(true);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(ShownHalf(), 1);
    EXPECT_TRUE(parent->Take().empty());
}

TEST_F(CheckboxTest, DisabledBoxIgnoresClicksOnItsCaptionToo) {
    // Disabling covers clicks on the caption as well; once enabled again, a caption click toggles
    // the box.
    box->Disable(true);
    parent->MouseDown(105, 55, 0, 0);
    parent->MouseDown(130, 60, 0, 0);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(parent->Take().empty());
    box->Disable(false);
    parent->MouseDown(130, 60, 0, 0);
    EXPECT_TRUE(box->IsChecked());
}

TEST_F(CheckboxTest, CaptionPlacement) {
    struct Case {
        int position;
        float x, y;
        wv::gui::justification::Justification justification;
    };
    using namespace wv::gui::justification;
    // Right: 100 + 20 + 5 = 125, left-justified; left: 100 - 5 - 50 = 45, right-justified. Top and
    // bottom centre the 50-wide caption on the 20-wide box at 100 + (20 - 50) / 2 = 85, at y 50 -
    // 5 - 20 = 25 or 50 + 20 + 5 = 75; the unknown 9 is placed as bottom.
    const Case cases[] = {
        {CCheckboxWidget::pos_right, 125, 50, Left},
        {CCheckboxWidget::pos_left, 45, 50, Right},
        {CCheckboxWidget::pos_top, 85, 25, Center},
        {CCheckboxWidget::pos_bottom, 85, 75, Center},
        {9, 85, 75, Center},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        box->SetLabelPos(c.position);
        EXPECT_EQ(box->GetLabel()->GetRect(), Brisk::FRect(c.x, c.y, 50, 20));
        EXPECT_EQ(box->GetLabel()->GetJustification(), c.justification);
    }
    // The caption follows a move and a new distance.
    box->SetLabelPos(CCheckboxWidget::pos_right);
    box->MoveTo(0, 0);
    // 0 + 20 + 5 = 25; a distance of -3 gives 20 - 3 = 17, overlapping the box.
    EXPECT_EQ(box->GetLabel()->GetRect().x, 25);
    box->SetLabelDistance(-3);
    EXPECT_EQ(box->GetLabel()->GetRect().x, 17);
}

TEST_F(CheckboxTest, HidingAndRemovingCarryTheCaption) {
    box->Check(true);
    box->Hide(true);
    EXPECT_FALSE(box->GetLabel()->IsVisible());
    box->Hide(false);
    EXPECT_TRUE(box->GetLabel()->IsVisible());
    EXPECT_EQ(ShownHalf(), 1);

    // Removing the box takes its caption out of the parent too, so a click where the caption was
    // reports nothing; after an Update the parent has no children left.
    ASSERT_TRUE(parent->RemoveWidget(box.get()));
    EXPECT_FALSE(CaptionAttached());
    parent->MouseDown(130, 60, 0, 0);
    EXPECT_TRUE(parent->Take().empty());
    parent->Update(0);
    EXPECT_TRUE(parent->GetChildren().empty());

    // Re-adding attaches the caption again, with the layer the box was given while detached.
    box->SetLayer(7);
    parent->AddWidget(box);
    EXPECT_TRUE(CaptionAttached());
    EXPECT_EQ(box->GetLabel()->GetLayer(), 7u);
}

TEST_F(CheckboxTest, CaptionOutlivingItsBoxDoesNothing) {
    auto caption = box->GetLabel();
    // With the parent cleared and the box destroyed, the caption has no owner and does not take a
    // click.
    parent->ClearWidgets();
    box.reset();
    EXPECT_EQ(caption->GetOwner(), nullptr);
    EXPECT_FALSE(caption->MouseDown(130, 60, 0, 0));
}

TEST_F(CheckboxTest, HandCursorOverAnEnabledBoxAndOverTheCaption) {
    // The stub holds the pointer last asked for: 1 over the box and over its caption, 0 away from
    // both.
    PointerStub pointer;
    parent->MouseMove(105, 55);
    EXPECT_EQ(pointer.TakeRequest(), 1);
    parent->MouseMove(130, 60);
    EXPECT_EQ(pointer.TakeRequest(), 1);
    parent->MouseMove(10, 10);
    EXPECT_EQ(pointer.TakeRequest(), 0);
}

TEST_F(CheckboxTest, TemplateKeys) {
    struct Case {
        const char* pos;
        int position;
    };
    // The label_pos names are case-sensitive: "LEFT" and an absent key both give the default,
    // right.
    const Case cases[] = {{"left", CCheckboxWidget::pos_left},     {"top", CCheckboxWidget::pos_top},
                          {"bottom", CCheckboxWidget::pos_bottom}, {"right", CCheckboxWidget::pos_right},
                          {"LEFT", CCheckboxWidget::pos_right},    {nullptr, CCheckboxWidget::pos_right}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos ? c.pos : "absent");
        const std::string pos = c.pos ? std::string(" label_pos='") + c.pos + "'" : "";
        CCheckboxWidget made(Template("<c image='check' label_font='test' label_text='Go'" + pos + "/>", "c"));
        EXPECT_EQ(made.GetLabelPos(), c.position);
        EXPECT_EQ(made.GetLabelDistance(), 5);
        EXPECT_EQ(made.GetLabel()->GetColor(), Brisk::Color(255, 255, 255, 255));
    }

    auto panel = std::make_shared<ActionLog>();
    // "Full" is 4 characters, 40 wide, so placed at the left with distance 8 it starts at 100 - 40
    // - 8 = 52.
    panel->LoadFromTemplate(Template("<panel><checkbox_widget id='full' image='check' label_font='test' "
                                     "label_text='Full' label_pos='left' label_distance='8' "
                                     "label_color='x80010203' x='100' y='50'/></panel>",
                                     "panel"));
    auto full = std::dynamic_pointer_cast<CCheckboxWidget>(panel->FindWidget("full"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->GetRect(), Brisk::FRect(100, 50, 20, 20));
    EXPECT_EQ(full->GetLabel()->GetRect(), Brisk::FRect(100 - 40 - 8, 50, 40, 20));
    EXPECT_EQ(full->GetLabel()->GetColor(), Brisk::Color(1, 2, 3, 0x80));
    EXPECT_EQ(full->GetLabel()->GetParent(), panel.get());

    // Templating an attached check box swaps the caption in its parent.
    auto old = full->GetLabel();
    // The old caption leaves both the panel and its box. The new one, at the default right, starts
    // at 125 and is 30 wide, so a click at 130 toggles the box.
    full->LoadFromTemplate(Template("<c image='check' label_font='test' label_text='New'/>", "c"));
    EXPECT_EQ(old->GetParent(), nullptr);
    EXPECT_EQ(old->GetOwner(), nullptr);
    EXPECT_EQ(full->GetLabel()->GetParent(), panel.get());
    EXPECT_EQ(full->GetLabel()->GetText(), "New");
    panel->MouseDown(130, 60, 0, 0);
    EXPECT_EQ(panel->Take(), Strings{"checked:full"});
}

}  // namespace
