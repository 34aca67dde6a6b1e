// The god place: fades, satisfaction, the warning flash and its sound, the
// highlight and the sky as values at fixed times, drawn frames, and what
// zero tuning values and a missing sky do.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/widgets/CImageWidget.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/tests/ProgressFixture.h"

namespace progresstest {
namespace {

using k7::CGodPlace;

// A place that notes the sounds it plays.
class RecordingPlace : public CGodPlace {
public:
    using CGodPlace::CGodPlace;
    std::vector<std::string> sounds;

protected:
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
};

class GodPlaceTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        Tune("god_place", kTuning);
    }
    // A 20 x 10 place over the 40 x 10 blue sky.
    std::shared_ptr<RecordingPlace> Make(const std::string& sky = "SKY") {
        return std::make_shared<RecordingPlace>(
            Template("<god_place id='p' width='20' height='10' skyimage='" + sky + "'/>", "god_place"));
    }
    // Shown at once, at the satisfaction given (reached in one tick).
    std::shared_ptr<RecordingPlace> Shown(float satisfaction) {
        auto place = Make();
        place->ShowGod("GOD", 0.0f);
        place->Update(10.0f);
        place->SetSatisfaction(satisfaction);
        place->Update(10.0f);
        return place;
    }
    // The standard tuning with satisfaction that moves in one tick.
    void FastSatisfaction() {
        std::map<std::string, std::string> tuning = kTuning;
        tuning["satchangespeed"] = "100000";
        Tune("god_place", tuning);
    }
    static void Run(CGodPlace& place, int ms) {
        for (int t = 0; t < ms; t += 10) place.Update(10.0f);
    }
    static int SkyAlpha(const CGodPlace& place) { return place.GetSky()->GetImage().GetColor().alpha; }
    static float SkyX(const CGodPlace& place) { return place.GetSky()->GetRect().x; }

    const std::map<std::string, std::string> kTuning = {
        {"dark", "50"}, {"gray", "60"}, {"flash", "30"}, {"aflashperiod", "1000"}, {"bflashperiod", "400"},
        {"satchangespeed", "20"}, {"highlight_color", "255 200 0 0"}};
};

// The fade is taken before the timer moves: the 51st tick starts at 500 ms.
TEST_F(GodPlaceTest, ShowingFadesTheSkyAndTheGodIn) {
    auto place = Make();
    EXPECT_EQ(SkyX(*place), -20.0f);
    EXPECT_EQ(SkyAlpha(*place), 0);
    place->ShowGod("GOD", 1000.0f);
    struct Point {
        int ticks;
        int alpha;
        int state;
    };
    int done = 0;
    for (const Point& p : {Point{1, 0, 1}, Point{50, 124, 1}, Point{51, 127, 1}, Point{100, 252, 1},
                           Point{101, 255, 3}}) {
        Run(*place, (p.ticks - done) * 10);
        done = p.ticks;
        EXPECT_EQ(SkyAlpha(*place), p.alpha) << p.ticks;
        EXPECT_EQ(place->GetState(), p.state) << p.ticks;
    }
    EXPECT_EQ(place->GetDisplayedSatisfaction(), 100.0f);

    // Hiding: the fade runs back down and the place ends hidden.
    place->HideGod(500.0f);
    Run(*place, 250);
    EXPECT_EQ(place->GetTargetSatisfaction(), 50.0f);
    EXPECT_EQ(SkyAlpha(*place), 127);
    Run(*place, 250);
    EXPECT_EQ(place->GetState(), CGodPlace::kHidden);
    EXPECT_EQ(SkyAlpha(*place), 0);
}

