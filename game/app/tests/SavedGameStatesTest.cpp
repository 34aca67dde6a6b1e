// A continued game is one the player can leave. The game screen holds the
// parts the scripts take up (the well, the conveyor, the cursor, the door and
// the Menu button), each of its class and its own; it is disabled and paused
// only under a window that pauses it (the pause screen, the shop); its Menu
// button is shown, usable, on the screen and calls the menu; and Escape
// reaches a way out. A file written on purpose that breaks one of these is
// refused like a damaged one, while every state the game itself saves in
// (play, a level's start, the pause, the shop, the life scene, a hint, a lost
// focus) comes back and Escape leads from it to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "framework/gui/widgets/CFlashHintWidget.h"
#include "game/app/CLuaLayerWidget.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/board/CStripeArea.h"
#include "game/core/CProfileManager.h"
#include "platform/WindowMessages.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

class SavedGameStatesTest : public PointerGameTest {
protected:
    // A new game, its level in play.
    void StartGame() {
        PressPlay();
        game = Game();
        number = std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
        ASSERT_TRUE(StepUntil([&] { return Lua("level_in_play()") == "true"; }, 500)) << "no level in play";
    }
    std::string SaveName() const { return "saves\\" + number; }
    wv::gui::CBriskWidgetAgent& Root() { return *app->GetRootAgent(); }
    std::shared_ptr<wv::gui::CBaseWidget> Part(const std::string& id) { return game->FindWidget(id); }
    // Escape, pressed until the menu shows (a window over the game may take
    // one press to close): false when three presses do not bring it.
    bool EscapeToMenu() {
        auto atMenu = [&] { return Root().FindWidget("main_menu") && !Game(); };
        for (int press = 0; press < 3 && !atMenu(); ++press) {
            Root().KeyDown(platform::vk::kEscape, 0);
            Root().KeyUp(platform::vk::kEscape, 0);
            StepUntil(atMenu, 30);
        }
        return atMenu();
    }

    std::shared_ptr<k7::CGame> game;
    std::string number;
};

