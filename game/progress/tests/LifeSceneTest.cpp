// The life scene: slides in and out, melting, darkening, the melt queries,
// snapshots, one drawn frame and the zero-length settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/widgets/CImageWidget.h"
#include "game/core/CConstantsStore.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSceneDefinition.h"
#include "game/progress/tests/SceneFixture.h"

namespace {

using k7::CLifeScene;
using k7::CSceneDefinition;
using Strings = std::vector<std::string>;

using scenetest::kBlue;
using scenetest::kGreen;
using scenetest::kRed;

// Records the sounds instead of playing them.
class RecordingScene : public CLifeScene {
public:
    // Every worked number below rests on this 20 x 20 size: floors are 20 wide and stack 10 apart,
    // so two floors fill the scene.
    RecordingScene() { Resize(20.0f, 20.0f); }
    // Swapping hands over the sounds recorded since the last call and leaves the list empty, so
    // each check sees only the sounds of the steps after the one before.
    Strings Take() {
        Strings out;
        out.swap(sounds);
        return out;
    }

protected:
    // The scene's sounds are kept by name in the order it plays them, and nothing is played.
    void PlaySound(const std::string& name) override { sounds.push_back(name); }

private:
    Strings sounds;
};

// Only the id and the floor images are set; every other member of the definition keeps its
// default.
CSceneDefinition Scene(const std::string& id, Strings floors) {
    CSceneDefinition scene;
    scene.id = id;
    scene.floorImages = std::move(floors);
    return scene;
}

class LifeSceneTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The standard values, in order: from_speed 100, to_speed 500, dark_alpha 128, darken_time
        // 1000 and melt_time 1000. Each test's traced numbers come from these unless it calls
        // Settings again.
        Settings("100", "500", "128", "1000", "1000");
    }
    // Builds one constants group from the five strings and loads it, replacing whatever values
    // were loaded before.
    static void Settings(const char* from, const char* to, const char* alpha, const char* darken, const char* melt) {
        k7::CConstantsStore::Group group{{"from_speed", from},
                                         {"to_speed", to},
                                         {"dark_alpha", alpha},
                                         {"darken_time", darken},
                                         {"melt_time", melt}};
        k7::LoadLifeSceneConstants(group);
    }
    // Shows the scene and runs 10 ms ticks until it is idle.
    void ShowAndSettle(const CSceneDefinition* def) {
        scene->ShowScene(def, false);
        // The tick limit makes a slide that never ends fail the assertion below instead of hanging
        // the test.
        for (int i = 0; i < 1000 && scene->GetState() != CLifeScene::kIdle; ++i) scene->Update(10.0f);
        ASSERT_EQ(scene->GetState(), CLifeScene::kIdle);
        // Drops the move and stop sounds of the settling, so a test starts with an empty record.
        scene->Take();
    }
    // at() throws on an index past the last floor, so a missing floor fails the test instead of
    // reading past the end.
    std::string FloorImage(size_t k) const { return scene->GetFloors().at(k)->GetImage().GetImageId(); }
    float FloorX(size_t k) const { return scene->GetFloors().at(k)->GetRect().x; }

    // As the checks read them, the first half of the images are the intact floors and the second
    // half their melted forms: hall shows red and green and melts them to blue and grey, and tower
    // has three floors.
    CSceneDefinition hall = Scene("hall", {"red", "green", "blue", "grey"});
    CSceneDefinition tower = Scene("tower", {"red", "green", "red", "blue", "grey", "blue"});
    std::shared_ptr<RecordingScene> scene = std::make_shared<RecordingScene>();
};

