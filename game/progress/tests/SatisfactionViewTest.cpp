// The satisfaction meter: counting up and down, moving to a set value, the
// slider, glow and red flash, the crop, one drawn frame, the zero periods and
// the pictures a template must name.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/gui/widgets/CImageWidget.h"
#include "game/core/CConstantsStore.h"
#include "game/progress/CSatisfactionView.h"
#include "game/progress/tests/SceneFixture.h"

namespace {

using k7::CSatisfactionView;

// All five picture keys the view requires. One test replaces each key in turn to see construction
// fail.
constexpr const char* kPictures =
    "back_image='track' slider_image='red' glow_image='grey' blue_image='track' red_image='track'";

class SatisfactionViewTest : public scenetest::SceneTest {
protected:
    // Keys missing from the group read as 0, which the zero-period test relies on.
    static void Settings(k7::CConstantsStore::Group group) { k7::LoadSatisfactionConstants(group); }

    std::shared_ptr<CSatisfactionView> Make(const std::string& keys = "left='100' right='300'",
                                            const std::string& pictures = kPictures) {
        const std::string body = "<satisfaction_view id='meter' " + keys + " " + pictures + "/>";
        return std::make_shared<CSatisfactionView>(Template(body, "satisfaction_view"));
    }
    // Brought to state 3 showing `value`.
    static void Shown(CSatisfactionView& view, float value) {
        // A count over 0 ms followed by a 1 ms update is the shortest path to the shown state.
        view.ShowSatisfaction(0.0f, value);
        view.Update(1.0f);
        ASSERT_EQ(view.GetState(), CSatisfactionView::kShown);
    }
    static int Alpha(const std::shared_ptr<wv::gui::CImageWidget>& w) { return w->GetImage().GetColor().alpha; }
};

// One expected point on a timeline: the time since the timeline began, and the displayed value and
// state number expected at that time.
struct Step {
    float at;
    float displayed;
    int state;
};

// Updates by the difference between successive times, so times must ascend. A first step at 0
// checks the state before any time passes.
void RunTimeline(CSatisfactionView& view, const Step* steps, size_t count) {
    float now = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(steps[i].at);
        view.Update(steps[i].at - now);
        now = steps[i].at;
        EXPECT_FLOAT_EQ(view.GetDisplayed(), steps[i].displayed);
        EXPECT_EQ(view.GetState(), steps[i].state);
    }
}

TEST_F(SatisfactionViewTest, TheTemplateBuildsFivePictures) {
    auto view = Make("left='100' right='300' stripex='4' stripey='6'");
    EXPECT_EQ(view->GetId(), "meter");
    const auto& children = view->GetChildren();
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(view->GetBlue()->GetRect().x, 4.0f);
    EXPECT_EQ(view->GetRed()->GetRect().y, 6.0f);
    EXPECT_EQ(view->GetRed()->GetImage().GetColor(), Brisk::Color(0, 0, 0, 0));
    EXPECT_EQ(view->GetState(), CSatisfactionView::kHidden);
    EXPECT_EQ(view->GetTarget(), 0.0f);

    const char* keys[] = {"back_image", "slider_image", "glow_image", "blue_image", "red_image"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        std::string pictures = kPictures;
        // Renaming the key leaves the rest of the string intact. The view then lacks exactly that
        // one picture.
        pictures.replace(pictures.find(key), std::string(key).size(), "other_key");
        try {
            Make("", pictures);
            ADD_FAILURE() << "made without " << key;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Cannot initialize panel or slider!");
        }
    }
}

TEST_F(SatisfactionViewTest, CountingUpAndDownEndsOnItsValue) {
    auto view = Make();
    // The count rises linearly from 0 to 80 over 2000 ms, so 1000 ms shows 40. One update later,
    // at 2010, the state changes from counting (1) to shown (3).
    view->ShowSatisfaction(2000.0f, 80.0f);
    const Step up[] = {{0, 0, 1}, {1000, 40, 1}, {2000, 80, 1}, {2010, 80, 3}, {3000, 80, 3}};
    RunTimeline(*view, up, std::size(up));
    EXPECT_FLOAT_EQ(view->GetTarget(), 80.0f);

    // The jump to 60 is followed by a hide that counts down over 1000 ms, so 500 ms shows 30. The
    // state stays 2 while hiding and becomes 0 once hidden.
    view->SetSatisfaction(60.0f, true);
    view->HideSatisfaction(1000.0f);
    const Step down[] = {{500, 30, 2}, {1000, 0, 2}, {1010, 0, 0}, {2000, 0, 0}};
    RunTimeline(*view, down, std::size(down));
    EXPECT_FLOAT_EQ(view->GetTarget(), 0.0f);
}

