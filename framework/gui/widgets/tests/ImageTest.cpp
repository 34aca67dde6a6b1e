// Image references and the image widget: ids through the resource manager,
// animation timing, and exact pixels of the draws into a memory image.
#include <cmath>
#include <functional>

#include "engine/graphics/CelAnimation.h"
#include "framework/gui/CFont.h"
#include "framework/gui/CImage.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"

using wv::gui::CImage;
using wv::gui::CImageWidget;
using wv::gui::CIntVector;
using namespace wtest;

namespace {

class ImageTest : public WidgetTest {};

// The strip's size comes from one 8 x 8 cel of its four.
TEST_F(ImageTest, ReferenceTakesFrameSizeAndKeepsASizeAlreadySet) {
    CImage strip("strip");
    EXPECT_EQ(strip.GetImageId(), "strip");
    EXPECT_EQ(strip.GetSize(), CIntVector(8, 8));
    EXPECT_EQ(strip.GetSourceRect(), Brisk::Rect(0, 0, 8, 8));
    EXPECT_TRUE(strip.IsAnimated());
    EXPECT_EQ(strip.GetFrameCount(), 4);

    // Once a size is set, SetImage keeps it and keeps the first cel's source rect, even though the
    // new picture is 200 x 50.
    strip.Resize(50, 50);
    strip.SetImage("wide");
    EXPECT_EQ(strip.GetSize(), CIntVector(50, 50));
    EXPECT_EQ(strip.GetSourceRect(), Brisk::Rect(0, 0, 8, 8));
    EXPECT_EQ(strip.GetImageSize(), CIntVector(200, 50));

    // An id the resource manager does not know leaves a null picture, a 0 x 0 size, frame -1 and
    // no frames, and drawing it touches no pixel.
    CImage unknown("nothing");
    EXPECT_EQ(unknown.GetImagePointer(), nullptr);
    EXPECT_EQ(unknown.GetSize(), CIntVector(0, 0));
    EXPECT_EQ(unknown.GetCurrentFrame(), -1);
    EXPECT_EQ(unknown.GetFrameCount(), 0);
    Canvas canvas(8, 8);
    unknown.Draw(canvas.g.get(), 0, 0);
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect());

    // A reference built from a picture rather than an id has an empty id and takes the picture's
    // 20 x 10; its still frame reads 0 rather than -1.
    CImage direct(TestResources::Get().Image("red"));
    EXPECT_EQ(direct.GetImageId(), "");
    EXPECT_EQ(direct.GetSize(), CIntVector(20, 10));
    EXPECT_FALSE(direct.IsAnimated());
    EXPECT_EQ(direct.GetCurrentFrame(), 0);
}

TEST_F(ImageTest, ResolvingWithoutAResourceManagerThrowsTheFixedText) {
    // Clearing the global manager makes any lookup by id throw std::logic_error, for fonts as well
    // as images; the message is compared character for character, so rewording it fails this test.
    wv::gui::g_ResourceManager = nullptr;
    try {
        CImage image("strip");
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Global variable \"wv:gui::g_ResourceManager\" is not initialized!");
    }
    EXPECT_THROW(wv::gui::CFont("test"), std::logic_error);
    // A reference to no image needs no manager.
    EXPECT_NO_THROW(CImage(static_cast<Brisk::Image*>(nullptr)));
}