TEST_F(LifeSceneTest, AScenesFloorsArriveFromAlternatingSidesAtTheEasedSpeed) {
    std::srand(7);
    // Drawing once from seed 7 and then reseeding lets the scene draw the same first value, so
    // this predicts the side the first floor comes from.
    const bool right = std::rand() % 2 != 0;
    std::srand(7);
    scene->ShowScene(&hall, false);
    EXPECT_EQ(scene->GetState(), CLifeScene::kLeaving);
    EXPECT_TRUE(scene->Take().empty());  // nothing to move out
    // With no floors to move out, the first tick ends the leaving at once and builds the new
    // floors.
    scene->Update(10.0f);                 // no floors: the new ones are built
    EXPECT_EQ(scene->GetState(), CLifeScene::kArriving);
    EXPECT_EQ(scene->Take(), Strings{"sound_scene_move"});
    ASSERT_EQ(scene->GetFloors().size(), 2u);
    EXPECT_EQ(FloorImage(0), "red");
    EXPECT_EQ(FloorImage(1), "green");
    EXPECT_EQ(scene->GetFloors()[1]->GetRect().y, 10.0f);
    const float side = right ? 1.0f : -1.0f;
    // From 100 px/s off-screen towards 500 px/s in place, floors 20 wide.
    const struct {
        int tick;
        float distance;
    } timeline[] = {{0, 20.0f}, {1, 19.0f}, {2, 17.8f}, {3, 16.36f}};
    for (int tick = 0; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        if (tick > 0) scene->Update(10.0f);
        EXPECT_NEAR(FloorX(0), side * timeline[tick].distance, 1e-3);
        EXPECT_NEAR(FloorX(1), -side * timeline[tick].distance, 1e-3);
    }
    float fastest = 0.0f;  // pixels per ms, in 1 ms steps
    // Steps of 1 ms measure the largest single move. Near the end it comes close to 500 px/s but
    // never goes past it.
    while (FloorX(0) != 0.0f) {
        const float before = std::fabs(FloorX(0));
        scene->Update(1.0f);
        fastest = std::max(fastest, before - std::fabs(FloorX(0)));
    }
    EXPECT_GT(fastest * 1000.0f, 480.0f);  // near 500 px/s at the end
    EXPECT_LE(fastest * 1000.0f, 500.0f);
    EXPECT_EQ(FloorX(1), 0.0f);
    EXPECT_EQ(scene->GetState(), CLifeScene::kArriving);
    EXPECT_TRUE(scene->Take().empty());
    // The slide counts as over only on a tick in which nothing moved, so the stop sound comes one
    // tick after the floors are in place.
    scene->Update(10.0f);  // nothing moved: the slide is over
    EXPECT_EQ(scene->GetState(), CLifeScene::kIdle);
    EXPECT_EQ(scene->Take(), Strings{"sound_scene_stop"});
}

TEST_F(LifeSceneTest, TheShownSceneLeavesOnlyWhenForced) {
    ShowAndSettle(&hall);
    // Showing the definition already shown, without forcing, changes nothing and plays no sound.
    scene->ShowScene(&hall, false);
    EXPECT_EQ(scene->GetState(), CLifeScene::kIdle);
    EXPECT_TRUE(scene->Take().empty());

    scene->ShowScene(&hall, true);
    EXPECT_EQ(scene->GetState(), CLifeScene::kLeaving);
    EXPECT_EQ(scene->Take(), Strings{"sound_scene_move"});
    // Leaving starts at 500 px/s in place and slows; even floors go left.
    const float timeline[] = {0.0f, 5.0f, 9.0f, 12.2f};
    for (int tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        scene->Update(10.0f);
        EXPECT_NEAR(FloorX(0), -timeline[tick], 1e-3);
        EXPECT_NEAR(FloorX(1), timeline[tick], 1e-3);
    }
    const auto oldFloor = scene->GetFloors()[0];
    for (int i = 0; i < 100 && scene->GetState() == CLifeScene::kLeaving; ++i) scene->Update(10.0f);
    EXPECT_EQ(scene->GetState(), CLifeScene::kArriving);
    EXPECT_NE(scene->GetFloors()[0], oldFloor);
    // The old floors leave the widget tree once the leaving ends, and new floors replace them.
    EXPECT_EQ(oldFloor->GetParent(), nullptr);
    // A zero-length tick runs before the count, and after it the scene holds just the two new
    // floors.
    scene->Update(0.0f);
    EXPECT_EQ(scene->GetChildren().size(), 2u);
}