TEST_F(SatisfactionViewTest, ASetValueIsApproachedAtTheChangeSpeed) {
    Settings({{"satchangespeed", "10"}});
    auto view = Make();
    Shown(*view, 20.0f);
    // Passing true shows 150 at once, but the target is clamped to 100. The displayed value then
    // falls at 10 per second: 140 after one second and 110 after four, and it stops at 100.
    view->SetSatisfaction(150.0f, true);
    EXPECT_FLOAT_EQ(view->GetDisplayed(), 150.0f);
    EXPECT_FLOAT_EQ(view->GetTarget(), 100.0f);
    const Step fall[] = {{1000, 140, 3}, {4000, 110, 3}, {6000, 100, 3}};
    RunTimeline(*view, fall, std::size(fall));

    // Passing false leaves the display at 100 and clamps the target to 0, so 500 ms later it shows
    // 95.
    view->SetSatisfaction(-5.0f, false);
    EXPECT_FLOAT_EQ(view->GetTarget(), 0.0f);
    const Step rise[] = {{500, 95, 3}};
    RunTimeline(*view, rise, std::size(rise));

    // While counting, the count wins over a set value.
    view->ShowSatisfaction(1000.0f, 50.0f);
    view->SetSatisfaction(90.0f, true);
    // The count runs from 0 to 50 over 1000 ms, so 25 is shown at 500 ms regardless of the set
    // value of 90.
    const Step count[] = {{500, 25, 1}};
    RunTimeline(*view, count, std::size(count));
}

TEST_F(SatisfactionViewTest, TheSliderAndGlowFollowTheValue) {
    auto view = Make();
    view->SetSatisfaction(50.0f, true);
    EXPECT_EQ(view->GetSlider()->GetRect().x, 180.0f);  // (100 - 20) + 200 x 0.5
    EXPECT_EQ(view->GetGlow()->GetRect().x, 180.0f);    // the same size, centred on it
    view->SetSatisfaction(0.0f, true);
    // At 0 and 100 the slider sits at the ends: 100 - 20 and 300 - 20.
    EXPECT_EQ(view->GetSlider()->GetRect().x, 80.0f);
    view->SetSatisfaction(100.0f, true);
    EXPECT_EQ(view->GetSlider()->GetRect().x, 280.0f);
}

TEST_F(SatisfactionViewTest, TheGlowPulsesFromItsLevelUp) {
    Settings({{"glowsatisfaction", "50"}, {"alphavar", "20"}, {"glow_period", "1000"}});
    auto view = Make();
    Shown(*view, 40.0f);
    view->Update(300.0f);
    // At 40, below the glow level of 50, the glow stays at alpha 0 and its timer does not run.
    EXPECT_EQ(Alpha(view->GetGlow()), 0);
    EXPECT_EQ(view->GetGlowTimer(), 0.0f);

    view->SetSatisfaction(60.0f, true);  // 20 + 215 x 10 / 50 - cos(phase) x 20
    const struct {
        float at;
        int alpha;
    } pulse[] = {{0, 43}, {250, 63}, {500, 83}, {1000, 43}};
    float now = 0.0f;
    for (const auto& p : pulse) {
        SCOPED_TRACE(p.at);
        // The entry at 0 is checked without any update, so the pulse's value appears as soon as
        // the level is crossed.
        if (p.at > now) view->Update(p.at - now);
        now = p.at;
        EXPECT_NEAR(Alpha(view->GetGlow()), p.alpha, 1);
    }
    view->SetSatisfaction(45.0f, true);  // below again: the pulse starts over
    EXPECT_EQ(view->GetGlowTimer(), 0.0f);
    EXPECT_EQ(Alpha(view->GetGlow()), 0);
}

