// Sliders: value limits, thumb placement, dragging, clicks on the track,
// the caption and template keys.
#include <cmath>

#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CSliderWidget.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"

using wv::gui::CFont;
using wv::gui::CImage;
using wv::gui::CInsets;
using wv::gui::CSliderWidget;
using namespace wtest;

namespace {

using Strings = std::vector<std::string>;

// A 200 x 10 track with insets of 10 at the left and right and a 20 x 30
// thumb: the thumb runs from x = 10 (value 0) to x = 170 (value 1).
class SliderTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        parent = std::make_shared<ActionLog>();
        slider = std::make_shared<CSliderWidget>(CImage("track"), CImage("knob"), CFont(&TestResources::Get().Font()),
                                                 "Volume", CInsets(10, 0, 10, 0), "vol", 0);
        parent->AddWidget(slider);
    }
    float ThumbX() const { return slider->GetThumb()->GetRect().x; }
    std::shared_ptr<ActionLog> parent;
    std::shared_ptr<CSliderWidget> slider;
};

TEST_F(SliderTest, PartsAndCaption) {
    EXPECT_EQ(slider->GetTypeId(), "CSliderWidget");
    EXPECT_EQ(slider->GetRect(), Brisk::FRect(0, 0, 200, 10));
    EXPECT_EQ(ThumbX(), 10);
    EXPECT_TRUE(slider->GetTrack()->GetImage().GetFlags() & CImage::box_image);
    EXPECT_TRUE(slider->GetThumb()->IsEnabled() && slider->GetTrack()->IsEnabled());
    // Input reaches the thumb before the caption and the track.
    const auto& children = slider->GetChildren();
    EXPECT_EQ(children.front().get(), slider->GetThumb().get());
    EXPECT_EQ(children.back().get(), slider->GetTrack().get());
    // "Volume" is 60 x 20 and sits centred above the slider.
    EXPECT_EQ(slider->GetLabel()->GetRect(), Brisk::FRect(70, -20, 60, 20));
    slider->SetLabelDistance(5);
    EXPECT_EQ(slider->GetLabel()->GetRect().y, -25);
    slider->Resize(300, 10);
    EXPECT_EQ(slider->GetLabel()->GetRect().x, 120);
    EXPECT_EQ(slider->GetTrack()->GetRect().width, 300);
    slider->SetLabelColor(Brisk::Color(1, 2, 3));
    EXPECT_EQ(slider->GetLabel()->GetColor(), Brisk::Color(1, 2, 3));
}