TEST_F(LifeSceneTest, MeltingGrowsFromAlternatingSides) {
    ShowAndSettle(&hall);
    EXPECT_EQ(scene->GetMeltDirection(), 1);
    scene->Melt();
    EXPECT_EQ(scene->GetState(), CLifeScene::kMelting);
    EXPECT_EQ(scene->Take(), Strings{"sound_scene_melt"});
    ASSERT_NE(scene->GetMeltingPiece(), nullptr);
    const auto piece = scene->GetMeltingPiece();
    EXPECT_EQ(piece->GetImage().GetImageId(), "blue");
    // The piece carries the melted image of floor 0 and starts with no size.
    EXPECT_EQ(piece->GetRect(), Brisk::FRect(0, 0, 0, 0));

    // melt_time 1000 over a floor 20 wide: the first grows from the left.
    scene->Update(500.0f);
    EXPECT_EQ(piece->GetRect(), Brisk::FRect(0, 0, 10, 10));
    EXPECT_EQ(piece->GetImage().GetSourceRect(), Brisk::Rect(0, 0, 10, 10));
    scene->Update(500.0f);
    EXPECT_EQ(scene->GetState(), CLifeScene::kIdle);
    EXPECT_EQ(scene->GetMeltCount(), 1u);
    // A finished piece takes the floor's place and shows its whole picture.
    EXPECT_EQ(scene->GetFloors()[0], piece);
    EXPECT_EQ(scene->GetMeltingPiece(), nullptr);
    EXPECT_EQ(piece->GetImage().GetSourceRect(), Brisk::Rect(0, 0, 20, 10));

    // The second grows from the right.
    EXPECT_EQ(scene->GetMeltDirection(), -1);
    scene->Melt();
    const auto second = scene->GetMeltingPiece();
    EXPECT_EQ(second->GetImage().GetImageId(), "grey");
    scene->Update(250.0f);
    // Growing from the right, 250 of 1000 ms gives 5 px placed at 20 - 5 = 15. It sits on the
    // second floor at y 10, and its source rectangle starts at x 15 as well.
    EXPECT_EQ(second->GetRect(), Brisk::FRect(15, 10, 5, 10));
    EXPECT_EQ(second->GetImage().GetSourceRect(), Brisk::Rect(15, 0, 5, 10));
    scene->Update(750.0f);
    EXPECT_EQ(scene->GetMeltCount(), 2u);
    EXPECT_EQ(scene->GetMeltDirection(), 1);
    EXPECT_TRUE(scene->IsAllMelted());
    scene->Update(0.0f);
    // After a zero-length tick only the two melted pieces are left as children.
    EXPECT_EQ(scene->GetChildren().size(), 2u);  // the intact floors went

    scene->Take();
    scene->Melt();  // nothing left to melt: no sound, no state
    EXPECT_EQ(scene->GetState(), CLifeScene::kIdle);
    EXPECT_TRUE(scene->Take().empty());
}

// With two images there is a single floor.
TEST_F(LifeSceneTest, InstantMeltDuringAMeltFinishesItFirst) {
    const CSceneDefinition one = Scene("one", {"red", "blue"});
    ShowAndSettle(&one);
    scene->Melt();
    scene->Update(300.0f);
    const auto piece = scene->GetMeltingPiece();
    // InstantMelt finishes the running melt and counts it only once. Later melts find nothing
    // left, so the count stays at 1.
    scene->InstantMelt();  // the running melt is this floor's
    EXPECT_EQ(scene->GetState(), CLifeScene::kIdle);
    EXPECT_EQ(scene->GetMeltCount(), 1u);
    ASSERT_EQ(scene->GetFloors().size(), 1u);
    EXPECT_EQ(scene->GetFloors()[0], piece);
    scene->InstantMelt();
    scene->Update(1000.0f);
    EXPECT_EQ(scene->GetMeltCount(), 1u);

    ShowAndSettle(&hall);
    scene->Melt();
    scene->Update(300.0f);
    // The interrupted melt is completed first, and the next floor is then melted whole in place at
    // y 10.
    scene->InstantMelt();  // finishes floor 0, then melts floor 1
    EXPECT_EQ(scene->GetMeltCount(), 2u);
    EXPECT_EQ(FloorImage(0), "blue");
    EXPECT_EQ(FloorImage(1), "grey");
    EXPECT_EQ(scene->GetFloors()[1]->GetRect(), Brisk::FRect(0, 10, 20, 10));
}

