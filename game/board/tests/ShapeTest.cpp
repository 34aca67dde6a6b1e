// Plain shapes: tinted pictures to the pixel, the shared picture cache and its
// purge, shapes without a picture, drawing, and the end of the program with
// shapes still alive.
#include <gtest/gtest.h>

#include <memory>

#include "game/board/CFillShape.h"
#include "game/board/CShape.h"
#include "game/board/CSwitchShape.h"
#include "game/board/tests/ShapeFixture.h"

namespace shapetest {
namespace {

using Brisk::Color;
using k7::CShape;

TEST_F(ShapeTest, PicturesAreTintedToThePixel) {
    // SHAPE_A is 0xFFFFFFFF, 0xFF808080 / 0x80402010, 0x00000000.
    struct Case {
        const char* what;
        Color color;
        std::vector<uint32_t> pixels;
    };
    const Case cases[] = {
        // Components up to 255 scale by component / 256: white is one step lower.
        {"white", Color(255, 255, 255, 255), {0xFEFEFEFE, 0xFE7F7F7F, 0x7F3F1F0F, 0x00000000}},
        {"red", Color(255, 0, 0, 255), {0xFEFE0000, 0xFE7F0000, 0x7F3F0000, 0x00000000}},
        {"half alpha", Color(255, 255, 255, 128), {0x7FFEFEFE, 0x7F7F7F7F, 0x403F1F0F, 0x00000000}},
        // One component above 255: all scale by component / 255, limited to 255.
        {"bright", Color(510, 255, 0, 255), {0xFFFFFF00, 0xFFFF8000, 0x80802000, 0x00000000}},
    };
    for (const Case& c : cases) {
        CShape shape(kShapeA, c.color);
        ASSERT_TRUE(shape.GetTintedImage()) << c.what;
        EXPECT_EQ(shape.GetImage().GetImagePointer(), shape.GetTintedImage().get()) << c.what;
        EXPECT_EQ(Pixels(shape.GetTintedImage().get()), c.pixels) << c.what;
        EXPECT_EQ(shape.GetRect(), Brisk::FRect(0, 0, 2, 2)) << c.what;
        EXPECT_EQ(shape.GetShapeColor(), c.color) << c.what;
    }
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ShapeTest, ShapeDrawsItsPictureAtItsPositionThenItsChildren) {
    Canvas canvas(8, 6, 0xFF000000);
    CShape bright(kShapeA, Color(510, 255, 0, 255));
    bright.MoveTo(3, 2);
    auto child = std::make_shared<CShape>(kShapeB, Color(255, 255, 255, 255));
    child->MoveTo(1, 3);
    bright.AddWidget(child);
    bright.Draw(canvas.g.get());
    // The tinted pixels land at the shape's position (the blend rounds a step
    // down); the transparent one leaves the canvas as it was.
    EXPECT_TRUE(Near(canvas.At(3, 2), 0xFFFFFF00)) << std::hex << canvas.At(3, 2);
    EXPECT_TRUE(Near(canvas.At(4, 2), 0xFFFF8000)) << std::hex << canvas.At(4, 2);
    EXPECT_EQ(canvas.At(4, 3), 0xFF000000u);
    EXPECT_TRUE(Near(canvas.At(3, 3), 0xFF401000));  // half-transparent over black
    // The child sits in the shape's coordinates: 3 grey pixels at (4, 5).
    for (int x = 4; x < 7; ++x) EXPECT_TRUE(Near(canvas.At(x, 5), 0xFF7F7F7F)) << x;
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect(3, 2, 4, 4));
}

TEST_F(ShapeTest, OnePictureForEachIdAndColourUntilPurged) {
    const Color red(255, 0, 0, 255), blue(0, 0, 255, 255);
    auto first = std::make_shared<CShape>(kShapeA, red);
    auto second = std::make_shared<CShape>(kShapeA, red);
    auto other = std::make_shared<CShape>(kShapeA, blue);
    auto otherId = std::make_shared<CShape>(kShapeB, red);
    EXPECT_EQ(first->GetTintedImage(), second->GetTintedImage());
    EXPECT_NE(first->GetTintedImage(), other->GetTintedImage());
    EXPECT_NE(first->GetTintedImage(), otherId->GetTintedImage());
    // What the particle system borrows is the cached picture, for new pairs too.
    EXPECT_EQ(k7::GetShapeImage(kShapeA, blue), other->GetTintedImage());
    std::shared_ptr<Brisk::Image> green = k7::GetShapeImage(kShapeA, Color(0, 255, 0, 255));
    ASSERT_TRUE(green);
    EXPECT_EQ(CShape(kShapeA, Color(0, 255, 0, 255)).GetTintedImage(), green);

    // After a purge the pictures live on with their shapes; a new shape of an
    // old pair makes a fresh copy, which the next one shares.
    const std::vector<uint32_t> before = Pixels(first->GetTintedImage().get());
    k7::PurgeShapes();
    EXPECT_EQ(first->GetTintedImage().use_count(), 2);
    EXPECT_EQ(Pixels(first->GetTintedImage().get()), before);
    auto fresh = std::make_shared<CShape>(kShapeA, red);
    EXPECT_NE(fresh->GetTintedImage(), first->GetTintedImage());
    EXPECT_EQ(Pixels(fresh->GetTintedImage().get()), before);
    EXPECT_EQ(CShape(kShapeA, red).GetTintedImage(), fresh->GetTintedImage());
}

TEST_F(ShapeTest, ShapesWithoutPictureHaveNoSize) {
    struct Case {
        const char* what;
        int id;
    };
    const Case cases[] = {
        {"no shape", -1},
        {"no definition", 99},
        {"definition without resource", kShapeWithoutPicture},
    };
    for (const Case& c : cases) {
        CShape shape(c.id, Color(255, 0, 0, 255));
        EXPECT_FALSE(shape.GetTintedImage()) << c.what;
        EXPECT_EQ(shape.GetImage().GetImagePointer(), nullptr) << c.what;
        EXPECT_EQ(shape.GetRect(), Brisk::FRect(0, 0, 0, 0)) << c.what;
        EXPECT_EQ(shape.GetShapeID(), c.id) << c.what;
        EXPECT_TRUE(shape.IsEqualID(c.id)) << c.what;
        EXPECT_FALSE(shape.IsEqualID(c.id + 1)) << c.what;
        EXPECT_FALSE(k7::GetShapeImage(c.id, Color(255, 0, 0, 255))) << c.what;
        // Nothing to draw, and drawing it is harmless.
        Canvas canvas(4, 4, 0xFF000000);
        shape.Draw(canvas.g.get());
        EXPECT_EQ(canvas.Bounds(), Brisk::Rect()) << c.what;
    }
    // A missing picture is no error to report.
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ShapeTest, TypeNamesAndBonusScore) {
    CShape plain(kShapeA, Color(255, 0, 0, 255));
    k7::CSwitchShape switching(100.0f, Color(255, 0, 0, 255));
    k7::CFillShape fill(100.0f);
    const CShape* shapes[] = {&plain, &switching, &fill};
    const char* names[] = {"CShape", "CSwitchShape", "CFillShape"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shapes[i]->GetType(), names[i]);
        EXPECT_EQ(shapes[i]->GetTypeId(), names[i]);
    }
    EXPECT_EQ(plain.GetBonusScore(), 0.0f);
    plain.SetBonusScore(12.5f);
    EXPECT_EQ(plain.GetBonusScore(), 12.5f);
    // A plain shape takes no notice of being picked up or put down.
    plain.OnPickupShape();
    plain.OnInsertShape();
    EXPECT_EQ(plain.GetShapeID(), kShapeA);
}