TEST_F(SatisfactionViewTest, TheRedLayerFlashesWhenLow) {
    Settings({{"flashsatisfaction", "20"}, {"aflashperiod", "800"}, {"bflashperiod", "200"}});
    auto view = Make();
    view->ShowSatisfaction(100.0f, 10.0f);
    view->Update(50.0f);
    EXPECT_EQ(Alpha(view->GetRed()), 0);  // not while counting
    // 110 ms have now passed against the 100 ms count, so the view is shown.
    view->Update(60.0f);
    ASSERT_EQ(view->GetState(), CSatisfactionView::kShown);
    EXPECT_FLOAT_EQ(view->GetFlashPeriod(), 500.0f);  // (800 - 200) / 20 x 10 + 200
    const struct {
        float at;
        int alpha;
    } flash[] = {{125, 128}, {250, 1}, {375, 127}, {500, 255}};
    float now = 0.0f;
    for (const auto& f : flash) {
        SCOPED_TRACE(f.at);
        view->Update(f.at - now);
        now = f.at;
        EXPECT_NEAR(Alpha(view->GetRed()), f.alpha, 1);
    }
    // Above the flash level the red goes out and its timer starts over.
    view->SetSatisfaction(30.0f, true);
    // A zero update applies the new level without advancing any timer.
    view->Update(0.0f);
    EXPECT_EQ(Alpha(view->GetRed()), 0);
    EXPECT_EQ(view->GetFlashTimer(), 0.0f);
}

TEST_F(SatisfactionViewTest, ZeroPeriodsAndLevelsNeverDivide) {
    // Every key missing: glow and flash both run with periods and levels of 0.
    Settings({{"alphavar", "10"}});
    auto view = Make();
    Shown(*view, 0.0f);
    for (int i = 0; i < 5; ++i) view->Update(10.0f);
    EXPECT_EQ(view->GetFlashPeriod(), 0.0f);
    EXPECT_EQ(Alpha(view->GetRed()), 255);     // stands at the pulse's start
    EXPECT_EQ(Alpha(view->GetGlow()), 0);      // 10 + 235 x 0 - 10
    view->SetSatisfaction(50.0f, true);
    EXPECT_EQ(Alpha(view->GetGlow()), 117);    // 10 + 235 x 0.5 - 10

    // Periods whose integer part is 0, a glow level of 100.
    Settings({{"glowsatisfaction", "100"}, {"glow_period", "0.5"}, {"flashsatisfaction", "20"},
              {"aflashperiod", "0.5"}, {"bflashperiod", "0.5"}, {"alphavar", "nan"}});
    view->SetSatisfaction(100.0f, true);
    view->Update(10.0f);
    // At a glow level of 100 a value of 100 gives full alpha.
    EXPECT_EQ(Alpha(view->GetGlow()), 255);
    view->SetSatisfaction(10.0f, true);
    for (int i = 0; i < 3; ++i) view->Update(10.0f);
    EXPECT_EQ(Alpha(view->GetRed()), 255);
}

TEST_F(SatisfactionViewTest, TheLayersAreCroppedAtTheSliderWithinTheirPictures) {
    auto view = Make("left='0' right='200'");
    const struct {
        float value;
        int width;
    } crops[] = {{50, 90}, {0, 0}, {100, 190}, {150, 200}};  // the slider's centre: 2 d - 10
    for (const auto& c : crops) {
        SCOPED_TRACE(c.value);
        view->SetSatisfaction(c.value, true);
        // All three layers share the same crop, in both source rectangle and widget width.
        for (const auto& layer : {view->GetBack(), view->GetBlue(), view->GetRed()}) {
            EXPECT_EQ(layer->GetImage().GetSourceRect(), Brisk::Rect(0, 0, c.width, 10));
            EXPECT_EQ(layer->GetRect().width, float(c.width));
        }
    }
}

TEST_F(SatisfactionViewTest, AFrameOfTheMeter) {
    Settings({{"glowsatisfaction", "60"}});
    auto view = Make("x='3' y='2' left='20' right='180' stripex='0' stripey='20'",
                     "back_image='wide' slider_image='red' glow_image='grey' blue_image='track' red_image='track'");
    view->SetSatisfaction(50.0f, true);  // slider at 80..100, the bar cut at 90
    wtest::Canvas canvas(210, 60);
    view->Draw(canvas.g.get());
    // Canvas coordinates are the view's own plus its offset of x = 3, y = 2, so the cut at 90
    // lands at canvas x 93.
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect(3, 2, 100, 50));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(3, 12, 50, 8), scenetest::kCells[0]));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(53, 12, 40, 8), scenetest::kCells[1]));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(3, 22, 90, 10), 0xFF808080));  // blue layer
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(83, 2, 20, 10), 0xFFFF0000));  // slider
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(93, 12, 10, 40), 0));          // past the cut
}

}  // namespace
