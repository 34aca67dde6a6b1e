// The shop button: its pictures from the template, the actions and states a
// pointer makes, the item picture's fade at fixed times, the grey and colour
// item pictures and one drawn frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/gui/widgets/CImageWidget.h"
#include "game/progress/CShopButton.h"
#include "game/progress/tests/ProgressFixture.h"

namespace progresstest {
namespace {

using k7::CShopButton;
using Strings = std::vector<std::string>;

class ShopButtonTest : public ProgressTest {
protected:
    // A button at (10, 20) in a log that records its actions; it is 2 x 4
    // when cut from "STRIP", 3 x 2 with five pictures.
    std::shared_ptr<CShopButton> Make(const std::string& attributes) {
        auto button = std::make_shared<CShopButton>(
            Template("<shop_button id='b' x='10' y='20' " + attributes + "/>", "shop_button"));
        log->AddWidget(button);
        return button;
    }
    static int Visible(const CShopButton& button) {
        int shown = -1;
        for (int k = 0; k < CShopButton::kStateCount; ++k) {
            if (button.GetStatePicture(k)->IsVisible()) {
                EXPECT_EQ(shown, -1) << "two state pictures show";
                shown = k;
            }
        }
        return shown;
    }
    static int Alpha(const CShopButton& button) { return button.GetFrontPicture(1)->GetImage().GetColor().alpha; }
    static void Run(CShopButton& button, int ms) {
        for (int t = 0; t < ms; t += 10) button.UpdateF(10.0f);
    }