TEST_F(LifeSceneTest, MeltsAskedForWhileLeavingAreAppliedToTheNewScene) {
    ShowAndSettle(&hall);
    scene->ShowScene(&tower, false);
    // Melts asked for while the old floors leave are counted at once and applied when tower's
    // floors are built: floors 0 and 1 come melted and floor 2 intact.
    scene->InstantMelt();
    scene->InstantMelt();
    EXPECT_EQ(scene->GetMeltCount(), 2u);
    for (int i = 0; i < 100 && scene->GetState() == CLifeScene::kLeaving; ++i) scene->Update(10.0f);
    ASSERT_EQ(scene->GetFloors().size(), 3u);
    EXPECT_EQ(FloorImage(0), "blue");
    EXPECT_EQ(FloorImage(1), "grey");
    EXPECT_EQ(FloorImage(2), "red");
    EXPECT_EQ(scene->GetMeltCount(), 2u);
    EXPECT_NE(FloorX(0), 0.0f);  // the melted floors arrive with the others
}

TEST_F(LifeSceneTest, AMeltCutShortTakesItsPieceAlong) {
    ShowAndSettle(&hall);
    scene->Melt();
    scene->Update(400.0f);
    const auto piece = scene->GetMeltingPiece();
    // Changing the darkness cuts the melt short. The piece leaves the tree and no melt is running
    // afterwards.
    scene->ChangeDark();
    EXPECT_EQ(scene->GetMeltingPiece(), nullptr);
    EXPECT_EQ(piece->GetParent(), nullptr);
    scene->Melt();
    const auto again = scene->GetMeltingPiece();
    scene->ShowScene(&tower, false);
    EXPECT_EQ(again->GetParent(), nullptr);
    for (int i = 0; i < 1000 && scene->GetState() != CLifeScene::kIdle; ++i) scene->Update(10.0f);
    EXPECT_EQ(scene->GetChildren().size(), 3u);
    // The pieces of melts cut short never count, so the new scene starts with no melts and three
    // intact floors.
    EXPECT_EQ(scene->GetMeltCount(), 0u);
}

TEST_F(LifeSceneTest, ADefinitionChangedUnderTheSceneChangesNothing) {
    CSceneDefinition changing = hall;
    ShowAndSettle(&changing);
    // The scene keeps the images it took when shown. Later melts use those, and the count stays
    // capped at the two floors shown.
    changing.floorImages = {"grey", "blue"};  // loaded anew with one floor
    scene->InstantMelt();
    scene->Melt();
    scene->Update(1000.0f);
    EXPECT_EQ(FloorImage(0), "blue");
    EXPECT_EQ(FloorImage(1), "grey");
    EXPECT_EQ(scene->GetMeltCount(), 2u);
    scene->Melt();
    scene->InstantMelt();
    EXPECT_EQ(scene->GetMeltCount(), 2u);
}

