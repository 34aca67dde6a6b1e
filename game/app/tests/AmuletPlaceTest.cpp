// The amulet bar: its counter, reveal and flash as values at fixed times, the
// filled rectangle, one drawn frame, the current place and what zero tuning
// values do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/app/GameServices.h"
#include "game/progress/CAmuletPlace.h"
#include "game/progress/tests/ProgressFixture.h"

namespace progresstest {
namespace {

using k7::CAmulet;
using k7::CAmuletPlace;

class AmuletPlaceTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        Tune("amulet_place", {{"score_up_speed", "2"}, {"score_down_speed", "1"}, {"show_time", "3"}});
    }
    // A place with a bar (x, y, w, h) over "BACK".
    std::shared_ptr<CAmuletPlace> Make(int bx = 0, int by = 0, int bw = 4, int bh = 10) {
        return std::make_shared<CAmuletPlace>(Template(
            "<amulet_place amuletx='" + std::to_string(bx) + "' amulety='" + std::to_string(by) + "' amuletwidth='" +
                std::to_string(bw) + "' amuletheight='" + std::to_string(bh) + "' backimage='BACK'/>",
            "amulet_place"));
    }
    // `ms` of 10 ms ticks.
    static void Run(CAmuletPlace& place, int ms) {
        for (int t = 0; t < ms; t += 10) place.Update(10.0f);
    }
};

TEST_F(AmuletPlaceTest, TheCounterClimbsAndFallsAtItsRates) {
    auto place = Make();
    place->SetAmulet(CAmulet(0, 100, 0, "A", "AMULET"));
    place->AddScore(100.0f);  // 2 s to climb
    struct Step {
        int ms;
        float score;
    };
    for (const Step& s : {Step{1000, 50.0f}, Step{1000, 100.0f}, Step{1000, 100.0f}}) {
        Run(*place, s.ms);
        EXPECT_NEAR(place->GetScore(), s.score, 0.01f);
    }
    EXPECT_TRUE(place->IsCompleted());

    // A slow clear from 100 takes 1 s to 0; a score added on the way snaps
    // the counter to the target first, then it climbs again.
    place->ClearScore(false);
    Run(*place, 500);
    EXPECT_NEAR(place->GetScore(), 50.0f, 0.01f);
    place->AddScore(50.0f);
    EXPECT_EQ(place->GetScore(), 0.0f);
    Run(*place, 1000);
    EXPECT_NEAR(place->GetScore(), 25.0f, 0.01f);
    place->ClearScore(true);
    EXPECT_EQ(place->GetScore(), 0.0f);
    EXPECT_EQ(place->GetTargetScore(), 0.0f);
    Run(*place, 100);
    EXPECT_EQ(place->GetScore(), 0.0f);
}

TEST_F(AmuletPlaceTest, CompletionAndFractionFollowTheAmulet) {
    auto place = Make(10, 20, 30, 100);
    EXPECT_FALSE(place->IsValidAmulet());
    EXPECT_EQ(place->GetAmulet(), nullptr);
    EXPECT_EQ(place->GetAmuletImage(), "");
    place->SetAmulet(CAmulet(5, 80, 3, "Eye", "AMULET"));
    EXPECT_TRUE(place->IsValidAmulet());
    ASSERT_NE(place->GetAmulet(), nullptr);
    EXPECT_EQ(place->GetAmulet()->GetAmuletName(), "Eye");
    EXPECT_EQ(place->GetAmuletImage(), "AMULET");

    place->AddScore(120.0f);
    EXPECT_FALSE(place->IsCompleted());  // the target is past 80, the counter is not
    EXPECT_EQ(place->GetCompletePercent(), 1.0f);
    Run(*place, 500);  // 120 over 2 s: 30
    EXPECT_NEAR(place->GetScore(), 30.0f, 0.01f);
    Run(*place, 500);  // 60
    EXPECT_FALSE(place->IsCompleted());
    Run(*place, 500);  // 90
    EXPECT_TRUE(place->IsCompleted());

    place->ClearScore(true);
    place->AddScore(40.0f);
    Run(*place, 2000);  // the counter at half the score value
    const Brisk::FRect bar = place->GetAmuletBarRect();
    EXPECT_EQ(bar, Brisk::FRect(10, 70, 30, 50));
    EXPECT_FLOAT_EQ(place->GetCompletePercent(), 0.5f);

    place->ClearAmulet();
    EXPECT_EQ(place->GetAmulet(), nullptr);
    EXPECT_FALSE(place->IsCompleted());
    EXPECT_FLOAT_EQ(place->GetCompletePercent(), 0.5f);  // the old copy's score value still counts
}