    std::shared_ptr<wtest::ActionLog> log = std::make_shared<wtest::ActionLog>();
};

TEST_F(ShopButtonTest, TheImageValueGivesFivePicturesOrOneCutIntoFifths) {
    auto five = Make("image='P_RED P_GREEN P_BLUE P_YELLOW P_CYAN'");
    EXPECT_EQ(five->GetRect(), Brisk::FRect(10, 20, 3, 2));
    const char* ids[] = {"P_RED", "P_GREEN", "P_BLUE", "P_YELLOW", "P_CYAN"};
    for (int k = 0; k < CShopButton::kStateCount; ++k) {
        const wv::gui::CImage& image = five->GetStatePicture(k)->GetImage();
        EXPECT_EQ(image.GetImageId(), ids[k]);
        EXPECT_NE(image.GetFlags() & wv::gui::CImage::box_image, 0);
    }
    EXPECT_EQ(five->GetState(), CShopButton::kNormal);
    EXPECT_EQ(Visible(*five), 0);

    auto strip = Make("image='STRIP'");
    EXPECT_EQ(strip->GetRect(), Brisk::FRect(10, 20, 2, 4));
    for (int k = 0; k < CShopButton::kStateCount; ++k)
        EXPECT_EQ(strip->GetStatePicture(k)->GetImage().GetSourceRect(), Brisk::Rect(2 * k, 0, 2, 4));
    // The item pictures default to the button's rectangle as it is before
    // the base keys are read: at 0, 0 in the button, its size.
    EXPECT_EQ(strip->GetFrontPicture(0)->GetRect(), Brisk::FRect(0, 0, 2, 4));
    EXPECT_TRUE(Texts().empty());

    // Four ids, or five with a double blank, are one id, which names no
    // picture: reported, and the button has five empty pictures.
    for (const char* value : {"P_RED P_GREEN P_BLUE P_YELLOW", "P_RED P_GREEN  P_BLUE P_YELLOW P_CYAN", ""}) {
        auto broken = Make(std::string("image='") + value + "'");
        EXPECT_EQ(Texts().back(), std::string("The shop button has no picture \"") + value + "\".");
        EXPECT_EQ(broken->GetStatePicture(0)->GetImage().GetImagePointer(), nullptr);
        EXPECT_EQ(broken->GetRect().width, 0.0f);
        Canvas canvas(4, 4);
        broken->Draw(canvas.g.get());
    }
}

TEST_F(ShopButtonTest, ThePointerMakesActionsAndStates) {
    auto button = Make("image='STRIP'");  // spans x 10..11, y 20..23
    struct Step {
        const char* what;
        char event;  // 'm' move, 'd' down, 'g' drag, 'u' up, 'b' buy, 'x' disable, 'n' normal, 'h' hide, 's' show
        int x, y;
        Strings actions;
        int state;
        int picture;
    };
    const Step steps[] = {
        {"enter", 'm', 10, 20, {"over:b"}, 1, 1},
        {"stay", 'm', 11, 21, {}, 1, 1},
        {"press", 'd', 11, 21, {"over:b", "down:b"}, 2, 2},
        {"release inside", 'u', 11, 21, {"over:b", "pressed:b"}, 1, 1},
        {"press again", 'd', 10, 20, {"over:b", "down:b"}, 2, 2},
        {"drag out", 'g', 30, 20, {}, 2, 1},
        {"drag back", 'g', 10, 20, {}, 2, 2},
        {"drag out again", 'g', 30, 20, {}, 2, 1},
        {"release outside", 'u', 30, 20, {}, 0, 0},
        {"press outside", 'd', 0, 0, {}, 0, 0},
        {"hide", 'h', 0, 0, {}, 0, -1},
        {"show again: the state's picture alone", 's', 0, 0, {}, 0, 0},
        {"disable", 'x', 0, 0, {}, 3, 3},
        {"enter disabled: told, nothing else changes", 'm', 10, 20, {"over:b"}, 3, 3},
        {"press disabled", 'd', 10, 20, {"disabled:b"}, 3, 3},
        {"release disabled", 'u', 10, 20, {}, 3, 3},
        {"buy", 'b', 0, 0, {}, 4, 4},
        {"leave bought", 'm', 30, 20, {}, 4, 4},
        {"enter bought", 'm', 10, 20, {"over:b"}, 4, 4},
        {"press bought", 'd', 10, 20, {"disabled:b"}, 4, 4},
        {"hide bought", 'h', 0, 0, {}, 4, -1},
        {"show bought", 's', 0, 0, {}, 4, 4},
        {"back to normal", 'n', 0, 0, {}, 0, 0},
    };
    for (const Step& s : steps) {
        switch (s.event) {
            case 'm': button->MouseMove(s.x, s.y); break;
            case 'd': EXPECT_FALSE(button->MouseDown(s.x, s.y, 0, 0)) << s.what; break;
            case 'g': button->MouseDrag(s.x, s.y); break;
            case 'u': button->MouseUp(s.x, s.y, 0); break;
            case 'b': button->Buy(true); break;
            case 'x': button->DisableButton(true); break;
            case 'n': button->Buy(false); break;
            case 'h': button->Hide(true); break;
            case 's': button->Hide(false); break;
        }
        EXPECT_EQ(log->Take(), s.actions) << s.what;
        EXPECT_EQ(button->GetState(), s.state) << s.what;
        EXPECT_EQ(Visible(*button), s.picture) << s.what;
    }

    // Without a parent nothing is reported and nothing breaks.
    auto alone = std::make_shared<CShopButton>(Template("<shop_button image='STRIP'/>", "shop_button"));
    alone->MouseDown(0, 0, 0, 0);
    alone->MouseUp(0, 0, 0);
    EXPECT_EQ(alone->GetState(), CShopButton::kOver);
}

TEST_F(ShopButtonTest, TheColourPictureFadesWithThePointer) {
    auto button = Make("image='STRIP' fade_time='200'");
    struct Step {
        char event;  // 'i' pointer in, 'o' out, 'b' buy, 'x' disable, 'n' normal, '-' none
        int ms;
        int alpha;
    };
    const Step steps[] = {
        {'-', 100, 0},  {'i', 100, 127}, {'-', 100, 255}, {'-', 100, 255}, {'o', 50, 191},
        {'-', 150, 0},  {'b', 10, 255},  {'o', 100, 255}, {'x', 10, 0},    {'i', 100, 0},
        {'n', 0, 0},    {'i', 20, 25},
    };
    for (const Step& s : steps) {
        switch (s.event) {
            case 'i': button->MouseMove(10, 20); break;
            case 'o': button->MouseMove(0, 0); break;
            case 'b': button->Buy(true); break;
            case 'x': button->DisableButton(true); break;
            case 'n': button->DisableButton(false); break;
        }
        Run(*button, s.ms);
        if (s.ms) {
            EXPECT_EQ(Alpha(*button), s.alpha) << s.event << " " << s.ms;
        }
    }

    // Without a fade time the item is in colour whenever it can be pressed
    // or is bought, pointed at or not, and grey only while disabled.
    auto sudden = Make("image='STRIP'");
    const struct {
        char event;
        int alpha;
    } sudden_steps[] = {{'-', 255}, {'i', 255}, {'o', 255}, {'x', 0}, {'i', 0}, {'n', 255}, {'b', 255}};
    for (const auto& s : sudden_steps) {
        switch (s.event) {
            case 'i': sudden->MouseMove(10, 20); break;
            case 'o': sudden->MouseMove(0, 0); break;
            case 'b': sudden->Buy(true); break;
            case 'x': sudden->DisableButton(true); break;
            case 'n': sudden->DisableButton(false); break;
        }
        Run(*sudden, 10);
        EXPECT_EQ(Alpha(*sudden), s.alpha) << s.event;
    }
}

TEST_F(ShopButtonTest, TheItemPicturesAreColourAndGrey) {
    auto button = Make("image='STRIP' front_image_rect='0 1 2 2'");
    EXPECT_EQ(button->GetFrontPicture(1)->GetRect(), Brisk::FRect(0, 1, 2, 2));

    button->SetFrontImage("ITEM");
    ASSERT_EQ(button->GetColourPicture().GetWidth(), 2);
    const uint32_t colour = button->GetColourPicture().Bits()[0];
    EXPECT_TRUE(Near(colour, kItem));
    EXPECT_EQ(button->GetGreyPicture().Bits()[3], Grey(colour));
    EXPECT_EQ(button->GetFrontPicture(0)->GetImage().GetImagePointer(), &button->GetGreyPicture());
    EXPECT_EQ(button->GetFrontPicture(1)->GetImage().GetImagePointer(), &button->GetColourPicture());

    // One frame, the pointer resting over the bought button: the normal
    // state's frame was hidden, the bought frame (cyan) under the item, whose
    // colour copy covers the grey one.
    button->Buy(true);
    Run(*button, 10);
    Canvas canvas(14, 26);
    log->Draw(canvas.g.get());
    EXPECT_TRUE(Near(canvas.At(10, 20), kCyan)) << std::hex << canvas.At(10, 20);
    EXPECT_TRUE(Near(canvas.At(11, 20), kCyan));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(10, 21, 2, 2), colour));
    EXPECT_TRUE(Near(canvas.At(10, 23), kCyan));
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect(10, 20, 2, 4));

    // Disabled: the grey copy only.
    button->DisableButton(true);
    Run(*button, 10);
    canvas.Clear();
    log->Draw(canvas.g.get());
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(10, 21, 2, 2), Grey(colour)));

    // An unknown id leaves both blank.
    button->SetFrontImage("NO_SUCH_PICTURE");
    EXPECT_EQ(button->GetFrontImageId(), "NO_SUCH_PICTURE");
    EXPECT_EQ(button->GetColourPicture().Bits()[0], 0u);
    EXPECT_EQ(button->GetGreyPicture().Bits()[0], 0u);

    // Before any template there is nothing to show it in.
    CShopButton bare;
    bare.SetFrontImage("ITEM");
    bare.Buy(true);
    bare.UpdateF(10.0f);
    EXPECT_EQ(bare.GetState(), CShopButton::kBought);
}

}  // namespace
}  // namespace progresstest
