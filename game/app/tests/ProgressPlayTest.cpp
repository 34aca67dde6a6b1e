// The gods, the life scenes between levels and the hints of the game as it
// ships (scripts\scenes.lua), played headless: buttons and the god are
// pressed with the pointer through the root agent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/gui/widgets/CFlashHintWidget.h"
#include "framework/gui/widgets/CFlashWidget.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/board/CStripeArea.h"
#include "game/core/CProfileManager.h"
#include "game/progress/CGlowGodWidget.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSatisfactionView.h"
#include "game/progress/CSceneDefinition.h"

namespace gametest {
namespace {

class ProgressPlayTest : public PointerGameTest {
protected:
    std::shared_ptr<wv::gui::CWidgetComposition> Scene() { return GameWindow("life_scene_screen"); }
    template <class T>
    std::shared_ptr<T> SceneWidget(const std::string& id) {
        const std::shared_ptr<wv::gui::CWidgetComposition> scene = Scene();
        return scene ? std::dynamic_pointer_cast<T>(scene->FindWidget(id)) : nullptr;
    }
    // Menu (the game is saved as it is left), then Continue, with the pointer.
    void SaveAndContinue() {
        ASSERT_EQ(app->Run("show_menu()"), "");
        ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") != nullptr; }));
        Click(400, 343);
        ASSERT_TRUE(StepUntil([&] { return std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState()) != nullptr; }))
            << "Continue did not bring the game back";
    }
};

// A finished level: the play stops, the life scene of that level's range
// comes in with the satisfaction the level ended with, its floors come alive
// as far as the people are content; "continue" opens the shop, and the next
// level starts when the shop's "back" closes it, celebrated with its number
// and stars (not under the scene). A game saved while the scene shows brings
// the scene back.
TEST_F(ProgressPlayTest, AFinishedLevelShowsItsLifeSceneAndContinueStartsTheNextLevel) {
    StartToMenu();
    PressPlay();
    ASSERT_TRUE(StepUntil([&] { return StateWidget<k7::CStripeArea>("stripes")->GetState() == k7::CStripeArea::kPlaying; }));
    ASSERT_EQ(app->Run("progress.sat_level = 65"), "");  // and 15 for the last stripe
    const std::string coins = Lua("g_player:GetCoins()");
    FinishLevel();
    ASSERT_TRUE(Scene()) << "no life scene after the level";
    EXPECT_TRUE(Scene()->IsModal());
    EXPECT_EQ(Lua("g_player:GetLevel()"), "2");
    EXPECT_EQ(Lua("g_player:GetCoins()"), std::to_string(std::stoi(coins) + 10)) << "a level done pays \"coins_per_level\"";
    EXPECT_EQ(Lua("g_player:GetOverallSatisfaction()"), "80") << "the level's satisfaction joins the player's";
    EXPECT_TRUE(StateWidget<k7::CStripeArea>("stripes")->IsPaused());
    EXPECT_FALSE(Game()->FindWidget("level_particles")) << "the celebration waits for the level to start";

    auto scene = SceneWidget<k7::CLifeScene>("scene");
    auto meter = SceneWidget<k7::CSatisfactionView>("satisfaction");
    ASSERT_TRUE(scene && meter);
    ASSERT_TRUE(scene->GetScene());
    EXPECT_EQ(scene->GetScene()->id, "fields") << "level 1's scene";
    // The scene arrives, two of its three floors come alive (80 of 100), the
    // meter counts up to the level's satisfaction.
    ASSERT_TRUE(StepUntil([&] { return scene->GetState() == 0 && scene->GetMeltCount() == 2 && meter->GetState() == 3; }));
    StepFor(300);
    EXPECT_EQ(scene->GetMeltCount(), 2u);
    EXPECT_NEAR(meter->GetDisplayed(), 80.0f, 0.5f);
    Screenshot("screenshot_scene.png");
    const std::string stripesBefore = Lua("g_area:EnumStripes()");
    StepFor(2000);
    EXPECT_EQ(Lua("g_area:EnumStripes()"), stripesBefore) << "no stripe comes while the scene shows";

    // Left and continued: the scene is there again, for the same level.
    SaveAndContinue();
    ASSERT_TRUE(Scene()) << "the scene was not brought back with the saved game";
    scene = SceneWidget<k7::CLifeScene>("scene");
    ASSERT_TRUE(scene && scene->GetScene());
    EXPECT_EQ(scene->GetScene()->id, "fields");
    EXPECT_EQ(Lua("progress.sat_level"), "80");
    EXPECT_EQ(Lua("progress.scene_reached"), "1");

    // "continue" leads into the shop; play waits behind it until "back".
    ASSERT_TRUE(PressButton(Scene(), "continue"));
    auto area = StateWidget<k7::CStripeArea>("stripes");
    ASSERT_TRUE(RootWindow("shop_window")) << "continue opens the shop";
    StepFor(200);
    EXPECT_FALSE(Scene());
    EXPECT_TRUE(area->IsPaused()) << "play waits for the shop";
    EXPECT_TRUE(Game()->IsPaused());
    Screenshot("screenshot_scene_shop.png");
    ASSERT_TRUE(PressButton(RootWindow("shop_window"), "back"));
    EXPECT_TRUE(area->IsPlaying() && !area->IsPaused()) << "the next level plays";
    EXPECT_FALSE(Game()->IsPaused());
    EXPECT_TRUE(Game()->IsEnabled());
    EXPECT_EQ(Lua("progress.sat_level"), "50") << "a level starts half content";
    EXPECT_GT(StateWidget<k7::CGlowGodWidget>("god_glow")->GetFlashPeriod(), 0.0f) << "the god flashes at the new level";
    ASSERT_TRUE(Step());
    EXPECT_FALSE(RootWindow("shop_window"));
    EXPECT_TRUE(Game()->FindWidget("level_particles")) << "the new level is celebrated as it starts";
    StepFor(250);
    Screenshot("screenshot_celebration.png");

    // Levels 3 and 4 show the river.
    ASSERT_EQ(app->Run("g_player:SetLevel(3)"), "");
    FinishLevel();
    ASSERT_TRUE(Scene());
    EXPECT_EQ(SceneWidget<k7::CLifeScene>("scene")->GetScene()->id, "river");
    ASSERT_TRUE(PressButton(Scene(), "continue"));
    ASSERT_TRUE(PressButton(RootWindow("shop_window"), "back"));
    EXPECT_FALSE(StateWidget<k7::CStripeArea>("stripes")->IsPaused());
    EXPECT_EQ(Lua("g_player:GetLevel()"), "4");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The god in the side panel: its glow rises on a filled stripe; a press on
// it offers the first gift held (lotus), which raises the player's overall
// satisfaction and the level's; without gifts nothing is offered.
TEST_F(ProgressPlayTest, TheGodGlowsOnAFilledStripeAndTakesGiftsForSatisfaction) {
    StartToMenu();
    PressPlay();
    auto god = StateWidget<k7::CGodPlace>("god_place");
    auto glow = StateWidget<k7::CGlowGodWidget>("god_glow");
    ASSERT_TRUE(god && glow);
    ASSERT_TRUE(StepUntil([&] { return god->GetState() == 3; })) << "the god is not shown";
    EXPECT_EQ(god->GetGodImageId(), "IMAGE_GOD_SUN");
    ASSERT_TRUE(StepUntil([&] { return StateWidget<k7::CStripeArea>("stripes")->GetState() == k7::CStripeArea::kPlaying; }));
    EXPECT_EQ(glow->GetGlowAlpha(), 0);

    ASSERT_EQ(app->Run("stripe_filled(g_area:GetStripe(0))"), "");
    StepFor(450);
    EXPECT_GT(glow->GetGlowAlpha(), 200) << "the glow is near its peak halfway through the flash";
    StepFor(600);
    EXPECT_EQ(glow->GetGlowAlpha(), 0);

    ASSERT_EQ(app->Run("progress.sat_level = 30"), "");
    const Brisk::BriskVector2 at = glow->GetAbsPos();
    const Brisk::FRect r = glow->GetRect();
    const int gx = int(at.x + r.width / 2), gy = int(at.y + r.height / 2);
    Click(gx, gy);
    EXPECT_EQ(Lua("g_player:GetGiftCount(CPlayer.gift_lotus)"), "1");
    EXPECT_EQ(Lua("g_player:GetOverallSatisfaction()"), "10");
    EXPECT_EQ(Lua("progress.sat_level"), "40");
    EXPECT_EQ(Lua("label(g_game, 'gift_count_0'):GetText() .. label(g_game, 'gift_count_1'):GetText() .. "
                  "label(g_game, 'gift_count_2'):GetText()"),
              "110");
    StepFor(1500);
    EXPECT_NEAR(god->GetTargetSatisfaction(), 40.0f, 1.0f) << "the god shows the level's satisfaction";
    Screenshot("screenshot_god.png");

    // Lotus, then food, then nothing.
    Click(gx, gy);
    Click(gx, gy);
    EXPECT_EQ(Lua("g_player:GetGiftCount(0) .. g_player:GetGiftCount(1) .. g_player:GetGiftCount(2)"), "000");
    EXPECT_EQ(Lua("g_player:GetOverallSatisfaction()"), "35");
    Click(gx, gy);
    EXPECT_EQ(Lua("g_player:GetOverallSatisfaction()"), "35");
    // The level's end adds only what the gifts have not added already.
    ASSERT_EQ(app->Run("progress.sat_level = 55"), "");  // and 15 for the last stripe
    FinishLevel();
    EXPECT_EQ(Lua("g_player:GetOverallSatisfaction()"), "70");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The side panel from top to bottom: the plaque's lines (the big score clear
// of the level line), the Menu and Shop buttons side by side, the god, the
// gifts strip in a row of its own, the amulet place with its slots (beside
// it in the window, over its field), and the door's caption on the lintel,
// clear of the door. Everything lies inside the panel of the background.
TEST_F(ProgressPlayTest, TheSidePanelKeepsItsPiecesApart) {
    StartToMenu();
    PressPlay();
    const Brisk::FRect panel(608, 16, 176, 568);
    auto rect = [&](const std::string& id) {
        const auto widget = StateWidget<wv::gui::CBaseWidget>(id);
        EXPECT_TRUE(widget) << "no " << id;
        return widget ? ScreenRect(*widget) : Brisk::FRect();
    };
    auto inside = [](const Brisk::FRect& inner, const Brisk::FRect& outer) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    };
    auto bottom = [](const Brisk::FRect& r) { return r.y + r.height; };

    // Top to bottom, each clear of the one above it.
    const std::vector<std::string> column = {"score_caption", "score",   "level",           "coins",  "menu",
                                             "god_place",     "gifts",   "amulets", "discard_caption", "discard"};
    for (size_t i = 0; i < column.size(); ++i) {
        const Brisk::FRect r = rect(column[i]);
        EXPECT_TRUE(inside(r, panel)) << column[i] << " leaves the side panel";
        if (i > 0) {
            EXPECT_LE(bottom(rect(column[i - 1])), r.y) << column[i] << " overlaps " << column[i - 1];
        }
    }
    EXPECT_LE(bottom(rect("score")) + 4.0f, rect("level").y) << "the score's digits need air above the level";
    const Brisk::FRect menu = rect("menu"), shop = rect("shop");
    // The gifts strip: the caption, then each gift's picture with its count
    // beside it, left to right and apart, all within the strip's row.
    const Brisk::FRect gifts = rect("gifts");
    float right = gifts.x + gifts.width;
    for (int kind = 0; kind < 3; ++kind) {
        for (const std::string id : {"gift_picture_", "gift_count_"}) {
            const Brisk::FRect r = rect(id + std::to_string(kind));
            EXPECT_TRUE(inside(r, panel)) << id << kind << " leaves the side panel";
            EXPECT_LE(right, r.x) << id << kind << " overlaps what stands left of it";
            EXPECT_GE(r.y, gifts.y) << id << kind;
            EXPECT_LE(bottom(r), bottom(gifts)) << id << kind;
            EXPECT_GT(r.width, 0.0f) << id << kind << " has no size";
            right = r.x + r.width;
        }
    }
    EXPECT_EQ(shop.y, menu.y);
    EXPECT_LE(menu.x + menu.width, shop.x);
    EXPECT_TRUE(inside(shop, panel));
    EXPECT_LE(bottom(shop), rect("god_place").y);

    const auto place = StateWidget<wv::gui::CBaseWidget>("amulets");
    ASSERT_TRUE(place);
    for (int id = 0; id < 5; ++id) {
        const auto slot = StateWidget<wv::gui::CBaseWidget>("amulet_" + std::to_string(id));
        ASSERT_TRUE(slot) << id;
        EXPECT_NE(static_cast<wv::gui::CBaseWidget*>(slot->GetParent()), place.get()) << "slot " << id << " lies in the place's children";
        EXPECT_TRUE(inside(ScreenRect(*slot), ScreenRect(*place))) << "slot " << id << " leaves the amulet place";
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A hint shows the first time the player meets its thing, as the still
// picture of its movie in a bubble that lets presses through; after save and
// Continue, and in the same player's next game, it does not come again. Another
// player sees it.
TEST_F(ProgressPlayTest, AHintShowsOncePerPlayer) {
    StartToMenu();
    PressPlay();
    std::shared_ptr<wv::gui::CFlashHintWidget> bubble;
    ASSERT_TRUE(StepUntil([&] {
        bubble = std::dynamic_pointer_cast<wv::gui::CFlashHintWidget>(GameWindow("hint_bubble"));
        return bubble != nullptr;
    }));
    // A new player learns first how to place a shape; the god and the
    // amulets come after.
    EXPECT_EQ(Lua("progress.hint_name"), "first_shape");
    {
        std::ifstream in("saves/hints.txt");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "1\tPlayer\n");
    }
    ASSERT_TRUE(StepUntil([&] {
        bubble = std::dynamic_pointer_cast<wv::gui::CFlashHintWidget>(GameWindow("hint_bubble"));
        return bubble && Lua("progress.hint_name") == "first_god";
    }));
    // The picture beside the movie stands in for it and gives the bubble its size.
    EXPECT_GT(bubble->GetFlash()->GetRect().width, 150.0f);
    EXPECT_GT(bubble->GetRect().width, bubble->GetFlash()->GetRect().width);
    EXPECT_FALSE(bubble->IsEnabled()) << "the board under a hint stays playable";
    const Brisk::FRect over = ScreenRect(*bubble);
    for (const char* id : {"menu", "shop"}) {
        const Brisk::FRect button = ScreenRect(*StateWidget<wv::gui::CBaseWidget>(id));
        const Brisk::FRect both = over.Intersection(button);
        EXPECT_TRUE(both.width <= 0.0f || both.height <= 0.0f) << "the god's hint covers the " << id << " button";
    }
    StepFor(100);
    Screenshot("screenshot_hint.png");
    {
        std::ifstream in("saves/hints.txt");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "9\tPlayer\n");
    }

    // The amulet place's hint follows.
    ASSERT_TRUE(StepUntil([&] { return Lua("progress.hint_name") == "first_amulet"; }));
    EXPECT_EQ(Lua("progress.hints_seen"), "25");

    auto noHintAgain = [&](const std::string& when) {
        for (int i = 0; i < 1200; ++i) {
            ASSERT_TRUE(Step());
            const std::string name = Lua("progress.hint_name");
            ASSERT_TRUE(name != "first_god" && name != "first_amulet" && name != "first_shape")
                << name << " came again " << when;
        }
    };
    SaveAndContinue();
    EXPECT_EQ(Lua("progress.hints_seen"), "25");
    noHintAgain("after Continue");

    ASSERT_EQ(app->Run("show_menu()"), "");
    PressPlay();
    noHintAgain("in a new game");

    k7::CProfileManager::Instance().CreateProfile("Nefer");
    k7::CProfileManager::Instance().SetCurrentProfile("Nefer");
    ASSERT_EQ(app->Run("show_menu()"), "");
    PressPlay();
    ASSERT_TRUE(StepUntil([&] { return Lua("progress.hint_name") == "first_shape"; })) << "another player's hints";
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The level's satisfaction stops at 100 and sinks with time while the
// stripes run ("satisfaction_decay" 0.5 a second). At the level's end as many
// of the scene's three floors come alive as its share of them, rounded: 40
// of 100 gives 1, 50 gives 2, 84 gives 3.
TEST_F(ProgressPlayTest, SatisfactionStopsAt100SinksAndBringsTheSceneToLifeByItsRoundedShare) {
    StartToMenu();
    PressPlay();
    ASSERT_TRUE(StepUntil([&] { return StateWidget<k7::CStripeArea>("stripes")->GetState() == k7::CStripeArea::kPlaying; }));
    ASSERT_EQ(app->Run("progress.sat_level = 95 stripe_filled(g_area:GetStripe(0))"), "");
    EXPECT_EQ(Lua("progress.sat_level"), "100");
    StepFor(1000);
    EXPECT_NEAR(std::stod(Lua("progress.sat_level")), 99.5, 0.02);

    struct Case {
        int satisfaction;
        unsigned floors;
    };
    for (const Case& c : {Case{40, 1}, Case{50, 2}, Case{84, 3}}) {
        SCOPED_TRACE(c.satisfaction);
        // The last stripe adds 15.
        ASSERT_EQ(app->Run("progress.sat_level = " + std::to_string(c.satisfaction - 15)), "");
        FinishLevel();
        auto scene = SceneWidget<k7::CLifeScene>("scene");
        ASSERT_TRUE(scene);
        EXPECT_EQ(Lua("progress.melt_target"), std::to_string(c.floors));
        EXPECT_TRUE(StepUntil([&] { return scene->GetState() == 0 && scene->GetMeltCount() == c.floors; }, 1000));
        StepFor(300);
        EXPECT_EQ(scene->GetMeltCount(), c.floors);
        ASSERT_TRUE(PressButton(Scene(), "continue"));
        ASSERT_TRUE(PressButton(RootWindow("shop_window"), "back"));
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

}  // namespace
}  // namespace gametest