TEST_F(ImageTest, CountedPlaysStopOnTheFirstCel) {
    CImage image("strip");  // 1000 ms a cycle
    image.PlayAnimationTimes(2);
    EXPECT_TRUE(image.IsAnimating());
    // One cycle is 1000 ms: after 1300 ms one play is done, so the count drops from 2 to 1 and the
    // time keeps the 300 ms past the cycle.
    image.Update(1300);
    EXPECT_EQ(image.GetPlayCount(), 1);
    EXPECT_EQ(image.GetTime(), 300.0f);
    // A new count while one runs keeps the time.
    image.PlayAnimationTimes(3);
    EXPECT_EQ(image.GetTime(), 300.0f);
    image.Update(2500);  // t = 2800: two cycles
    EXPECT_EQ(image.GetPlayCount(), 1);
    // A count of 3, less the two cycles that ended within 2800 ms, leaves 1; this last 1000 ms
    // ends that play, sets stop_animation and rewinds to 0.
    image.Update(1000);
    EXPECT_EQ(image.GetPlayCount(), 0);
    EXPECT_TRUE(image.GetFlags() & CImage::stop_animation);
    EXPECT_EQ(image.GetTime(), 0.0f);
    EXPECT_FALSE(image.IsAnimating());

    CImage fresh("strip");
    fresh.SetTime(700);
    // Starting a count while none runs rewinds the 700 ms to 0, and 2500 ms then ends both plays
    // in one Update.
    fresh.PlayAnimationTimes(2);
    EXPECT_EQ(fresh.GetTime(), 0.0f);
    fresh.Update(2500);
    EXPECT_EQ(fresh.GetPlayCount(), 0);
    EXPECT_TRUE(fresh.GetFlags() & CImage::stop_animation);
}

TEST_F(ImageTest, EndlessAnimationTimeStaysWithinOneCycle) {
    CImage loop("strip");
    CImage reference("strip");
    // Three days of 10 ms ticks would leave a float unable to count them.
    for (int i = 0; i < 1000; ++i) loop.Update(10.0f * 2593);
    EXPECT_GE(loop.GetTime(), 0.0f);
    EXPECT_LT(loop.GetTime(), 1000.0f);
    EXPECT_EQ(loop.GetTime(), std::fmod(2593.0f * 10 * 1000, 1000.0f));
    const float before = loop.GetTime();
    loop.Update(10);
    EXPECT_EQ(loop.GetTime(), before + 10);

    CImage once("once");  // 6 frames of 100 ms, played once
    // A play-once animation stops at its end, 6 x 100 = 600 ms, showing the last frame, 5.
    once.Update(1e9f);
    EXPECT_EQ(once.GetTime(), 600.0f);
    EXPECT_EQ(once.GetCurrentFrame(), 5);

    // Frames at times a cycle apart, and below zero, stay within the cycle.
    CImage six("six");
    // Frames last 100 ms, so 250 falls in frame 2, while -50 wraps to 550, which is frame 5.
    six.SetTime(250);
    EXPECT_EQ(six.GetCurrentFrame(), 2);
    six.SetTime(-50);
    EXPECT_EQ(six.GetCurrentFrame(), 5);
    // Even a very large negative time must give a frame index of at least 0.
    six.SetTime(-1e7f);
    EXPECT_GE(six.GetCurrentFrame(), 0);
}

TEST_F(ImageTest, RandomizedTimeLiesWithinTheCycle) {
    CImage image("six");
    // Each randomized time must be a whole number of ms inside the 600 ms cycle; a still picture
    // keeps 0.
    for (int i = 0; i < 20; ++i) {
        image.RandomizeTime();
        EXPECT_GE(image.GetTime(), 0.0f);
        EXPECT_LT(image.GetTime(), 600.0f);
        EXPECT_EQ(image.GetTime(), std::floor(image.GetTime()));
    }
    CImage still("red");
    still.RandomizeTime();
    EXPECT_EQ(still.GetTime(), 0.0f);
}

// One draw of a reference into a cleared 80 x 80 canvas.
struct DrawCase {
    // Labels the case in failure output and in the generated test name.
    const char* name;
    const char* id;
    // Runs on the reference before the draw, and may be empty.
    std::function<void(CImage&)> setUp;
    float x, y;
    Brisk::Rect bounds;                   // of the drawn pixels
    std::vector<std::pair<Brisk::Rect, uint32_t>> areas;  // each filled with one value
    // Rotated copies sample pixel centres and may leave out an edge row or
    // column: their pixels lie within `bounds` and cover the areas.
    bool rotated = false;
};