TEST_F(AmuletPlaceTest, TheRevealTakesOneSecondAndTheFlashItsLength) {
    auto place = Make();
    for (const char* showTime : {"3", "0.5"}) {
        Tune("amulet_place", {{"show_time", showTime}});
        place->SetAmulet(CAmulet(0, 100, 0, "A", "AMULET"));
        Run(*place, 990);
        EXPECT_TRUE(place->IsRevealing()) << showTime;
        Run(*place, 10);
        EXPECT_FALSE(place->IsRevealing()) << showTime;
    }
    place->Flash(200.0f);
    Run(*place, 190);
    EXPECT_TRUE(place->IsFlashing());
    Run(*place, 10);
    EXPECT_FALSE(place->IsFlashing());
}

// A bar 4 x 10 at (2, 1) in a place at (3, 5), the counter at half. The
// 2 x 2 amulet lies in the bar's rows 3..6, the back around it. The rows
// above the line come from the grey pictures, the line is white and ends on
// the bar's last column, the rows below are the colour pictures, and the
// last row (p x H - 1 rows are drawn below the line) stays empty. With the
// counter at 0 no line is drawn below the bar.
TEST_F(AmuletPlaceTest, OneFrameShowsGreyAboveAndColourBelowTheLine) {
    auto place = Make(2, 1, 4, 10);
    place->MoveTo(3, 5);
    place->SetAmulet(CAmulet(0, 100, 0, "A", "AMULET"));
    place->AddScore(50.0f);
    Run(*place, 2000);  // revealed; the counter at 50
    ASSERT_FALSE(place->IsRevealing());
    ASSERT_NEAR(place->GetScore(), 50.0f, 0.01f);

    Canvas canvas(12, 20);
    place->Draw(canvas.g.get());
    const uint32_t colour = place->GetColourAmuletImage().Bits()[4 * 4];  // row 4
    const uint32_t grey = place->GetGreyAmuletImage().Bits()[4 * 4];
    const uint32_t colourBack = place->GetColourBackImage().Bits()[0];
    const uint32_t greyBack = place->GetGreyBackImage().Bits()[0];
    EXPECT_TRUE(Near(colour, kRed));
    EXPECT_EQ(grey, Grey(colour));
    EXPECT_EQ(greyBack, Grey(colourBack));
    // The bar's row r: the amulet's rows 3..6, else the back.
    const auto amulet = [](int r) { return r >= 3 && r < 7; };
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 12; ++x) {
            uint32_t want = 0;
            if (x >= 5 && x < 9) {
                if (y >= 6 && y < 11) want = amulet(y - 6) ? grey : greyBack;
                if (y == 11) want = 0xFFFFFFFF;
                // Below the line the rows from the split (5) on.
                if (y > 11 && y < 15) want = amulet(5 + y - 11) ? colour : colourBack;
            }
            EXPECT_TRUE(Near(canvas.At(x, y), want)) << x << "," << y << ": " << std::hex << canvas.At(x, y);
        }
    }

    place->ClearScore(true);
    for (const bool withAmulet : {true, false}) {
        if (!withAmulet) place->ClearAmulet();
        canvas.Clear();
        place->Draw(canvas.g.get());
        EXPECT_EQ(canvas.Bounds(), Brisk::Rect(5, 6, 4, 10)) << "amulet " << withAmulet;
        EXPECT_FALSE(Near(canvas.At(5, 15), 0xFFFFFFFF)) << "amulet " << withAmulet;
    }
    place->SetAmulet(CAmulet(0, 100, 0, "A", "AMULET"));
    Run(*place, 2000);

    // Once the counter reaches the score value nothing of the bar is drawn.
    place->AddScore(50.0f);
    place->AddScore(50.0f);
    Run(*place, 2000);
    canvas.Clear();
    place->Draw(canvas.g.get());
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect());
}

