// Saved progress widgets read back with their fields, their pictures made
// again and their timelines going on where they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/base/ArchiveReader.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "game/progress/ProgressArchive.h"
#include "game/progress/tests/ProgressFixture.h"

namespace progresstest {
namespace {

using k7::CAmulet;
using k7::CAmuletPlace;
using k7::CGlowGodWidget;
using k7::CGodPlace;
using k7::CShopButton;

// Adds to the progress fixture three helpers: one round-trips a widget through an archive, one
// steps it in even time slices, and one tests child membership by pointer.
class ProgressArchiveTest : public ProgressTest {
protected:
    // The widget written through a base pointer and read back as a new object.
    template <class Widget>
    std::shared_ptr<Widget> RoundTrip(const std::shared_ptr<Widget>& widget) {
        // Writing through the base pointer means the reader has only the archive to decide the
        // concrete type. The cast below checks that it recreated a Widget.
        const std::shared_ptr<wv::gui::CBaseWidget> written = widget;
        std::shared_ptr<wv::gui::CBaseWidget> read;
        Brisk::ReadArchive(Brisk::WriteArchive(written), read);
        auto back = std::dynamic_pointer_cast<Widget>(read);
        EXPECT_NE(back, nullptr);
        // The read object must be a new one, not the written pointer handed back. Otherwise every
        // comparison against the original would trivially pass.
        EXPECT_NE(back, widget);
        return back;
    }
    template <class Widget>
    static void Run(Widget& widget, int ms) {
        // Steps in fixed 10 ms slices, rounding up. For example, 250 gives 25 updates, 5 gives
        // one, and 0 or less gives none. A widget and its copy run this way see exactly the same
        // sequence of deltas.
        for (int t = 0; t < ms; t += 10) widget.Update(10.0f);
    }
    static bool IsChild(const wv::gui::CWidgetComposition& parent, const wv::gui::CBaseWidget* child) {
        const auto& children = parent.GetChildren();
        // Compares raw pointers, so it proves the picture is attached as a child and is not merely
        // an equal copy.
        return std::any_of(children.begin(), children.end(), [child](const auto& c) { return c.get() == child; });
    }
};

// Builds a hovered button part-way through its fade, then checks that the state, timings and front
// item survive the archive.
TEST_F(ProgressArchiveTest, AShopButtonKeepsItsStateAndRemakesItsItem) {
    auto button = std::make_shared<CShopButton>(
        Template("<shop_button x='4' y='5' image='STRIP' fade_time='200' front_image_rect='0 1 2 2'/>", "shop_button"));
    button->SetFrontImage("ITEM");
    // Moving the mouse onto the top-left corner puts the button in its over state. The five 10 ms
    // updates then leave it 50 ms into the 200 ms fade.
    button->MouseMove(4, 5);
    for (int t = 0; t < 50; t += 10) button->UpdateF(10.0f);

    auto back = RoundTrip(button);
    ASSERT_NE(back, nullptr);
    // The size 2 x 4 is one frame of the 10 x 4 STRIP, which holds five 2-pixel frames, placed at
    // the template's x and y.
    EXPECT_EQ(back->GetRect(), Brisk::FRect(4, 5, 2, 4));
    EXPECT_EQ(back->GetState(), CShopButton::kOver);
    EXPECT_TRUE(back->IsOver());
    EXPECT_EQ(back->GetFadeTime(), 50.0f);
    EXPECT_EQ(back->GetFadeDuration(), 200.0f);
    EXPECT_EQ(back->GetFrontImageId(), "ITEM");
    for (int k = 0; k < CShopButton::kStateCount; ++k) {
        ASSERT_NE(back->GetStatePicture(k), nullptr);
        EXPECT_TRUE(IsChild(*back, back->GetStatePicture(k).get()));
        // State k shows the k-th 2-pixel column of the strip. For example, k = 2 gives x = 4, the
        // blue frame.
        EXPECT_EQ(back->GetStatePicture(k)->GetImage().GetSourceRect(), Brisk::Rect(2 * k, 0, 2, 4));
        // The cells of the one picture are drawn again after reading.
        EXPECT_NE(back->GetStatePicture(k)->GetImage().GetImagePointer(), nullptr) << k;
        // Both buttons resolve the same loaded picture, so their image pointers are equal rather
        // than each holding its own copy.
        EXPECT_EQ(back->GetStatePicture(k)->GetImage().GetImagePointer(),
                  button->GetStatePicture(k)->GetImage().GetImagePointer());
    }
    EXPECT_TRUE(back->GetStatePicture(1)->IsVisible());
    ASSERT_NE(back->GetFrontPicture(1), nullptr);
    // Front picture 1 draws from the button's own colour picture, so it must point into the read
    // object, not into the original.
    EXPECT_EQ(back->GetFrontPicture(1)->GetImage().GetImagePointer(), &back->GetColourPicture());
    EXPECT_EQ(back->GetColourPicture().Bits()[0], button->GetColourPicture().Bits()[0]);
    EXPECT_EQ(back->GetGreyPicture().Bits()[0], button->GetGreyPicture().Bits()[0]);
}

// Counts the score up, starts a flash, saves mid-way, then runs the original and the copy side by
// side to check they stay in step.
TEST_F(ProgressArchiveTest, AnAmuletPlaceGoesOnCountingAndBecomesCurrent) {
    Tune("amulet_place", {{"score_up_speed", "2"}, {"score_down_speed", "1"}, {"show_time", "1"}});
    auto place = std::make_shared<CAmuletPlace>(Template(
        "<amulet_place amuletx='1' amulety='2' amuletwidth='4' amuletheight='10' backimage='BACK'/>", "amulet_place"));
    // The asserts below map the constructor arguments in order to price, score value, coins value,
    // name and image id.
    place->SetAmulet(CAmulet(7, 100, 9, "Ankh", "AMULET"));
    place->AddScore(100.0f);
    Run(*place, 500);
    place->Flash(200.0f);
    Run(*place, 100);

    auto back = RoundTrip(place);
    ASSERT_NE(back, nullptr);
    // Reading the place makes the read object the current place, replacing the one that was
    // written.
    EXPECT_EQ(CAmuletPlace::GetCurrentPlace(), back.get());
    ASSERT_NE(back->GetAmulet(), nullptr);
    const CAmulet& amulet = *back->GetAmulet();
    EXPECT_EQ(amulet.GetPrice(), 7);
    EXPECT_EQ(amulet.GetScoreValue(), 100);
    EXPECT_EQ(amulet.GetCoinsValue(), 9);
    EXPECT_EQ(amulet.GetAmuletName(), "Ankh");
    EXPECT_EQ(amulet.GetImage(), "AMULET");
    EXPECT_EQ(back->GetScore(), place->GetScore());
    EXPECT_EQ(back->GetTargetScore(), 100.0f);
    EXPECT_EQ(back->GetAmuletBarRect(), place->GetAmuletBarRect());
    EXPECT_TRUE(back->IsRevealing());
    EXPECT_TRUE(back->IsFlashing());
    using Picture = Brisk::DDImage& (CAmuletPlace::*)();
    // Member-function pointers let one loop check all four pictures. Width 4 comes from
    // amuletwidth.
    for (Picture picture : {&CAmuletPlace::GetGreyAmuletImage, &CAmuletPlace::GetColourAmuletImage,
                          &CAmuletPlace::GetGreyBackImage, &CAmuletPlace::GetColourBackImage}) {
        ASSERT_EQ(((*back).*picture)().GetWidth(), 4);
        EXPECT_EQ(((*back).*picture)().Bits()[0], ((*place).*picture)().Bits()[0]);
    }

    // Both go on the same way: the same rates, reveal and flash.
    for (int step = 0; step < 3; ++step) {
        Run(*place, 250);
        Run(*back, 250);
        EXPECT_EQ(back->GetScore(), place->GetScore());
        EXPECT_EQ(back->IsRevealing(), place->IsRevealing());
        EXPECT_EQ(back->IsFlashing(), place->IsFlashing());
    }
    // Both are cleared and then the cleared copy is archived again, so the falling motion itself
    // must survive reading.
    place->ClearScore(false);
    back->ClearScore(false);
    auto falling = RoundTrip(back);
    Run(*back, 300);
    Run(*falling, 300);
    // After 300 ms, 30% of the one-second fall has gone, which leaves 67.5 x 0.7 = 47.25.
    EXPECT_NEAR(falling->GetScore(), 67.5f * 0.7f, 0.05f);  // a second to fall from 67.5
    EXPECT_EQ(falling->GetScore(), back->GetScore());
}

// The glow picture and the base are kept; the flash and hover state start afresh.
TEST_F(ProgressArchiveTest, AGlowingGodKeepsItsPicture) {
    auto god = std::make_shared<CGlowGodWidget>(
        Template("<god_glow x='3' y='4' image='GLOW' over_glow_time='300'/>", "god_glow"));
    // A one-second flash is started and advanced 10 ms, so the check below that the flash period
    // reads back as 0 shows the flash was not carried over.
    god->Flash(1000.0f, true);
    god->UpdateF(10.0f);

    auto back = RoundTrip(god);
    ASSERT_NE(back, nullptr);
    // The 4 x 4 size is the GLOW picture's, placed at the template's x = 3, y = 4.
    EXPECT_EQ(back->GetRect(), Brisk::FRect(3, 4, 4, 4));
    EXPECT_EQ(back->GetGlowImage().GetImage().GetImageId(), "GLOW");
    EXPECT_EQ(back->GetGlowImage().GetRect(), Brisk::FRect(0, 0, 4, 4));
    EXPECT_EQ(back->GetFlashPeriod(), 0.0f);
    EXPECT_FALSE(back->IsEternal());
    EXPECT_EQ(back->GetOverGlowTime(), 100.0f);
}

// Shows a god, highlights it and ends the level, then checks that the copy keeps fading and
// flashing like the original.
TEST_F(ProgressArchiveTest, AGodPlaceGoesOnFadingWithItsSky) {
    Tune("god_place", {{"gray", "60"}, {"flash", "30"}, {"aflashperiod", "1000"}, {"bflashperiod", "400"},
                       {"satchangespeed", "20"}});
    auto place = std::make_shared<CGodPlace>(
        Template("<god_place x='1' width='20' height='10' skyimage='SKY'/>", "god_place"));
    // The order is show, highlight, end the level, then 400 ms of updates, which leaves the place
    // in its showing state when saved.
    place->ShowGod("GOD", 1000.0f);
    place->Highlight(2.0f);
    place->EndLevel();
    Run(*place, 400);

    auto back = RoundTrip(place);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsClipped());
    EXPECT_EQ(back->GetState(), CGodPlace::kShowing);
    EXPECT_EQ(back->GetGodImageId(), "GOD");
    EXPECT_TRUE(back->IsLevelEnded());
    ASSERT_NE(back->GetSky(), nullptr);
    EXPECT_TRUE(IsChild(*back, back->GetSky().get()));  // one sky, the child
    EXPECT_EQ(back->GetSky()->GetRect(), place->GetSky()->GetRect());
    ASSERT_EQ(back->GetColourGodImage().GetWidth(), 4);
    EXPECT_EQ(back->GetGreyGodImage().Bits()[0], place->GetGreyGodImage().Bits()[0]);