TEST_F(GodPlaceTest, SatisfactionMovesAtItsSpeedAndPansTheSky) {
    auto place = Make();
    place->ShowGod("GOD", 100.0f);
    Run(*place, 110);
    ASSERT_EQ(place->GetState(), CGodPlace::kShown);
    place->SetSatisfaction(40.0f);
    struct Point {
        int ms;
        float shown;
        float skyX;
    };
    int now = 0;
    for (const Point& p : {Point{1500, 70, -20}, Point{3000, 40, -16}, Point{4000, 40, -16}}) {
        Run(*place, p.ms - now);
        now = p.ms;
        EXPECT_NEAR(place->GetDisplayedSatisfaction(), p.shown, 0.01f) << p.ms;
        EXPECT_NEAR(SkyX(*place), p.skyX, 0.01f) << p.ms;
    }
    // Up again at the same speed, it stops at the target, never past it
    // (69.9 lies between two steps of 0.2).
    place->SetSatisfaction(69.9f);
    float highest = 0.0f;
    for (int t = 10; t <= 2000; t += 10) {
        place->Update(10.0f);
        highest = std::max(highest, place->GetDisplayedSatisfaction());
        if (t == 750) {
            EXPECT_NEAR(place->GetDisplayedSatisfaction(), 55.0f, 0.01f);
        }
    }
    EXPECT_EQ(highest, 69.9f);
    EXPECT_EQ(place->GetDisplayedSatisfaction(), 69.9f);

    struct Clamp {
        float given, stored;
    };
    for (const Clamp& c : {Clamp{150, 100}, Clamp{-5, 0}, Clamp{42.5f, 42.5f}}) {
        place->SetSatisfaction(c.given);
        EXPECT_EQ(place->GetTargetSatisfaction(), c.stored) << c.given;
    }
}

// At 15 with "flash" 30, "aflashperiod" 1000 and "bflashperiod" 400 the
// period is 700 ms; the first warning sounds at the first tick below 30.
TEST_F(GodPlaceTest, TheWarningSoundsOncePerPeriodUntilTheLevelEnds) {
    Tune("god_place", {{"flash", "30"}, {"aflashperiod", "1000"}, {"bflashperiod", "400"}, {"satchangespeed", "100000"},
                       {"gray", "60"}});
    auto place = Shown(15.0f);
    EXPECT_EQ(place->sounds, std::vector<std::string>{"sound_danger"});
    EXPECT_EQ(place->GetFlashPeriod(), 700.0f);
    struct Point {
        int ms;
        size_t sounds;
    };
    int now = 0;
    for (const Point& p : {Point{690, 1}, Point{700, 2}, Point{1390, 2}, Point{1400, 3}, Point{1750, 3}}) {
        Run(*place, p.ms - now);
        now = p.ms;
        EXPECT_EQ(place->sounds.size(), p.sounds) << p.ms;
    }
    place->EndLevel();
    EXPECT_EQ(place->GetFlashTime(), 350.0f);  // within the period, untouched
    Run(*place, 2000);
    EXPECT_EQ(place->sounds.size(), 3u);

    // Once the period is over the grey god stays at full alpha under the
    // colour one at 64.
    Canvas canvas(20, 10);
    place->Draw(canvas.g.get());
    const uint32_t colour = place->GetColourGodImage().Bits()[0];
    const uint32_t grey = place->GetGreyGodImage().Bits()[0];
    EXPECT_EQ(grey, Grey(colour));
    const int red = int((grey >> 16) & 0xFF), green = int(grey & 0xFF);
    const int r = red + (int((colour >> 16) & 0xFF) - red) * 64 / 255, g = green - green * 64 / 255;
    const uint32_t mixed = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(g);
    EXPECT_TRUE(wtest::Within(canvas.At(8, 4), mixed, 3)) << std::hex << canvas.At(8, 4) << " " << mixed;
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(8, 4, 4, 2), canvas.At(8, 4)));

    place->EndLevel();  // the time has grown past the period: back within it
    EXPECT_EQ(place->GetFlashTime(), 250.0f);

    place->StartLevel();
    Run(*place, 700);
    EXPECT_EQ(place->sounds.size(), 4u);
}

// Above "gray" the god is in colour over the sky, centred; at "gray" too.
TEST_F(GodPlaceTest, OneShownFrameDrawsTheGodCentredOverTheSky) {
    FastSatisfaction();
    for (float satisfaction : {80.0f, 60.0f}) {
        auto place = Shown(satisfaction);
        ASSERT_EQ(place->GetDisplayedSatisfaction(), satisfaction);
        place->MoveTo(2, 3);
        Canvas canvas(24, 14);
        place->Draw(canvas.g.get());
        const uint32_t colour = place->GetColourGodImage().Bits()[0];
        EXPECT_TRUE(Near(colour, kRed));
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 24; ++x) {
                uint32_t want = 0;
                if (x >= 2 && x < 22 && y >= 3 && y < 13) want = kBlue;
                if (x >= 10 && x < 14 && y >= 7 && y < 9) want = colour;
                EXPECT_TRUE(Near(canvas.At(x, y), want)) << satisfaction << " " << x << "," << y;
            }
        }
    }
}

