// The glowing god: its flashes and hover glow as alphas at fixed times, the
// actions it reports, one drawn frame and a glow time of 0.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/progress/CGlowGodWidget.h"
#include "game/progress/tests/ProgressFixture.h"

namespace progresstest {
namespace {

using k7::CGlowGodWidget;
using Strings = std::vector<std::string>;

class GlowGodWidgetTest : public ProgressTest {
protected:
    // A 4 x 4 god at (10, 20) in a log that records its actions.
    std::shared_ptr<CGlowGodWidget> Make(const std::string& attributes = "") {
        auto god = std::make_shared<CGlowGodWidget>(
            Template("<god_glow id='g' x='10' y='20' image='GLOW' " + attributes + "/>", "god_glow"));
        log->AddWidget(god);
        return god;
    }
    static void Run(CGlowGodWidget& god, int ms) {
        for (int t = 0; t < ms; t += 10) god.UpdateF(10.0f);
    }

    std::shared_ptr<wtest::ActionLog> log = std::make_shared<wtest::ActionLog>();
};

// The sine is taken in float: the peak is the full 255.
TEST_F(GlowGodWidgetTest, AFlashRisesAndFallsAlongASine) {
    auto god = Make();
    EXPECT_EQ(god->GetRect(), Brisk::FRect(10, 20, 4, 4));
    god->Flash(1000.0f, false);
    struct Point {
        int ms;  // since the flash began
        int alpha;
    };
    int now = 0;
    for (const Point& p : {Point{10, 8}, Point{200, 149}, Point{250, 180}, Point{400, 242}, Point{500, 255},
                           Point{750, 180}, Point{990, 8}, Point{1000, 0}}) {
        Run(*god, p.ms - now);
        now = p.ms;
        EXPECT_EQ(god->GetGlowAlpha(), p.alpha) << p.ms;
        if (p.ms == 400) {
            god->Flash(1000.0f, false);  // a single flash while one runs: ignored
            EXPECT_EQ(god->GetFlashTimer(), 600.0f);
        }
    }
    EXPECT_EQ(god->GetFlashPeriod(), 0.0f);
}

TEST_F(GlowGodWidgetTest, AnEternalFlashHoldsAtItsPeakUntilRemoved) {
    auto god = Make();
    god->Flash(500.0f, false);
    Run(*god, 100);
    god->Flash(1000.0f, true);  // same phase in the new period
    EXPECT_EQ(god->GetFlashTimer(), 800.0f);
    EXPECT_EQ(god->GetFlashPeriod(), 1000.0f);
    struct Point {
        int ms;  // since it turned eternal
        float timer;
        int alpha;
    };
    int now = 0;
    for (const Point& p : {Point{100, 700, 206}, Point{300, 500, 255}, Point{2000, 500, 255}}) {
        Run(*god, p.ms - now);
        now = p.ms;
        EXPECT_EQ(god->GetFlashTimer(), p.timer) << p.ms;
        EXPECT_EQ(god->GetGlowAlpha(), p.alpha) << p.ms;
    }
    god->RemoveEternalFlash();
    Run(*god, 250);
    EXPECT_EQ(god->GetGlowAlpha(), 180);
    Run(*god, 250);
    EXPECT_EQ(god->GetGlowAlpha(), 0);
    EXPECT_EQ(god->GetFlashPeriod(), 0.0f);

    // Disabling the glow ends a flash at once.
    god->Flash(1000.0f, true);
    god->DisableGlow(true);
    EXPECT_TRUE(god->IsGlowDisabled());
    Run(*god, 10);
    EXPECT_EQ(god->GetGlowAlpha(), 0);
}

TEST_F(GlowGodWidgetTest, TheHoverGlowFollowsThePointer) {
    auto god = Make("over_glow_time='200'");
    struct Step {
        char event;  // 'i' pointer in, 'o' out, 'd' glow disabled, 'e' enabled, '-' none
        int ms;
        int alpha;
    };
    const Step steps[] = {{'i', 100, 127}, {'-', 100, 255}, {'-', 100, 255}, {'o', 100, 127}, {'-', 100, 0},
                          {'i', 200, 255}, {'d', 100, 127}, {'-', 100, 0},   {'e', 50, 63}};
    for (const Step& s : steps) {
        switch (s.event) {
            case 'i': god->MouseMove(11, 21); break;
            case 'o': god->MouseMove(0, 0); break;
            case 'd': god->DisableGlow(true); break;
            case 'e': god->DisableGlow(false); break;
        }
        Run(*god, s.ms);
        EXPECT_EQ(god->GetGlowAlpha(), s.alpha) << s.event << " " << s.ms;
    }

    // No rising time: the glow is there or not at once.
    auto sudden = Make("over_glow_time='0'");
    sudden->MouseMove(11, 21);
    Run(*sudden, 10);
    EXPECT_EQ(sudden->GetGlowAlpha(), 255);
    sudden->MouseMove(0, 0);
    Run(*sudden, 10);
    EXPECT_EQ(sudden->GetGlowAlpha(), 0);
}

TEST_F(GlowGodWidgetTest, ItReportsOverOnceAndPressesInside) {
    auto god = Make();
    god->MouseMove(0, 0);
    god->MouseMove(10, 20);
    god->MouseMove(13, 23);
    EXPECT_TRUE(god->IsHovered());
    god->MouseDown(12, 22, 0, 0);
    god->MouseDown(0, 0, 0, 0);
    god->MouseMove(20, 20);
    god->MouseMove(12, 22);
    EXPECT_EQ(log->Take(), (Strings{"over:g", "pressed:g", "over:g"}));
}

// The glow picture is added to what is under it, at the glow's alpha.
TEST_F(GlowGodWidgetTest, OneFrameAddsTheGlow) {
    auto god = Make("over_glow_time='200'");
    god->MouseMove(11, 21);
    Run(*god, 200);
    ASSERT_EQ(god->GetGlowAlpha(), 255);
    Canvas canvas(20, 30, 0xFF202020);
    log->Draw(canvas.g.get());
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(10, 20, 4, 4), 0xFFA0A0A0)) << std::hex << canvas.At(10, 20);
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect(10, 20, 4, 4));

    god->MouseMove(0, 0);
    Run(*god, 200);
    canvas.Clear();
    log->Draw(canvas.g.get());
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect());
}

}  // namespace
}  // namespace progresstest