// Lets googletest print a case by its name instead of its raw bytes.
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class ImageDraw : public WidgetTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(ImageDraw, ExactPixels) {
    const DrawCase& c = GetParam();
    CImage image(c.id);
    if (c.setUp) c.setUp(image);
    Canvas canvas(80, 80);
    // Quick scaling is on for every case, and the expected pixels of the scaled and stretched
    // draws assume it.
    canvas.g->SetQuickScaling(true);
    image.Draw(canvas.g.get(), c.x, c.y);
    // A rotated draw only has to stay within bounds, but the listed areas must still be filled.
    if (c.rotated) {
        const Brisk::Rect b = canvas.Bounds();
        EXPECT_TRUE(b.x >= c.bounds.x && b.y >= c.bounds.y && b.x + b.width <= c.bounds.x + c.bounds.width &&
                    b.y + b.height <= c.bounds.y + c.bounds.height)
            << b.x << "," << b.y << " " << b.width << "x" << b.height;
    } else {
        EXPECT_EQ(canvas.Bounds(), c.bounds);
    }
    for (const auto& area : c.areas) {
        EXPECT_TRUE(canvas.Filled(area.first, area.second))
            << "area " << area.first.x << "," << area.first.y << " " << area.first.width << "x" << area.first.height
            << " holds " << std::hex << canvas.At(area.first.x, area.first.y);
    }
    // The caller's state is restored.
    EXPECT_EQ(canvas.g->GetStateDepth(), 0u);
    // After the draw, no pushed state remains and image tinting is off again, whatever the case
    // changed.
    EXPECT_FALSE(canvas.g->GetTintImages());
}