// The flash adds the colour pictures in a triangle: the same at a quarter
// and at three quarters, most at half, nothing once over.
TEST_F(AmuletPlaceTest, TheFlashAddsATrianglePulse) {
    auto place = Make(0, 0, 4, 10);
    place->SetAmulet(CAmulet(0, 100, 0, "A", "AMULET"));
    place->AddScore(50.0f);
    Run(*place, 2000);
    const auto frame = [&place]() {
        Canvas canvas(4, 10);
        place->Draw(canvas.g.get());
        return canvas.At(1, 4);  // above the line: grey amulet (rows 3..6), then the flash
    };
    const uint32_t still = frame();
    place->Flash(200.0f);
    Run(*place, 50);
    const uint32_t quarter = frame();
    Run(*place, 50);
    const uint32_t half = frame();
    Run(*place, 50);
    const uint32_t threeQuarters = frame();
    Run(*place, 50);
    EXPECT_FALSE(place->IsFlashing());
    EXPECT_EQ(frame(), still);
    EXPECT_EQ(quarter, threeQuarters);
    const auto red = [](uint32_t c) { return int((c >> 16) & 0xFF); };
    const auto blue = [](uint32_t c) { return int(c & 0xFF); };
    EXPECT_GT(red(quarter), red(still));
    EXPECT_GT(red(half), red(quarter));
    EXPECT_GT(blue(half), blue(quarter));  // the back picture is added too
}

// The amulet keeps its shape in the bar: scaled evenly to the bar's width
// or height, whichever is reached first, and centred; the rest of the bar
// shows the back. A square amulet in the game's tall bar (20 x 84) stays a
// square, not a tall oval.
TEST_F(AmuletPlaceTest, TheAmuletIsScaledEvenlyAndCentredInTheBar) {
    const struct {
        int bw, bh;
        const char* picture;  // "AMULET" 2 x 2, "GOD" 4 x 2
        Brisk::Rect painted;
    } cases[] = {
        {20, 84, "AMULET", {0, 32, 20, 20}},
        {4, 10, "AMULET", {0, 3, 4, 4}},
        {12, 4, "AMULET", {4, 0, 4, 4}},
        {4, 10, "GOD", {0, 4, 4, 2}},
        {8, 8, "GOD", {0, 2, 8, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " in " + std::to_string(c.bw) + " x " + std::to_string(c.bh));
        auto place = Make(0, 0, c.bw, c.bh);
        place->SetAmulet(CAmulet(0, 100, 0, "A", c.picture));
        for (Brisk::DDImage* image : {&place->GetColourAmuletImage(), &place->GetGreyAmuletImage()}) {
            ASSERT_EQ(image->GetWidth(), c.bw);
            ASSERT_EQ(image->GetHeight(), c.bh);
            int left = c.bw, top = c.bh, right = 0, bottom = 0;
            for (int y = 0; y < c.bh; ++y)
                for (int x = 0; x < c.bw; ++x)
                    if ((image->Bits()[y * c.bw + x] >> 24) >= 128) {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        right = std::max(right, x + 1);
                        bottom = std::max(bottom, y + 1);
                    }
            const auto text = [](int x, int y, int w, int h) {
                return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + " x " + std::to_string(h);
            };
            EXPECT_EQ(text(left, top, right - left, bottom - top),
                      text(c.painted.x, c.painted.y, c.painted.width, c.painted.height))
                << "the opaque part of the amulet's picture";
        }
    }
}

TEST_F(AmuletPlaceTest, WithoutAnAmuletTheBackIsGreyUntilScored) {
    auto place = Make(0, 0, 4, 10);
    Canvas canvas(4, 10);
    place->Draw(canvas.g.get());
    const uint32_t greyBack = place->GetGreyBackImage().Bits()[0];
    EXPECT_EQ(greyBack, Grey(place->GetColourBackImage().Bits()[0]));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(0, 0, 4, 10), greyBack));
}