// The program's end with shapes still held: the game's shutdown empties the
// caches while the display exists, so only the pictures of live shapes are
// left; a shape that outlives the application lets its picture go without
// reaching it.
TEST_F(ShapeTest, ShapesOutlivingTheApplicationEndCleanly) {
    const size_t imagesBefore = app->LiveImageCount();
    auto plain = std::make_shared<CShape>(kShapeA, Color(255, 0, 0, 255));
    auto switching = std::make_shared<k7::CSwitchShape>(100.0f, Color(0, 0, 255, 255));
    switching->AddID(kShapeA);
    switching->AddID(kShapeB);
    auto fill = std::make_shared<k7::CFillShape>(100.0f);
    fill->AddColor(Color(0, 255, 0, 255));
    auto holder = std::make_shared<wv::gui::CWidgetComposition>("pipeline", 1);
    holder->AddWidget(plain);
    holder->AddWidget(switching);
    holder->AddWidget(fill);
    {
        Canvas canvas(32, 32, 0xFF000000);
        holder->Draw(canvas.g.get());
        EXPECT_NE(canvas.Bounds(), Brisk::Rect());
    }
    holder->RemoveWidget(fill);
    holder->Update(0.0f);
    fill.reset();

    k7::PurgeShapes();
    k7::ReleaseFillShapeImages();
    // Left: the pictures of the plain and the switch shape, nothing else.
    EXPECT_EQ(app->LiveImageCount(), imagesBefore + 2);
    app.reset();
    // Shapes updated, made and dropped after the application has gone.
    holder->Update(200.0f);
    EXPECT_EQ(switching->GetShapeID(), kShapeB);
    CShape late(kShapeA, Color(255, 0, 0, 255));
    EXPECT_FALSE(late.GetTintedImage());
    EXPECT_TRUE(plain->GetTintedImage());
    holder.reset();
    plain.reset();
    switching.reset();
}

// Without the shutdown's purge the caches still hold pictures when the process
// ends: they go in static destruction, after the application, without
// reaching it (a fault there fails the exit under the sanitizers).
TEST_F(ShapeTest, ProgramEndsWithFullCachesAfterTheApplication) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::shared_ptr<CShape> kept;
            static std::shared_ptr<k7::CFillShape> fill;
            kept = std::make_shared<CShape>(kShapeA, Color(255, 0, 0, 255));
            fill = std::make_shared<k7::CFillShape>(100.0f);
            fill->AddColor(Color(0, 255, 0, 255));
            CShape(kShapeB, Color(0, 0, 255, 255));
            const bool cached = kept->GetTintedImage() && fill->GetColors().size() == 1;
            app.reset();
            std::exit(cached ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace shapetest
