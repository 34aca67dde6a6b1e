// Switch shapes: the id list, the switch timeline at 10 ms ticks, freezing on
// pick-up, and AddID keeping the widget's place in its composition.
#include <gtest/gtest.h>

#include <memory>

#include "game/board/CSwitchShape.h"
#include "game/board/tests/ShapeFixture.h"

namespace shapetest {
namespace {

using Brisk::Color;
using k7::CSwitchShape;

const Color kSwitchBlue(0, 0, 255, 255);

TEST_F(ShapeTest, SwitchShapeIdListTakesEachIdOnce) {
    CSwitchShape shape(100.0f, kSwitchBlue);
    // Before the first id: a shape of id -1 without picture.
    EXPECT_EQ(shape.GetShapeID(), -1);
    EXPECT_TRUE(shape.IsEqualID(-1));
    EXPECT_FALSE(shape.GetTintedImage());
    EXPECT_EQ(shape.GetRect(), Brisk::FRect(0, 0, 0, 0));

    shape.AddID(-1);
    EXPECT_TRUE(shape.GetIDs().empty());
    shape.AddID(kShapeA);
    shape.AddID(kShapeA);
    EXPECT_EQ(shape.GetIDs(), std::vector<int>{kShapeA});
    EXPECT_EQ(shape.GetShapeID(), kShapeA);
    EXPECT_EQ(shape.GetTintedImage(), k7::GetShapeImage(kShapeA, kSwitchBlue));
    EXPECT_EQ(shape.GetRect(), Brisk::FRect(0, 0, 2, 2));

    // With one id listed, adding it again gives a fresh picture: what a script
    // set on the image reference is gone.
    shape.GetImage().SetColor(Color(1, 2, 3, 4));
    shape.AddID(kShapeA);
    EXPECT_EQ(shape.GetImage().GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(shape.GetImage().GetImagePointer(), shape.GetTintedImage().get());

    // A second id joins the list; the shape stays what it is until it switches.
    shape.AddID(kShapeB);
    shape.AddID(-1);
    EXPECT_EQ(shape.GetIDs(), (std::vector<int>{kShapeA, kShapeB}));
    EXPECT_EQ(shape.GetShapeID(), kShapeA);
    EXPECT_TRUE(shape.IsEqualID(kShapeA));
    EXPECT_FALSE(shape.IsEqualID(kShapeB));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ShapeTest, SwitchTimelineAtTenMillisecondTicks) {
    CSwitchShape shape(100.0f, kSwitchBlue);
    shape.AddID(kShapeA);
    shape.AddID(kShapeB);
    shape.AddID(kShapeWithoutPicture);
    // The id after each tick of 10 ms: a switch needs more than the period
    // (the 11th tick after the last switch); the list wraps around. The id
    // without a picture keeps the previous picture.
    struct Row {
        int tick;
        int id;
        int pictureOf;
    };
    const Row rows[] = {
        {1, kShapeA, kShapeA},  {10, kShapeA, kShapeA},  {11, kShapeB, kShapeB},
        {12, kShapeB, kShapeB}, {21, kShapeB, kShapeB},  {22, kShapeWithoutPicture, kShapeB},
        {32, kShapeWithoutPicture, kShapeB}, {33, kShapeA, kShapeA}, {44, kShapeB, kShapeB},
    };
    int tick = 0;
    for (const Row& row : rows) {
        while (tick < row.tick) {
            shape.Update(10.0f);
            ++tick;
        }
        EXPECT_EQ(shape.GetShapeID(), row.id) << "tick " << tick;
        EXPECT_TRUE(shape.IsEqualID(row.id)) << "tick " << tick;
        EXPECT_EQ(shape.GetTintedImage(), k7::GetShapeImage(row.pictureOf, kSwitchBlue)) << "tick " << tick;
    }

    // Switched from the 2 x 2 picture to the 3 x 1 one, it draws the new one whole.
    EXPECT_EQ(shape.GetRect(), Brisk::FRect(0, 0, 3, 1));
    Canvas canvas(4, 4, 0xFF000000);
    shape.Draw(canvas.g.get());
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect(0, 0, 3, 1));

    // Picked up, the id stays for good.
    shape.OnPickupShape();
    EXPECT_FALSE(shape.IsSwitching());
    for (int i = 0; i < 100; ++i) shape.Update(10.0f);
    EXPECT_EQ(shape.GetShapeID(), kShapeB);
    EXPECT_TRUE(shape.IsEqualID(kShapeB));
    EXPECT_FALSE(shape.IsEqualID(kShapeA));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ShapeTest, SwitchShapeWithoutIdsDoesNotUpdateItsChildren) {
    struct Counter : wv::gui::CBaseWidget {
        int updates = 0;
        void Update(float) override { ++updates; }
    };
    auto shape = std::make_shared<CSwitchShape>(100.0f, kSwitchBlue);
    auto counter = std::make_shared<Counter>();
    shape->AddWidget(counter);
    shape->Update(10.0f);
    EXPECT_EQ(counter->updates, 0);
    shape->AddID(kShapeA);
    shape->Update(10.0f);
    EXPECT_EQ(counter->updates, 1);
    shape->OnPickupShape();
    shape->Update(10.0f);
    EXPECT_EQ(counter->updates, 1);
}

// A shape already placed in a composition keeps its place when it takes its
// first id: parent, layer, position, children and bonus score stay, and the
// composition can still let it go.
TEST_F(ShapeTest, AddIdKeepsTheWidgetsPlace) {
    auto pipeline = std::make_shared<wv::gui::CWidgetComposition>("pipeline", 1);
    auto shape = std::make_shared<CSwitchShape>(100.0f, kSwitchBlue);
    auto child = std::make_shared<wv::gui::CBaseWidget>("glow", 1);
    shape->SetLayer(3);
    shape->MoveTo(5.0f, 7.0f);
    shape->AddWidget(child);
    shape->SetBonusScore(2.5f);
    pipeline->AddWidget(shape);

    shape->AddID(kShapeA);
    EXPECT_EQ(shape->GetParent(), pipeline.get());
    EXPECT_EQ(shape->GetLayer(), 3u);
    EXPECT_EQ(shape->GetRect(), Brisk::FRect(5, 7, 2, 2));
    ASSERT_EQ(shape->GetChildren().size(), 1u);
    EXPECT_EQ(child->GetParent(), shape.get());
    EXPECT_EQ(shape->GetBonusScore(), 2.5f);
    EXPECT_EQ(shape->GetShapeColor(), kSwitchBlue);

    EXPECT_TRUE(pipeline->RemoveWidget(shape.get()));
    pipeline->Update(10.0f);
    EXPECT_TRUE(pipeline->GetChildren().empty());
    EXPECT_EQ(shape->GetParent(), nullptr);
}

}  // namespace
}  // namespace shapetest
