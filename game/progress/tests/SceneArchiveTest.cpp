// Saved-game archives of the progress widgets: every saved field comes back,
// the scene is found again by its id, and the read widget goes on as the
// written one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/base/ArchiveReader.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "game/core/CConstantsStore.h"
#include "game/progress/ProgressArchive.h"
#include "game/progress/tests/SceneFixture.h"

namespace {

using k7::CLifeScene;
using k7::CSatisfactionView;
using WidgetPtr = std::shared_ptr<wv::gui::CBaseWidget>;

// The widget written as a saved game holds it and read back.
template <class T>
std::shared_ptr<T> RoundTrip(const std::shared_ptr<T>& widget) {
    // Unlike the other archive tests' helper, this one does not check that a new object was made.
    WidgetPtr written = widget;
    WidgetPtr read;
    Brisk::ReadArchive(Brisk::WriteArchive(written), read);
    auto copy = std::dynamic_pointer_cast<T>(read);
    EXPECT_NE(copy, nullptr);
    return copy;
}

using SceneArchiveTest = scenetest::SceneTest;

// Shows the hall scene, starts a melt, caches a snapshot and saves 250 ms into the melt. It checks
// floors, pieces, timers and drawing after reading.
TEST_F(SceneArchiveTest, ALifeSceneComesBackMidMelt) {
    k7::CConstantsStore::Group settings{{"from_speed", "1000"}, {"to_speed", "1000"}, {"melt_time", "1000"}};
    k7::LoadLifeSceneConstants(settings);
    const k7::CSceneDefinition* hall = scenetest::ProcessScenes().GetScene("hall");
    ASSERT_NE(hall, nullptr);
    auto scene = std::make_shared<CLifeScene>();
    scene->Resize(20, 20);
    scene->MoveTo(4, 5);
    scene->ShowScene(hall, false);
    // At most 100 updates of 10 ms wait for the scene to become idle, so a scene that never
    // settles cannot hang the test.
    for (int i = 0; i < 100 && scene->GetState() != CLifeScene::kIdle; ++i) scene->Update(10.0f);
    // InstantMelt, Melt and a 250 ms update leave the scene melting, with its timer at 250 of the
    // 1000 ms melt time.
    scene->InstantMelt();
    scene->Melt();
    scene->Update(250.0f);
    scene->CacheImage(true);

    auto copy = RoundTrip(scene);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRect(), scene->GetRect());
    EXPECT_EQ(copy->GetScene(), hall);
    ASSERT_EQ(copy->GetFloors().size(), 2u);
    EXPECT_EQ(copy->GetFloors()[0]->GetImage().GetImageId(), "blue");
    EXPECT_EQ(copy->GetFloors()[1]->GetImage().GetImageId(), "green");
    EXPECT_EQ(copy->GetFloors()[1]->GetParent(), copy.get());
    ASSERT_NE(copy->GetMeltingPiece(), nullptr);
    EXPECT_EQ(copy->GetMeltingPiece()->GetParent(), copy.get());
    EXPECT_EQ(copy->GetMeltingPiece()->GetRect(), Brisk::FRect(15, 10, 5, 10));
    EXPECT_EQ(copy->GetChildren().size(), scene->GetChildren().size());
    EXPECT_EQ(copy->GetMeltCount(), 1u);
    EXPECT_EQ(copy->GetState(), CLifeScene::kMelting);
    EXPECT_EQ(copy->GetTimer(), 250.0f);
    EXPECT_FALSE(copy->IsDark());
    EXPECT_EQ(copy->GetOverlayColor(), Brisk::Color(0, 0, 0, 0));
    EXPECT_TRUE(copy->IsCached());
    EXPECT_EQ(copy->GetCacheImage().GetWidth(), 20);

    // The snapshot is taken again: the copy draws what the scene written draws.
    wtest::Canvas a(30, 30), b(30, 30);
    scene->Draw(a.g.get());
    copy->Draw(b.g.get());
    // A 30 x 30 canvas holds 900 pixels, so this compares every one.
    EXPECT_TRUE(std::equal(a.image.Bits(), a.image.Bits() + 900, b.image.Bits()));