// Zero or missing tuning values: every change happens at once, and nothing
// divides by zero, however the place is drawn before its first update.
TEST_F(AmuletPlaceTest, ZeroTuningMakesChangesImmediate) {
    Tune("amulet_place", {});
    auto place = Make();
    place->SetAmulet(CAmulet(0, 100, 0, "A", "AMULET"));
    place->AddScore(30.0f);
    EXPECT_EQ(place->GetScore(), 30.0f);
    place->Flash(0.0f);
    Canvas canvas(4, 10);
    place->Draw(canvas.g.get());  // revealing with show time 0: drawn in full
    EXPECT_TRUE(Near(canvas.At(0, 7), 0xFFFFFFFF)) << std::hex << canvas.At(0, 7);  // the line at 30 of 100
    EXPECT_TRUE(Near(canvas.At(0, 4), place->GetGreyAmuletImage().Bits()[4 * 4]));
    place->ClearScore(false);
    EXPECT_EQ(place->GetScore(), 0.0f);
    place->Update(10.0f);
    EXPECT_FALSE(place->IsRevealing());
    EXPECT_FALSE(place->IsFlashing());

    // An amulet worth 0: the fractions are 0 or full, never NaN.
    place->SetAmulet(CAmulet(0, 0, 0, "Zero", "AMULET"));
    EXPECT_EQ(place->GetCompletePercent(), 0.0f);
    EXPECT_EQ(place->GetAmuletBarRect(), Brisk::FRect(0, 10, 4, 0));
    place->AddScore(5.0f);
    EXPECT_EQ(place->GetCompletePercent(), 1.0f);
    EXPECT_EQ(place->GetAmuletBarRect(), Brisk::FRect(0, 0, 4, 10));

    // A bar of negative size makes empty pictures.
    auto odd = Make(0, 0, -4, -10);
    odd->SetAmulet(CAmulet(0, 100, 0, "A", "AMULET"));
    EXPECT_EQ(odd->GetColourAmuletImage().GetWidth(), 0);
    odd->Draw(canvas.g.get());
}

TEST_F(AmuletPlaceTest, TheNewestLivePlaceIsCurrent) {
    k7::CGameServices services;
    float top = -1.0f;
    EXPECT_EQ(CAmuletPlace::GetCurrentPlace(), nullptr);
    EXPECT_FALSE(services.GetAmuletBarTop(top));

    auto holder = std::make_shared<wv::gui::CWidgetComposition>("holder", 1);
    holder->MoveTo(100, 200);
    auto first = Make(0, 20, 4, 100);
    EXPECT_EQ(CAmuletPlace::GetCurrentPlace(), first.get());
    {
        auto second = Make();
        EXPECT_EQ(CAmuletPlace::GetCurrentPlace(), second.get());
    }
    EXPECT_EQ(CAmuletPlace::GetCurrentPlace(), nullptr);  // the newest is gone: none
    EXPECT_FALSE(services.GetAmuletBarTop(top));

    auto third = Make(0, 20, 4, 100);
    first.reset();
    EXPECT_EQ(CAmuletPlace::GetCurrentPlace(), third.get());  // an older one going changes nothing
    holder->AddWidget(third);
    third->MoveTo(5, 6);
    third->SetAmulet(CAmulet(0, 100, 0, "A", "AMULET"));
    ASSERT_TRUE(services.GetAmuletBarTop(top));
    EXPECT_FLOAT_EQ(top, 200 + 6 + 20 + 100);  // empty bar: its bottom
}

}  // namespace
}  // namespace progresstest