TEST_F(SliderTest, SetFromCodeIsLimitedAndAlwaysReported) {
    struct Case {
        float in, value, thumbX;
    };
    const Case cases[] = {{0.5f, 0.5f, 90},  {1.0f, 1.0f, 170}, {1.0f, 1.0f, 170}, {1.5f, 1.0f, 170},
                          {-2.0f, 0.0f, 10}, {NAN, 0.0f, 10},   {0.25f, 0.25f, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        slider->SetValue(c.in);
        EXPECT_EQ(slider->GetValue(), c.value);
        EXPECT_EQ(ThumbX(), c.thumbX);
        EXPECT_EQ(parent->Take(), Strings{"value_changed:vol"});
    }
    // Without a parent nothing is reported, and nothing fails.
    parent->RemoveWidget(slider.get());
    slider->SetValue(0.75f);
    EXPECT_EQ(slider->GetValue(), 0.75f);
    EXPECT_TRUE(parent->Take().empty());
}

TEST_F(SliderTest, DraggingTheThumb) {
    struct Step {
        char event;  // d left press, r right press, g drag, u left release, m move
        int x;
        float value;
        float thumbX;
        size_t reports;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A press 5 pixels into the thumb keeps that grip while dragging.
    const Case cases[] = {
        {"drag within the range",
         {{'d', 15, 0, 10, 0}, {'g', 105, 0.5625f, 100, 1}, {'g', 95, 0.5f, 90, 1}, {'u', 95, 0.5f, 90, 0}}},
        {"past either end", {{'d', 15, 0, 10, 0}, {'g', 500, 1, 170, 1}, {'g', 600, 1, 170, 1}, {'g', -50, 0, 10, 1}}},
        {"released: dragging no more", {{'d', 15, 0, 10, 0}, {'u', 15, 0, 10, 0}, {'g', 105, 0, 10, 0}}},
        {"a move without a button ends it", {{'d', 15, 0, 10, 0}, {'m', 15, 0, 10, 0}, {'g', 105, 0, 10, 0}}},
        {"a right press does not grip", {{'r', 15, 0, 10, 0}, {'g', 105, 0, 10, 0}}},
        {"a press beside the thumb does not grip", {{'d', 40, 0, 10, 0}, {'g', 105, 0, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slider->SetValue(0);
        slider->MouseMove(500, 500);
        parent->Take();
        for (const Step& s : c.steps) {
            switch (s.event) {
                case 'd': slider->MouseDown(s.x, 20, 0, 0); break;
                case 'r': slider->MouseDown(s.x, 20, 1, 0); break;
                case 'g': slider->MouseDrag(s.x, 20); break;
                case 'u': slider->MouseUp(s.x, 20, 0); break;
                case 'm': slider->MouseMove(s.x, 20); break;
            }
            EXPECT_FLOAT_EQ(slider->GetValue(), s.value) << s.event << " " << s.x;
            EXPECT_FLOAT_EQ(ThumbX(), s.thumbX) << s.event << " " << s.x;
            EXPECT_EQ(parent->Take().size(), s.reports) << s.event << " " << s.x;
        }
    }
}

TEST_F(SliderTest, ClicksOnTheTrack) {
    // The inner track runs from x = 10 to 190, edges included; the thumb
    // (at 50..70 for the value 0.25) would take presses on it first.
    struct Case {
        int x, y, button;
        float value;
        size_t reports;
    };
    const Case cases[] = {
        {10, 5, 0, 0.0f, 1},    // inner left edge
        {190, 5, 0, 1.0f, 1},   // inner right edge, included
        {145, 10, 0, 0.75f, 1}, // bottom edge included
        {130, 5, 1, 0.25f, 0},  // right button
        {5, 5, 0, 0.25f, 0},    // in the left inset
        {195, 5, 0, 0.25f, 0},  // in the right inset
        {130, 11, 0, 0.25f, 0}, // below the track
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        slider->SetValue(0.25f);
        parent->Take();
        EXPECT_FALSE(slider->MouseDown(c.x, c.y, c.button, 0));
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value);
        EXPECT_EQ(parent->Take().size(), c.reports);
    }
}

TEST_F(SliderTest, ThumbWithoutRoomGivesZero) {
    // A thumb as wide as the track, or wider, has no room to move in.
    for (const char* thumbImage : {"red", "track"}) {
        SCOPED_TRACE(thumbImage);
        auto narrow = std::make_shared<CSliderWidget>(CImage("red"), CImage(thumbImage), CFont(), "", CInsets(),
                                                      "n", 0);
        parent->AddWidget(narrow);
        narrow->SetValue(1);
        narrow->MouseDown(5, 5, 0, 0);
        EXPECT_TRUE(narrow->GetThumb()->IsDragging());
        narrow->MouseDrag(100, 5);
        EXPECT_EQ(narrow->GetValue(), 0.0f);
        EXPECT_EQ(narrow->GetThumb()->GetRect().x, 0);
    }
}

TEST_F(SliderTest, DragCursorOverTheThumb) {
    PointerStub pointer;
    slider->MouseMove(100, 20);
    EXPECT_EQ(pointer.TakeRequest(), 0);
    slider->MouseMove(15, 20);
    EXPECT_EQ(pointer.TakeRequest(), 2);
}

TEST_F(SliderTest, TemplateKeys) {
    auto panel = std::make_shared<ActionLog>();
    panel->LoadFromTemplate(Template("<panel><slider_widget id='music' slider_image='track' thumb_image='knob' "
                                     "insets='10 2 10 2' label_font='test' label_text='Vol' value='0.5' "
                                     "label_distance='5' label_color='x80010203' x='3'/></panel>",
                                     "panel"));
    auto music = std::dynamic_pointer_cast<CSliderWidget>(panel->FindWidget("music"));
    ASSERT_TRUE(music);
    // The 10 high track is centred on the 30 high thumb.
    EXPECT_EQ(music->GetRect(), Brisk::FRect(3, 0, 200, 30));
    EXPECT_EQ(music->GetTrack()->GetRect(), Brisk::FRect(0, 10, 200, 10));
    EXPECT_EQ(music->GetThumb()->GetRect(), Brisk::FRect(90, 0, 20, 30));
    EXPECT_EQ(music->GetValue(), 0.5f);
    EXPECT_EQ(music->GetInsets(), CInsets(10, 2, 10, 2));
    EXPECT_EQ(music->GetLabel()->GetRect(), Brisk::FRect(85, -25, 30, 20));
    EXPECT_EQ(music->GetLabel()->GetColor(), Brisk::Color(1, 2, 3, 0x80));
    EXPECT_EQ(music->GetLabelDistance(), 5);

    // Templating again replaces the three parts; without "value" the value
    // stays and is reported; without "label_distance" or "label_color" the
    // defaults come back. A thumb lower than the track is centred on it.
    music->LoadFromTemplate(Template("<s slider_image='knob' thumb_image='track' width='300'/>", "s"));
    EXPECT_EQ(panel->Take(), Strings{"value_changed:music"});
    music->Update(0);
    EXPECT_EQ(music->GetChildren().size(), 3u);
    EXPECT_EQ(music->GetValue(), 0.5f);
    EXPECT_EQ(music->GetLabelDistance(), 0);
    EXPECT_EQ(music->GetLabel()->GetColor(), Brisk::Color(255, 255, 255, 255));
    EXPECT_EQ(music->GetThumb()->GetRect().y, 10);
    // "width" reaches the layout after the template's own keys.
    EXPECT_EQ(music->GetRect(), Brisk::FRect(3, 0, 300, 30));
    EXPECT_EQ(music->GetTrack()->GetRect().width, 300);
    EXPECT_EQ(music->GetThumb()->GetRect().x, 10 + 0.5f * (300 - 20 - 200));
}

}  // namespace