// Files made by the game's own writer from a game in play, bent for the
// moment of the save and put right again. Each is refused with one box, the
// game in play stays, and the reason goes to standard error.
TEST_F(SavedGameStatesTest, AGameScreenThePlayerCouldNotLeaveIsRefused) {
    StartToMenu();
    StartGame();
    std::shared_ptr<k7::CMenuButton> menu = StateWidget<k7::CMenuButton>("menu");
    std::shared_ptr<k7::CMenuButton> shop = StateWidget<k7::CMenuButton>("shop");
    ASSERT_TRUE(menu && shop);
    const Brisk::FRect menuAt = menu->GetRect();
    // A part taken out of the game screen for the save (or put in the place
    // of a stand-in of the same id), and put back.
    auto without = [&](const std::string& id, std::shared_ptr<wv::gui::CBaseWidget> standIn = nullptr) {
        auto part = std::make_shared<std::shared_ptr<wv::gui::CBaseWidget>>();
        return std::make_pair(
            std::function<void()>([=] {
                *part = Part(id);
                game->RemoveWidget(part->get());
                game->Tidy();
                if (standIn) game->AddWidget(standIn);
            }),
            std::function<void()>([=] {
                if (standIn) {
                    game->RemoveWidget(standIn.get());
                    game->Tidy();
                }
                game->AddWidget(*part);
            }));
    };
    const auto noCursor = without("cursor"), noPipeline = without("pipeline"), noArea = without("stripes"),
               layerAsCursor = without("cursor", std::make_shared<k7::CLuaLayerWidget>("cursor", 0));
    const auto paused = [&] { game->SetPause(true); };
    const auto goesOn = [&] { game->SetPause(false); };
    const std::string pausedFault = "the current screen's pause count is 1 with 0 windows over it that pause it";
    const struct {
        const char* name;
        std::function<void()> bend, mend;
        std::string fault;
    } cases[] = {
        {"the game screen disabled with no shop", [&] { game->Disable(true); }, [&] { game->Disable(false); },
         "the current screen is disabled with no window over it that pauses it"},
        {"paused with no pause screen, the Menu hidden",
         [&] {
             paused();
             menu->Hide(true);
         },
         [&] {
             goesOn();
             menu->Hide(false);
         },
         pausedFault},
        {"paused with no pause screen, the Menu at 16000,16000",
         [&] {
             paused();
             menu->MoveTo(16000.0f, 16000.0f);
         },
         [&] {
             goesOn();
             menu->MoveTo(menuAt.x, menuAt.y);
         },
         pausedFault},
        {"paused with no pause screen, the Menu and the Shop hidden",
         [&] {
             paused();
             menu->Hide(true);
             shop->Hide(true);
         },
         [&] {
             goesOn();
             menu->Hide(false);
             shop->Hide(false);
         },
         pausedFault},
        {"the Menu hidden", [&] { menu->Hide(true); }, [&] { menu->Hide(false); },
         "the window \"game\"'s exit \"menu\" is hidden or off the screen"},
        {"the Menu at 16000,16000", [&] { menu->MoveTo(16000.0f, 16000.0f); },
         [&] { menu->MoveTo(menuAt.x, menuAt.y); }, "the window \"game\"'s exit \"menu\" is hidden or off the screen"},
        {"the Menu half off the screen", [&] { menu->MoveTo(780.0f, menuAt.y); },
         [&] { menu->MoveTo(menuAt.x, menuAt.y); }, "the window \"game\"'s exit \"menu\" is hidden or off the screen"},
        {"the Menu disabled", [&] { menu->DisableButton(true); }, [&] { menu->DisableButton(false); },
         "the window \"game\"'s exit \"menu\" takes no presses"},
        {"the Menu taking presses after a day", [&] { menu->SetPressDelay(8.64e7f); },
         [&] { menu->SetPressDelay(0.0f); }, "the window \"game\"'s exit \"menu\" takes no presses"},
        {"the Menu calling nothing", [&] { game->SetActionHandler("", "menu", "pressed"); },
         [&] { game->SetActionHandler("on_game_menu", "menu", "pressed"); },
         "the window \"game\"'s exit \"menu\" does not call on_game_menu"},
        {"no cursor", noCursor.first, noCursor.second, "the window \"game\" has no \"cursor\" of class CCursor of its own"},
        {"no pipeline", noPipeline.first, noPipeline.second,
         "the window \"game\" has no \"pipeline\" of class CPipeline of its own"},
        {"no stripe area", noArea.first, noArea.second,
         "the window \"game\" has no \"stripes\" of class CStripeArea of its own"},
        {"a layer widget in the cursor's place", layerAsCursor.first, layerAsCursor.second,
         "the window \"game\" has no \"cursor\" of class CCursor of its own"},
        {"the game screen without its key handler", [&] { game->SetKeyHandler(""); },
         [&] { game->SetKeyHandler("game_key"); },
         "the window \"game\" takes the keys over the screen without its key handler"},
        {"the game screen hidden", [&] { game->Hide(true); }, [&] { game->Hide(false); },
         "the current screen is hidden"},
        {"a pause screen's shade shown with no pause screen",
         [&] {
             Run("stray = CLuaWindow(templates:GetTemplate('screen_shade'), lua_machine)\n"
                 "stray:SetId('pause_screen_shade') stray:SetLayer(100) root_agent:AddWidget(stray)");
         },
         [&] { Run("root_agent:RemoveWidget(stray) stray = nil"); },
         "the shade \"pause_screen_shade\" shows without its window \"pause_screen\""},
        {"the pause screen hidden over the paused game",
         [&] {
             Run("pause_game() show_dialog(root_agent, pause_window, false)");
             ASSERT_TRUE(game->IsPaused());
         },
         [&] { Run("show_dialog(root_agent, pause_window, true) resume_game()"); },
         "Escape reaches no window over the screen"},
        {"the shop's shade alone over the game",
         [&] {
             Run("stray = CLuaWindow(templates:GetTemplate('screen_shade'), lua_machine)\n"
                 "stray:SetId('shop_window_shade') root_agent:AddWidget(stray)");
         },
         [&] { Run("root_agent:RemoveWidget(stray) stray = nil"); },
         "the shade \"shop_window_shade\" shows without its window \"shop_window\""},
        {"the well stopped as at the game's end", [&] { Run("g_area:EndPlay()"); },
         [&] {
             Run("g_area:StartPlay()");
             ASSERT_TRUE(StepUntil([&] { return Lua("g_area:IsPlaying()") == "true"; }, 500));
         },
         "the window \"game\"'s well \"stripes\" stands stopped"},
        {"the well deploying no stripe", [&] { Run("g_area:Clear() g_area:StartPlay()"); },
         [&] {
             Run("add_stripe()");
             ASSERT_TRUE(StepUntil([&] { return Lua("g_area:IsPlaying()") == "true"; }, 500));
         },
         "the window \"game\"'s well \"stripes\" deploys no stripe"},
        {"the well standing still for 100 s", [&] { Run("g_area:Pause(500, 100000)"); },
         [&] { Run("g_area:Unpause()"); },
         "the window \"game\"'s well \"stripes\" stands still for 100500 ms more, with no window over it that sets "
         "it going"},
        {"the shop's shade over its shop",
         [&] {
             Run("on_game_shop() shop_shade = root_agent:GetWidget('shop_window_shade') shop_shade:SetLayer(200)");
             ASSERT_TRUE(game->IsPaused());
         },
         [&] { Run("shop_shade:SetLayer(shop.window:GetLayer()) shop_shade = nil close_shop()"); },
         "the window \"shop_window_shade\" takes the keys over the screen without its key handler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.bend();
        app->SaveUnchecked(SaveName());
        c.mend();
        ASSERT_TRUE(fs::exists(platform::FilePath(SaveName())));
        ASSERT_TRUE(Step());
        ExpectSavedGameRefused(SaveName(), c.fault);
        ASSERT_FALSE(game->IsPaused());
        ASSERT_TRUE(game->IsEnabled());
    }
    // Put right, the game saves and continues without a word.
    app->SaveState(SaveName());
    const size_t before = boxes.Count();
    app->LoadState(SaveName());
    EXPECT_EQ(boxes.Count(), before);
    EXPECT_NE(Game(), game);
    EXPECT_TRUE(EscapeToMenu());
    app->ShutdownGame();
}

// Each state the game saves in (the window closed then, or the game's own
// save at a level's start) comes back as it was saved when the player
// continues it, without a box, and Escape leads from it to the menu.
TEST_F(SavedGameStatesTest, EveryStateTheGameSavesInContinuesAndEscapeLeadsToTheMenu) {
    const auto inPlay = [&] { return Lua("level_in_play()") == "true"; };
    const auto shopOpen = [&] { return RootWindow("shop_window") && Game()->IsPaused() && !Game()->IsEnabled(); };
    const auto toShopAfterLevel = [&] {
        FinishLevel();
        ASSERT_TRUE(PressButton(GameWindow("life_scene_screen"), "continue"));
        ASSERT_TRUE(StepUntil([&] { return RootWindow("shop_window") != nullptr; }, 10));
    };
    const struct {
        const char* name;
        std::function<void()> reach;
        std::function<bool()> cameBack;
        bool levelStart;  // the game's own save as a level starts; else the one of closing the window
    } states[] = {
        {"a hint",
         [&] { ASSERT_TRUE(StepUntil([&] { return GameWindow("hint_bubble") != nullptr; })) << "no hint showed"; },
         inPlay, false},
        {"play", [] {}, inPlay, false},
        {"the pause",
         [&] {
             Root().KeyDown(platform::vk::kSpace, 0);
             Root().KeyUp(platform::vk::kSpace, 0);
             ASSERT_TRUE(RootWindow("pause_screen"));
         },
         [&] { return RootWindow("pause_screen") && Game()->IsPaused(); }, false},
        {"the shop of the side panel", [&] { ASSERT_TRUE(PressButton(game, "shop")); }, shopOpen, false},
        {"the life scene", [&] { FinishLevel(); }, [&] { return GameWindow("life_scene_screen") != nullptr; }, false},
        {"the shop after a level", toShopAfterLevel, shopOpen, false},
        {"the next level's start",
         [&] {
             toShopAfterLevel();
             ASSERT_TRUE(PressButton(RootWindow("shop_window"), "back"));
             ASSERT_TRUE(StepUntil(inPlay, 100));
             ASSERT_TRUE(Step());
         },
         [&] { return Lua("g_player:GetLevel()") == "2" && Lua("level_in_play()") == "true"; }, true},
        {"a lost focus", [&] { app->LostFocus(); }, [&] { return !Root().IsPaused() && Lua("level_in_play()") == "true"; },
         false},
        {"the ankh stilling the stripes", [&] { ASSERT_EQ(Lua("use_amulet(0)"), "true"); },
         [&] { return Lua("g_area:IsPaused()") == "true" && Lua("level_in_play()") == "true"; }, false},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        StartToMenu();
        StartGame();
        state.reach();
        const std::string save = platform::FilePath(SaveName());
        if (state.levelStart) {
            // Kept as the game wrote it: leaving the game would save it again.
            fs::copy_file(save, save + ".kept", fs::copy_options::overwrite_existing);
            fs::copy_file(save + ".lua", save + ".lua.kept", fs::copy_options::overwrite_existing);
        }
        app->ShutdownGame();
        app.reset();
        if (state.levelStart) {
            fs::rename(save + ".kept", save);
            fs::rename(save + ".lua.kept", save + ".lua");
        }
        StartToMenu();
        ASSERT_TRUE(ContinueEnabled());
        Click(400, 343);  // Continue
        ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }, 100)) << "Continue did not bring the game back";
        ASSERT_TRUE(Step());
        ExpectNoBoxes();
        game = Game();
        EXPECT_TRUE(state.cameBack());
        EXPECT_TRUE(EscapeToMenu()) << "Escape did not lead to the menu";
        ExpectNoBoxes();
        app->ShutdownGame();
        app.reset();
    }
}