TEST_F(GodPlaceTest, AHighlightPeaksHalfwayAndEnds) {
    FastSatisfaction();
    auto place = Shown(80.0f);
    place->Highlight(2.0f);
    Canvas canvas(20, 10);
    struct Point {
        int ms;
        int red;  // the fill's red at a corner (a memory canvas blends it over the sky)
    };
    int now = 0;
    for (const Point& p : {Point{500, 100}, Point{1000, 200}, Point{1500, 100}, Point{2000, 0}}) {
        Run(*place, p.ms - now);
        now = p.ms;
        canvas.Clear();
        place->Draw(canvas.g.get());
        EXPECT_NEAR(int((canvas.At(0, 0) >> 16) & 0xFF), p.red, 3) << p.ms;
        EXPECT_NEAR(int(canvas.At(0, 0) & 0xFF), 255 - p.red * 255 / 200, 3) << p.ms;
    }
}

TEST_F(GodPlaceTest, HidingAndShowingWithoutTimeHappenAtOnce) {
    auto place = Make();
    place->HideGod(100.0f);  // no god yet: nothing
    EXPECT_EQ(place->GetState(), CGodPlace::kHidden);
    place->ShowGod("GOD", 0.0f);
    place->Update(10.0f);
    EXPECT_EQ(place->GetState(), CGodPlace::kShown);
    EXPECT_EQ(place->GetDisplayedSatisfaction(), 100.0f);
    EXPECT_EQ(SkyAlpha(*place), 255);
    place->HideGod(0.0f);
    EXPECT_EQ(place->GetState(), CGodPlace::kHidden);
    EXPECT_EQ(SkyAlpha(*place), 0);
    Canvas canvas(20, 10);
    place->Draw(canvas.g.get());
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect());
}

// Missing tuning: no warning without a "flash" level, no sound every tick
// without periods, and ending a level never loops.
TEST_F(GodPlaceTest, ZeroTuningNeverSpinsNorSpamsTheWarning) {
    Tune("god_place", {});
    auto place = Shown(0.0f);
    Run(*place, 1000);
    EXPECT_EQ(place->GetDisplayedSatisfaction(), 100.0f);  // no speed: it stays
    EXPECT_TRUE(place->sounds.empty());
    place->EndLevel();

    Tune("god_place", {{"flash", "30"}, {"satchangespeed", "100000"}});
    auto warned = Shown(10.0f);
    Run(*warned, 990);  // 100 ticks below "flash" in all
    EXPECT_EQ(warned->sounds.size(), 10u);
    EXPECT_EQ(warned->GetFlashPeriod(), CGodPlace::kMinWarningPeriod);
    warned->EndLevel();
    Run(*warned, 5000);
    warned->EndLevel();
    EXPECT_LE(warned->GetFlashTime(), CGodPlace::kMinWarningPeriod);
}

TEST_F(GodPlaceTest, AMissingSkyIsReportedOnceAndDrawnAsNothing) {
    auto place = Make("NO_SKY");
    EXPECT_EQ(Texts(), std::vector<std::string>{"The god place has no sky picture \"NO_SKY\"."});
    EXPECT_EQ(place->GetSky(), nullptr);
    place->ShowGod("GOD", 100.0f);
    Run(*place, 200);
    place->SetSatisfaction(20.0f);
    Run(*place, 5000);
    Canvas canvas(20, 10);
    place->Draw(canvas.g.get());
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect(8, 4, 4, 2));
    EXPECT_EQ(Texts().size(), 1u);

    // An unknown god leaves the god pictures as they were.
    place->ShowGod("NO_GOD", 100.0f);
    EXPECT_EQ(place->GetColourGodImage().GetWidth(), 4);
}

}  // namespace
}  // namespace progresstest