TEST_F(LifeSceneTest, DarkeningAndLighteningFollowTheTimer) {
    const struct {
        float at;
        int alpha;
        bool dark;
        // The alpha is dark_alpha x elapsed / darken_time: 250 ms gives 128 x 0.25 = 32.
        // Lightening at 990 ms leaves 128 x 10/1000 = 1.28, which is kept as 1. The state reads 4
        // while the change runs and 0 once it ends, and IsDark flips only at the end.
        unsigned int state;
    } darken[] = {{0, 0, false, 4}, {250, 32, false, 4}, {500, 64, false, 4}, {1000, 128, true, 0}},
      lighten[] = {{0, 128, true, 4}, {500, 64, true, 4}, {990, 1, true, 4}, {1000, 0, false, 0}};
    for (const auto* table : {darken, lighten}) {
        // The second call reverses the darkness reached by the first table.
        scene->ChangeDark();
        float now = 0.0f;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(table[i].at);
            scene->Update(table[i].at - now);
            now = table[i].at;
            EXPECT_EQ(scene->GetOverlayColor().alpha, table[i].alpha);
            EXPECT_EQ(scene->IsDark(), table[i].dark);
            EXPECT_EQ(scene->GetState(), table[i].state);
        }
    }
}

TEST_F(LifeSceneTest, ZeroLengthsAndSpeedsAreDoneAtOnce) {
    // Zero speeds, lengths and times are done at once, and the dark alpha of 300 is held to 255.
    Settings("0", "0", "300", "0", "0");
    scene->ShowScene(&hall, false);
    scene->Update(10.0f);  // built
    scene->Update(10.0f);  // in place at once
    EXPECT_EQ(FloorX(0), 0.0f);
    EXPECT_EQ(FloorX(1), 0.0f);
    // One tick builds the floors, one puts them in place, and this third finds nothing moved and
    // goes idle.
    scene->Update(10.0f);
    EXPECT_EQ(scene->GetState(), CLifeScene::kIdle);

    scene->ShowScene(&tower, false);  // leaves at once too
    scene->Update(10.0f);
    EXPECT_EQ(scene->GetState(), CLifeScene::kArriving);
    EXPECT_EQ(scene->GetFloors().size(), 3u);
    for (int i = 0; i < 3; ++i) scene->Update(10.0f);
    EXPECT_EQ(scene->GetState(), CLifeScene::kIdle);

    scene->Melt();
    scene->Update(0.0f);
    EXPECT_EQ(scene->GetState(), CLifeScene::kIdle);
    EXPECT_EQ(scene->GetMeltCount(), 1u);
    EXPECT_EQ(scene->GetFloors()[0]->GetRect(), Brisk::FRect(0, 0, 20, 10));

    scene->ChangeDark();
    scene->Update(0.0f);
    EXPECT_TRUE(scene->IsDark());
    EXPECT_EQ(scene->GetOverlayColor().alpha, 255);  // 300 kept within a colour
}

TEST_F(LifeSceneTest, MeltQueries) {
    EXPECT_TRUE(scene->IsAllMelted());
    // With no floors there is nothing to melt, and the melt rectangle is 1 x 1 at the origin.
    EXPECT_EQ(scene->GetMeltRect(), Brisk::FRect(0, 0, 1, 1));
    wv::gui::CWidgetComposition root("root", 1);
    root.MoveTo(100, 200);
    root.AddWidget(scene);
    scene->MoveTo(5, 7);
    ShowAndSettle(&hall);
    EXPECT_FALSE(scene->IsAllMelted());
    // The melt rectangle is the next floor to melt in screen coordinates: root (100, 200) plus
    // scene (5, 7) gives (105, 207). After one melt it moves down a floor to y 217.
    EXPECT_EQ(scene->GetMeltRect(), Brisk::FRect(105, 207, 20, 10));
    scene->InstantMelt();
    EXPECT_EQ(scene->GetMeltRect(), Brisk::FRect(105, 217, 20, 10));
    scene->InstantMelt();
    EXPECT_EQ(scene->GetMeltRect(), Brisk::FRect(0, 0, 1, 1));
    EXPECT_TRUE(scene->IsAllMelted());
}

