// The game's widget keywords: a template that names every one of them
// builds each widget as its class, next to the framework's own keywords.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/gui/CWidgetFactory.h"
#include "game/app/CMenuButton.h"
#include "game/app/GameWidgetCreators.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CPipeline.h"
#include "game/board/CStripeArea.h"
#include "game/board/tests/ConveyorFixture.h"
#include "game/progress/CAmuletPlace.h"
#include "game/progress/CGlowGodWidget.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSatisfactionView.h"
#include "game/progress/CShopButton.h"

namespace {

using GameWidgetCreatorsTest = conveyortest::ConveyorTest;

TEST_F(GameWidgetCreatorsTest, TemplateWithEveryGameKeywordBuilds) {
    // A menu button's label reads the game's string table, from the staged
    // game folder (which the test program's own folder is only in some builds).
    const std::filesystem::path before = std::filesystem::current_path();
    // The staged game folder becomes the working directory before any keyword is registered or any
    // template is loaded, since the menu button's label is read from there.
    std::filesystem::current_path(BRISK_GAME_DIR);
    // Back's destructor puts the previous working directory back when the test leaves by any path,
    // including an ASSERT that returns early, so later tests in the process start where they
    // expect.
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{before};
    k7::RegisterWidgetKeywords();
    // If the second call registered again, it would throw the same runtime_error checked at the
    // end, and the test would fail here.
    k7::RegisterWidgetKeywords();  // once per process, however often asked
    // The template has one element for each game keyword and one unknown keyword, so a single load
    // exercises every creator.
    const wv::gui::CLoader::CTemplate* board = templates.Load(
        "<board><stripe_area id='field' width='300' height='200'/><pipeline id='belt' width='500'/>"
        "<cursor id='hand'/><discard id='bin' image='DOOR' image_glow='GLOW'/>"
        "<amulet_place id='bar'/><god_place id='god'/><shop_button id='shop' image='DOOR'/>"
        "<god_glow id='glow' image='GLOW'/><menu_button id='ok' image='DOOR' press_delay='300'/>"
        "<satisfaction_view id='meter' back_image='DOOR' slider_image='GLOW' glow_image='GLOW' blue_image='DOOR'"
        " red_image='DOOR'/><life_scene id='scene' width='40' height='20'/>"
        "<no_such_widget id='skipped'/></board>",
        "board");
    wv::gui::CWidgetComposition composition;
    // The unknown element must not make loading fail; the check further down expects it to be left
    // out.
    composition.LoadFromTemplate(board);
    // dynamic_pointer_cast gives nullptr when the widget was built as some other class, so each
    // check proves its keyword made its own type.
    EXPECT_NE(std::dynamic_pointer_cast<k7::CStripeArea>(composition.FindWidget("field")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<k7::CPipeline>(composition.FindWidget("belt")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<k7::CCursor>(composition.FindWidget("hand")), nullptr);
    auto discard = std::dynamic_pointer_cast<k7::CDiscard>(composition.FindWidget("bin"));
    // ASSERT rather than EXPECT, so a missing discard stops the test before it is dereferenced.
    ASSERT_NE(discard, nullptr);
    EXPECT_NE(discard->GetDoor(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<k7::CAmuletPlace>(composition.FindWidget("bar")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<k7::CShopButton>(composition.FindWidget("shop")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<k7::CGlowGodWidget>(composition.FindWidget("glow")), nullptr);
    auto ok = std::dynamic_pointer_cast<k7::CMenuButton>(composition.FindWidget("ok"));
    ASSERT_NE(ok, nullptr);
    // The press_delay text '300' is expected to arrive as the float 300.0.
    EXPECT_EQ(ok->GetPressDelay(), 300.0f);
    auto god = std::dynamic_pointer_cast<k7::CGodPlace>(composition.FindWidget("god"));
    ASSERT_NE(god, nullptr);
    auto meter = std::dynamic_pointer_cast<k7::CSatisfactionView>(composition.FindWidget("meter"));
    ASSERT_NE(meter, nullptr);
    // The satisfaction view is expected to hold five children, and its element names five images.
    EXPECT_EQ(meter->GetChildren().size(), 5u);
    auto scene = std::dynamic_pointer_cast<k7::CLifeScene>(composition.FindWidget("scene"));
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsClipped());
    EXPECT_EQ(composition.FindWidget("skipped"), nullptr);
    // The god place names no sky: said once.
    EXPECT_EQ(Texts(), std::vector<std::string>{"The god place has no sky picture \"\"."});

    // Calling the game creators directly, without the once-only guard, must throw. The message
    // names stripe_area, so that is the first keyword the creators try to register.
    try {
        k7::RegisterGameWidgetCreators();
        ADD_FAILURE() << "a second registration went through";
    } catch (const std::runtime_error& error) {
        // Exceptions of any other type are not caught, so they leave the test and gtest counts it
        // as failed.
        EXPECT_STREQ(error.what(), "Trying to register creator on keyword \"stripe_area\" twice!");
    }
}

}  // namespace
