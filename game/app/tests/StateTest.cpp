// Screen states on a Lua machine of the test's own with the game's
// interface: the pause counter, the events of a game and a menu built from
// templates, and the listening layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/gui/CWidgetComposition.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "framework/gui/tests/FrameworkWidgetTestSupport.h"
#include "game/app/CGame.h"
#include "game/app/CLuaLayerWidget.h"
#include "game/app/CMainMenu.h"
#include "game/app/tests/GameTestSupport.h"
#include "game/lua/GameLuaApi.h"

namespace gametest {
namespace {

// Windows look their (empty) background up in a resource manager.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        wv::gui::g_ResourceManager = &resources;
        k7::RegisterGameLuaApi(machine);
        ASSERT_EQ(machine.Run(std::string(kLuaChecks) + R"(
            events = {}
            function note(text) events[#events + 1] = text end
            function joined() local s = table.concat(events, "|") events = {} return s end)"),
                  "");
    }
    std::string Events() {
        EXPECT_EQ(machine.Run("result = joined()"), "");
        lua_getglobal(machine.GetState(), "result");
        const std::string text = lua_tostring(machine.GetState(), -1) ? lua_tostring(machine.GetState(), -1) : "?";
        lua_pop(machine.GetState(), 1);
        return text;
    }

    void TearDown() override { wv::gui::g_ResourceManager = nullptr; }
    const wv::gui::CLoader::CTemplate* Template(const std::string& body, const std::string& name) {
        return templates.Load(body, name);
    }

    Brisk::ResourceManager resources;
    ScriptMachine machine;
    fwtest::TemplateFiles templates;
};

TEST_F(StateTest, PauseCounterHasNoLowerBound) {
    k7::CAppState state;
    EXPECT_EQ(state.SetPause(false), -1);
    EXPECT_EQ(state.GetPauseCounter(), -1);
    EXPECT_FALSE(state.IsPaused());
    EXPECT_EQ(state.SetPause(true), 1);
    EXPECT_FALSE(state.IsPaused());
    state.SetPause(true);
    EXPECT_TRUE(state.IsPaused());
}

// "init_and_start_game" fires once when a game is built from its template,
// and again on each re-templating; the player it hands over is the game's.
TEST_F(StateTest, GameStartsOncePerTemplateLoading) {
    ASSERT_EQ(machine.Run(R"(
        function init_and_start_game(game, player)
            note(game:GetId() .. " " .. player:GetLives())
            player:SetLives(player:GetLives() + 1)
        end)"),
              "");
    const auto* t = Template("<game id='g'/>", "game");
    auto game = std::make_shared<k7::CGame>(t, &machine);
    EXPECT_EQ(Events(), "g 3");
    EXPECT_EQ(game->GetPlayer().GetLives(), 4);
    EXPECT_TRUE(game->NeedsSaving());
    game->SetNeedSaving(false);
    EXPECT_FALSE(game->NeedsSaving());

    game->LoadFromTemplate(t);
    EXPECT_EQ(Events(), "g 4");

    // Without a template the game still starts; without a machine nothing fires.
    std::make_shared<k7::CGame>(nullptr, &machine);
    EXPECT_EQ(Events(), " 3");
    std::make_shared<k7::CGame>(t, nullptr);
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(machine.errors, "");
}

// What the events hand over while the game is still being made holds
// nothing; what they hand over later shares the game's owner.
TEST_F(StateTest, ScriptReferencesFromAGamesEvents) {
    ASSERT_EQ(machine.Run(R"(
        kept = {}
        function init_and_start_game(game, player) kept[#kept + 1] = {game, player} end)"),
              "");
    const auto* t = Template("<game id='g'/>", "game");
    auto game = std::make_shared<k7::CGame>(t, &machine);
    game->LoadFromTemplate(t);
    game.reset();
    EXPECT_EQ(machine.Run(R"(
        eq(kept[1][1]:GetId(), "g", "the game, kept alive by the later references")
        eq(kept[2][2]:GetLives(), 3)
        kept[2] = nil
        collectgarbage()
        fails(function() kept[1][1]:GetId() end, "no longer exists")
        fails(function() kept[1][2]:GetLives() end, "no longer exists"))"),
              "");
}

// The menu's "init" reaches the handler its template names.
TEST_F(StateTest, MenuInitReachesTheTemplatesHandler) {
    ASSERT_EQ(machine.Run("function on_init(window, action, sender) note(window:GetId() .. ' ' .. action) end"), "");
    auto menu = std::make_shared<k7::CMainMenu>(
        Template("<menu id='m'><handler action='init' function='on_init'/></menu>", "menu"), &machine);
    EXPECT_EQ(Events(), "m init");
    EXPECT_FALSE(menu->NeedsSaving());
}

// A press inside the layer (edges half-open) reaches the parent's handler
// and the widget below; a press outside reaches only the widget below.
TEST_F(StateTest, LayerReportsPressesInsideAndPassesThemOn) {
    struct Parent : wv::gui::CWidgetComposition {
        Parent() : CWidgetComposition("parent", 1) {}
        void OnAction(const std::string& action, wv::gui::CBaseWidget* sender) override {
            reported += action + ":" + sender->GetId() + " ";
        }
        std::string reported;
    };
    struct Below : wv::gui::CBaseWidget {
        Below() : CBaseWidget("below", 1) { Resize(100, 100); }
        bool MouseDown(int, int, int, int) override { return ++presses, true; }
        int presses = 0;
    };
    auto parent = std::make_shared<Parent>();
    auto below = std::make_shared<Below>();
    auto layer = std::make_shared<k7::CLuaLayerWidget>("layer", 5);
    layer->MoveTo(10, 20);
    layer->Resize(30, 40);
    parent->AddWidget(below);
    parent->AddWidget(layer);
    EXPECT_EQ(layer->GetTypeId(), "CBaseWidget");

    const struct {
        int x, y;
        bool inside;
    } presses[] = {{10, 20, true}, {39, 59, true}, {40, 20, false}, {10, 60, false}, {9, 20, false}};
    int expectedBelow = 0;
    for (const auto& p : presses) {
        parent->reported.clear();
        parent->MouseDown(p.x, p.y, 0, 0);
        EXPECT_EQ(parent->reported, p.inside ? "layer_mouse_down:layer " : "") << p.x << "," << p.y;
        EXPECT_EQ(below->presses, ++expectedBelow) << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace gametest