    // The melt goes on into the floor slot it began on.
    copy->Update(750.0f);
    EXPECT_EQ(copy->GetMeltCount(), 2u);
    EXPECT_EQ(copy->GetFloors()[1]->GetImage().GetImageId(), "grey");
}

TEST_F(SceneArchiveTest, AnUnknownSceneIdReadsAsNoScene) {
    k7::CConstantsStore::Group settings{{"darken_time", "1000"}};
    k7::LoadLifeSceneConstants(settings);
    // The id is not among ProcessScenes' scenes, so reading finds no scene for it. The state and
    // timer still come back.
    k7::CSceneDefinition elsewhere;
    elsewhere.id = "nowhere";
    auto scene = std::make_shared<CLifeScene>();
    scene->ShowScene(&elsewhere, false);
    scene->ChangeDark();
    // 5 ms into the 1000 ms darkening.
    scene->Update(5.0f);
    auto copy = RoundTrip(scene);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetScene(), nullptr);
    EXPECT_EQ(copy->GetState(), CLifeScene::kDarkening);
    EXPECT_EQ(copy->GetTimer(), 5.0f);
}

TEST_F(SceneArchiveTest, ASatisfactionViewComesBackMidFlash) {
    k7::CConstantsStore::Group settings{{"flashsatisfaction", "20"}, {"aflashperiod", "800"},
                                        {"bflashperiod", "200"}, {"glowsatisfaction", "5"},
                                        {"alphavar", "20"},          {"glow_period", "700"},
                                        {"satchangespeed", "10"}};
    k7::LoadSatisfactionConstants(settings);
    auto view = std::make_shared<CSatisfactionView>(templates.Load(
        "<satisfaction_view id='meter' left='100' right='300' stripex='3' stripey='4' back_image='track' "
        "slider_image='red' glow_image='grey' blue_image='track' red_image='track'/>",
        "satisfaction_view"));
    // The count from 0 to 15 takes 100 ms, so 110 ms shows it. The value then falls towards 12 for
    // 130 ms, and after that the view is 70 ms into a 400 ms hide.
    view->ShowSatisfaction(100.0f, 15.0f);
    view->Update(110.0f);
    view->SetSatisfaction(12.0f, false);
    view->Update(130.0f);
    view->HideSatisfaction(400.0f);
    view->Update(70.0f);

    auto copy = RoundTrip(view);
    ASSERT_NE(copy, nullptr);
    // Pass 0 compares the objects as read. Pass 1 compares them after the same show and a 150 ms
    // update.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);  // as read, and after going on alike
        EXPECT_EQ(copy->GetState(), view->GetState());
        EXPECT_EQ(copy->GetTarget(), view->GetTarget());
        EXPECT_EQ(copy->GetDisplayed(), view->GetDisplayed());
        EXPECT_EQ(copy->GetFlashPeriod(), view->GetFlashPeriod());
        EXPECT_EQ(copy->GetFlashTimer(), view->GetFlashTimer());
        EXPECT_EQ(copy->GetGlowTimer(), view->GetGlowTimer());
        EXPECT_EQ(copy->GetChildren().size(), 5u);
        EXPECT_EQ(copy->GetSlider()->GetRect(), view->GetSlider()->GetRect());
        EXPECT_EQ(copy->GetBlue()->GetRect(), view->GetBlue()->GetRect());
        EXPECT_EQ(copy->GetRed()->GetImage().GetColor(), view->GetRed()->GetImage().GetColor());
        EXPECT_EQ(copy->GetGlow()->GetImage().GetColor(), view->GetGlow()->GetImage().GetColor());
        EXPECT_EQ(copy->GetBack()->GetParent(), copy.get());
        view->ShowSatisfaction(300.0f, 50.0f);
        copy->ShowSatisfaction(300.0f, 50.0f);
        view->Update(150.0f);
        copy->Update(150.0f);
    }
    // The second show restarts the count from 0 to 50 over 300 ms, so 150 ms gives 25.
    EXPECT_FLOAT_EQ(copy->GetDisplayed(), 25.0f);
}

}  // namespace