using R = Brisk::Rect;
// Cel n of "strip" drawn unscaled at (10, 10): marker column then its colour.
std::vector<std::pair<R, uint32_t>> StripCel(int n) { return {{R(10, 10, 1, 8), kMarker}, {R(11, 10, 7, 8), CelColor(n)}}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageDraw,
    ::testing::Values(
        DrawCase{"FirstCel", "strip", nullptr, 10, 10, R(10, 10, 8, 8), StripCel(0)},
        DrawCase{"SecondCelAt250", "strip", [](CImage& i) { i.SetTime(250); }, 10, 10, R(10, 10, 8, 8), StripCel(1)},
        DrawCase{"FloatPositionTruncates", "strip", [](CImage& i) { i.SetTime(999); }, 10.9f, 10.9f,
                 R(10, 10, 8, 8), StripCel(3)},
        DrawCase{"Backward", "strip", [](CImage& i) { i.SetTime(250), i.AddFlags(CImage::backward_animation); },
                 10, 10, R(10, 10, 8, 8), StripCel(2)},
        DrawCase{"Stopped", "strip", [](CImage& i) { i.SetTime(500), i.AddFlags(CImage::stop_animation); }, 10, 10,
                 R(10, 10, 8, 8), StripCel(0)},
        DrawCase{"StoppedBackwardSixCels", "six",
                 [](CImage& i) { i.AddFlags(CImage::stop_animation | CImage::backward_animation); }, 10, 10,
                 R(10, 10, 4, 4), {{R(10, 10, 4, 4), CelColor(5)}}},
        DrawCase{"PlayedTwiceThenStopped", "strip",
                 [](CImage& i) {
                     // 2500 ms runs past two 1000 ms plays, so the reference has stopped and draws
                     // cel 0.
                     i.PlayAnimationTimes(2);
                     i.Update(2500);
                 },
                 10, 10, R(10, 10, 8, 8), StripCel(0)},
        // Backward play mirrors within the 2 columns of the 3-row grid; a cel
        // of a lower row would mirror below zero and shows the first cel.
        DrawCase{"BackwardOnATallGrid", "tall", [](CImage& i) { i.AddFlags(CImage::backward_animation); }, 10, 10,
                 R(10, 10, 4, 12), {{R(10, 10, 4, 12), CelColor(1)}}},
        DrawCase{"BackwardOnATallGridLowerRow", "tall",
                 [](CImage& i) { i.SetTime(200), i.AddFlags(CImage::backward_animation); }, 10, 10, R(10, 10, 4, 12),
                 {{R(10, 10, 4, 12), CelColor(0)}}},
        DrawCase{"Mirrored", "strip", [](CImage& i) { i.AddFlags(CImage::mirrored); }, 10, 10, R(10, 10, 8, 8),
                 {{R(17, 10, 1, 8), kMarker}, {R(10, 10, 7, 8), CelColor(0)}}},
        DrawCase{"ScaledTwice", "strip", [](CImage& i) { i.SetScale(2); }, 10, 10, R(10, 10, 16, 16),
                 {{R(10, 10, 2, 16), kMarker}, {R(12, 10, 14, 16), CelColor(0)}}},
        DrawCase{"StretchedToItsSize", "red", [](CImage& i) { i.Resize(30, 5); }, 3, 4, R(3, 4, 30, 5),
                 {{R(3, 4, 30, 5), 0xFFFF0000}}},
        DrawCase{"CentredAndScaled", "grey",
                 [](CImage& i) {
                     // 10 x 10 scaled by 2 is 20 x 20, and center_pos puts its middle on (50, 50),
                     // so it covers 40 to 59 on each axis.
                     i.Resize(10, 10);
                     i.SetScale(2);
                     i.AddFlags(CImage::center_pos);
                 },
                 50, 50, R(40, 40, 20, 20), {{R(40, 40, 20, 20), 0xFF808080}}},
        DrawCase{"Tinted", "grey", [](CImage& i) { i.SetColor(Brisk::Color(255, 0, 0, 255)); }, 0, 0,
                 R(0, 0, 20, 10), {{R(0, 0, 20, 10), 0xFF800000}}},
        DrawCase{"AlmostOpaqueWhiteTints", "grey", [](CImage& i) { i.SetColor(Brisk::Color(255, 255, 255, 254)); },
                 0, 0, R(0, 0, 20, 10), {{R(0, 0, 20, 10), 0xFF7F7F7F}}},
        DrawCase{"Box", "box",
                 [](CImage& i) {
                     // A box image is a 3 x 3 grid of cels: the corners stay 3 x 3, while the
                     // edges and the middle stretch to fill 15 - 3 - 3 = 9.
                     i.Resize(15, 15);
                     i.AddFlags(CImage::box_image);
                 },
                 5, 5, R(5, 5, 15, 15),
                 {{R(5, 5, 3, 3), CelColor(0)},
                  {R(17, 5, 3, 3), CelColor(2)},
                  {R(5, 17, 3, 3), CelColor(6)},
                  {R(17, 17, 3, 3), CelColor(8)},
                  {R(8, 8, 9, 9), CelColor(4)},
                  {R(8, 5, 9, 3), CelColor(1)}}},
        // Turned: the marker column has left the left edge.
        DrawCase{"HalfTurnAboutTheMiddle", "strip", [](CImage& i) { i.SetAngle(float(M_PI)); }, 10, 10,
                 R(10, 10, 8, 8), {{R(10, 10, 2, 8), 0}, {R(12, 12, 6, 6), CelColor(0)}}, true},
        DrawCase{"QuarterTurnCentredOnThePoint", "red",
                 [](CImage& i) {
                     // A quarter turn of the 20 x 10 picture centred on (40, 40) stands 10 wide by
                     // 20 high, within 35 to 45 and 30 to 50.
                     i.SetAngle(float(M_PI / 2));
                     i.AddFlags(CImage::center_pos);
                 },
                 40, 40, R(35, 30, 10, 20), {{R(36, 32, 8, 17), 0xFFFF0000}}, true},
        DrawCase{"ZeroSizeDrawsNothing", "red", [](CImage& i) { i.Resize(0, 10); }, 0, 0, R(), {}}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// ---- The image widget

TEST_F(ImageTest, WidgetFromTemplateKeys) {
    // Each case builds a widget from a one-element template named w and then runs its own checks.
    struct Case {
        const char* name;
        const char* attributes;
        std::function<void(const CImageWidget&)> check;
    };
    const Case cases[] = {
        {"only image", "image='strip'",
         [](const CImageWidget& w) {
             // With only an image, the widget takes the cel's 8 x 8 size and starts disabled.
             EXPECT_EQ(w.GetRect(), Brisk::FRect(0, 0, 8, 8));
             EXPECT_FALSE(w.IsEnabled());
             EXPECT_EQ(w.GetImage().GetImageId(), "strip");
         }},
        {"unknown image with a size", "image='nothing' width='100' height='40'",
         [](const CImageWidget& w) {
             // An unknown image still gets the template's size, which is passed on to the
             // reference.
             EXPECT_EQ(w.GetRect(), Brisk::FRect(0, 0, 100, 40));
             EXPECT_EQ(w.GetImage().GetImagePointer(), nullptr);
             EXPECT_EQ(w.GetImage().GetSize(), CIntVector(100, 40));
         }},
        {"angle in degrees", "image='strip' angle='90'",
         [](const CImageWidget& w) { EXPECT_FLOAT_EQ(w.GetImage().GetAngle(), 1.57075f); }},
        {"one centre coordinate", "image='strip' center_pos_x='5'",
         [](const CImageWidget& w) { EXPECT_EQ(w.GetImage().GetCenterPos(), Brisk::BriskVector2(5, 0)); }},
        {"flags, scale, colour, source", "image='strip' mirrored='1' box_image='0' center_pos='1' scale='1.5' "
                                         "color='x80102030' source_rectangle='1 2 3 4' disabled='0'",
         [](const CImageWidget& w) {
             // Keys set to '1' add their flag and '0' ones leave it off. The colour key is read
             // alpha first, so x80102030 gives alpha 0x80 and red, green, blue 0x10, 0x20, 0x30.
             // disabled='0' enables the widget.
             EXPECT_EQ(w.GetImage().GetFlags(), CImage::mirrored | CImage::center_pos);
             EXPECT_EQ(w.GetImage().GetScale(), 1.5f);
             EXPECT_EQ(w.GetImage().GetColor(), Brisk::Color(0x10, 0x20, 0x30, 0x80));
             EXPECT_EQ(w.GetImage().GetSourceRect(), Brisk::Rect(1, 2, 3, 4));
             EXPECT_TRUE(w.IsEnabled());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageWidget w(Template(std::string("<w ") + c.attributes + "/>", "w"));
        c.check(w);
    }
}

TEST_F(ImageTest, WidgetReloadAddsFlagsButNeverRemovesThem) {
    auto t = Template("<w image='strip' mirrored='1'/>", "w");
    CImageWidget w(t);
    EXPECT_TRUE(w.GetImage().GetFlags() & CImage::mirrored);
    // Reloading merges flags: mirrored='0' leaves the earlier mirrored flag set, while
    // stop_animation is added.
    w.LoadFromTemplate(Template("<w image='strip' mirrored='0' stop_animation='1'/>", "w"));
    EXPECT_EQ(w.GetImage().GetFlags(), CImage::mirrored | CImage::stop_animation);
    // Without "image" the picture goes.
    w.LoadFromTemplate(Template("<w width='5' height='6'/>", "w"));
    EXPECT_EQ(w.GetImage().GetImagePointer(), nullptr);
    EXPECT_EQ(w.GetRect(), Brisk::FRect(0, 0, 5, 6));
}

TEST_F(ImageTest, WidgetDrawsAtItsPositionResizesItsImageAndAnimatesOnUpdate) {
    // Built from an image id, an id and a layer; image widgets start disabled.
    CImageWidget w("strip", "pic", 3);
    EXPECT_EQ(w.GetId(), "pic");
    EXPECT_EQ(w.GetLayer(), 3u);
    EXPECT_EQ(w.GetTypeId(), "CImageWidget");
    EXPECT_FALSE(w.IsEnabled());
    w.MoveTo(10, 10);
    // 250 ms in shows cel 1; drawn at (10, 10), its colour starts after the one-pixel marker
    // column, at 11.
    w.Update(250);
    Canvas canvas(40, 40);
    w.Draw(canvas.g.get());
    EXPECT_TRUE(canvas.Filled(R(11, 10, 7, 8), CelColor(1)));

    // The widget keeps 16.7, but its image gets whole pixels, 16.
    w.Resize(16.7f, 8);
    EXPECT_EQ(w.GetImage().GetSize(), CIntVector(16, 8));
    // Another picture keeps the widget's size and is drawn at it.
    w.SetImage("red");
    EXPECT_EQ(w.GetRect().width, 16.7f);
    canvas.Clear();
    w.Draw(canvas.g.get());
    // red's own 20 x 10 is drawn at the widget's truncated 16 x 8.
    EXPECT_EQ(canvas.Bounds(), R(10, 10, 16, 8));
}

}  // namespace