// Stripes standing still for good are set going by the end of the wait
// between levels. A game read back that stills them with nothing of that
// wait before it (a life scene that is not pending, the side panel's shop)
// sets them going at once: else no stripe would ever come again.
TEST_F(SavedGameStatesTest, StripesStillWithNothingToEndTheWaitGoOnWhenContinued) {
    const struct {
        const char* name;
        std::function<void()> reach;
    } cases[] = {
        {"a life scene that is not pending",
         [&] {
             FinishLevel();
             ASSERT_TRUE(GameWindow("life_scene_screen"));
             ASSERT_EQ(Lua("g_area:IsPaused()"), "true");
             Run("progress.scene_pending = 0");
         }},
        {"the side panel's shop",
         [&] {
             ASSERT_TRUE(PressButton(game, "shop"));
             ASSERT_TRUE(StepUntil([&] { return RootWindow("shop_window") != nullptr; }, 10));
             Run("g_area:Pause(500, 1000000000)");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartToMenu();
        StartGame();
        c.reach();
        app->SaveState(SaveName());
        app->LoadState(SaveName());
        ASSERT_TRUE(Step());
        ExpectNoBoxes();
        game = Game();
        ASSERT_NE(game, nullptr);
        EXPECT_FALSE(GameWindow("life_scene_screen"));
        EXPECT_EQ(Lua("g_area:IsPaused()"), "false") << "the stripes stand still for good";
        app->ShutdownGame();
        app.reset();
    }
}

// The stripes wait under the life scene until its Continue. A game left and
// continued on the scene again and again waits as long as it did once: a
// wait that grew at each Continue would reach the end of its saved range and
// make a save the game refuses.
TEST_F(SavedGameStatesTest, AGameContinuedAgainAndAgainOnItsLifeSceneWaitsAsLongAsOnce) {
    StartToMenu();
    StartGame();
    FinishLevel();
    ASSERT_TRUE(GameWindow("life_scene_screen"));
    const double once = std::stod(Lua("g_area:GetPauseLeft()"));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("Continue " + std::to_string(round));
        app->SaveState(SaveName());
        app->LoadState(SaveName());
        ASSERT_TRUE(Step());
        ExpectNoBoxes();
        game = Game();
        ASSERT_TRUE(GameWindow("life_scene_screen"));
        EXPECT_LE(std::stod(Lua("g_area:GetPauseLeft()")), once);
    }
    ASSERT_TRUE(PressButton(GameWindow("life_scene_screen"), "continue"));
    ASSERT_TRUE(StepUntil([&] { return RootWindow("shop_window") != nullptr; }, 10));
    ASSERT_TRUE(PressButton(RootWindow("shop_window"), "back"));
    EXPECT_TRUE(StepUntil([&] { return Lua("level_in_play()") == "true" && Lua("g_area:IsPaused()") == "false"; }, 200));
}

}  // namespace
}  // namespace gametest