TEST_F(LifeSceneTest, AHalfMeltedDarkenedFrame) {
    ShowAndSettle(&hall);
    scene->MoveTo(2, 3);
    scene->Melt();
    scene->Update(500.0f);
    wtest::Canvas canvas(24, 24);
    scene->Draw(canvas.g.get());
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect(2, 3, 20, 20));
    // Halfway through, the blue melted piece covers the left half of the red first floor, and the
    // green second floor lies below.
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(2, 3, 10, 10), kBlue));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(12, 3, 10, 10), kRed));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(2, 13, 20, 10), kGreen));

    // Dark: black at alpha 128 over the scene's rectangle only; the melt cut
    // short took its piece along.
    scene->ChangeDark();
    scene->Update(1000.0f);
    canvas.Clear();
    scene->Draw(canvas.g.get());
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect(2, 3, 20, 20));
    // The cut-short piece is gone, so red shows under black at alpha 128: 255 x 127/255 = 127,
    // which is 0x7F.
    EXPECT_TRUE(wtest::Within(canvas.At(2, 3), 0xFF7F0000, 2)) << std::hex << canvas.At(2, 3);
    EXPECT_TRUE(wtest::Within(canvas.At(21, 22), 0xFF007F00, 2)) << std::hex << canvas.At(21, 22);
}

TEST_F(LifeSceneTest, TheSnapshotIsTakenAfreshEachTime) {
    ShowAndSettle(&hall);
    scene->MoveTo(2, 3);
    scene->CacheImage(true);
    EXPECT_TRUE(scene->IsCached());
    scene->Melt();
    // The snapshot taken before the melt keeps the top floor red.
    scene->Update(1000.0f);  // the live scene changes, the snapshot does not
    wtest::Canvas canvas(24, 24);
    scene->Draw(canvas.g.get());
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(2, 3, 20, 10), kRed));

    // Taken again while the floors slide out, the snapshot is the scene as
    // it stands, with the places the floors have left clear, not the old
    // picture beneath.
    scene->ShowScene(&tower, false);
    // Three ticks into the leaving, the floors have moved, and the snapshot must match the live
    // drawing pixel for pixel, clear places included.
    for (int i = 0; i < 3; ++i) scene->Update(10.0f);
    ASSERT_EQ(scene->GetState(), CLifeScene::kLeaving);
    scene->CacheImage(false);
    wtest::Canvas live(24, 24);
    scene->Draw(live.g.get());
    int left = 0;
    for (int y = 3; y < 23; ++y)
        for (int x = 2; x < 22; ++x) left += live.At(x, y) == 0;
    ASSERT_GT(left, 0) << "the floors have not moved yet";
    scene->CacheImage(true);
    canvas.Clear();
    scene->Draw(canvas.g.get());
    for (int y = 3; y < 23; ++y)
        for (int x = 2; x < 22; ++x) ASSERT_EQ(canvas.At(x, y), live.At(x, y)) << x << "," << y;

    // A scene made taller takes a taller snapshot: the third floor shows.
    scene->Resize(20.0f, 30.0f);
    ShowAndSettle(&tower);
    ASSERT_EQ(scene->GetFloors().size(), 3u);
    scene->CacheImage(true);
    wtest::Canvas tall(24, 34);
    scene->Draw(tall.g.get());
    EXPECT_EQ(tall.Bounds(), Brisk::Rect(2, 3, 20, 30));
    // The third floor starts at 3 + 20 = 23 in canvas space, inside the 30-high snapshot.
    EXPECT_TRUE(tall.Filled(Brisk::Rect(2, 23, 20, 10), kRed));

    // A scene without floors is clear, not the old picture.
    scene->ShowScene(nullptr, false);
    for (int i = 0; i < 100 && scene->GetState() != CLifeScene::kIdle; ++i) scene->Update(10.0f);
    EXPECT_TRUE(scene->GetFloors().empty());
    scene->CacheImage(true);
    canvas.Clear();
    scene->Draw(canvas.g.get());
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect());
    scene->CacheImage(false);
    EXPECT_FALSE(scene->IsCached());
}

}  // namespace