    // Four 200 ms rounds, each comparing state, target and displayed satisfaction, and the sky's
    // alpha, after identical updates.
    for (int step = 0; step < 4; ++step) {
        Run(*place, 200);
        Run(*back, 200);
        EXPECT_EQ(back->GetState(), place->GetState());
        EXPECT_EQ(back->GetTargetSatisfaction(), place->GetTargetSatisfaction());
        EXPECT_EQ(back->GetDisplayedSatisfaction(), place->GetDisplayedSatisfaction());
        EXPECT_EQ(back->GetSky()->GetImage().GetColor().alpha, place->GetSky()->GetImage().GetColor().alpha);
    }
    // The 5000 ms of updates let the displayed value settle on 10 before archiving again. The last
    // check then shows a settled value is read back exactly.
    place->SetSatisfaction(10.0f);
    back->SetSatisfaction(10.0f);
    Run(*place, 5000);
    Run(*back, 5000);
    auto later = RoundTrip(back);
    EXPECT_EQ(later->GetFlashTime(), back->GetFlashTime());
    EXPECT_EQ(later->GetFlashPeriod(), back->GetFlashPeriod());
    EXPECT_EQ(later->GetDisplayedSatisfaction(), 10.0f);
}

}  // namespace
}  // namespace progresstest
