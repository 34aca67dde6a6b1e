// The game's Lua interface driven by a script inside a running application
// (fake backend, a small game folder of the test's own): menus and games
// built from templates, state changes back and forth, a shape picked up
// from the pipeline and inserted into a hole, a listening layer, and
// references a script keeps after their states are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/gui/CBriskWidgetAgent.h"
#include "game/app/CGame.h"
#include "game/core/CProfileManager.h"
#include "game/lua/tests/ScriptedGameTest.h"

namespace gametest {
namespace {

using StateScriptTest = ScriptedGameTest;

TEST_F(StateScriptTest, MenuAndGameFromTemplatesBackAndForth) {
    ASSERT_EQ(app->Run(R"(
        events = {}
        function note(text) events[#events + 1] = text end
        function on_menu_init(window, action) note("menu " .. action .. " " .. window:GetId()) early_menu = window end
        function init_and_start_game(game, player)
            note("start " .. game:GetId() .. " lives " .. player:GetLives())
            early_game, early_player = game, player
            player:SetLives(5)
        end
        function on_layer(window, action, sender) note(action .. " " .. sender:GetId() .. " in " .. window:GetId()) end

        loader = CLoader(false)
        loader:LoadFile("properties\\templates\\states.xml")
        menu = CMainMenu(loader:GetTemplate("menu"), machine)
        application:ChangeState(menu)
        eq(ConvertToCGame(menu), nil, "a menu is no game")
        game = CGame(loader:GetTemplate("game"), machine)
        application:ChangeState(game)
        eq(ConvertToCGame(root_agent:GetWidget("game")):GetId(), "game")
        eq(early_player:GetLives(), 5, "the player the event gave")

        -- The board: a shape on the pipeline, waiting to be picked up and
        -- carried into a hole of a stripe.
        pipeline = ConvertToCPipeline(game:GetWidget("pipeline"))
        cursor = ConvertToCCursor(game:GetWidget("cursor"))
        area = ConvertToCStripeArea(game:GetWidget("area"))
        eq(ConvertToCPipeline(game:GetWidget("cursor")), nil, "a cursor is no pipeline")
        pipeline:SetLua(machine)
        local shape = CSwitchShape(100, CColor(200, 10, 10))
        shape:AddID(2) shape:AddID(3)
        shape:Resize(40, 40)
        pipeline:AddShape(shape)
        eq(pipeline:EnumShapes(), 1)
        eq(pipeline:GetShape(0):GetType(), "CSwitchShape")
        eq(pipeline:GetShapeNumber(shape), 0)
        shape:MoveTo(10, 0)
        function on_pickup_shape(belt, picked)
            belt:RemoveShape(picked)
            picked:OnPickupShape()
            cursor:SetShape(picked)
            note("pickup " .. picked:GetType() .. " " .. picked:GetShapeID() .. ", " .. belt:EnumShapes() .. " left")
        end
        local stripe = CStripe(0)
        hole = CHole(2)
        stripe:InsertHole(hole)
        area:InsertStripe(stripe)
        eq(area:EnumStripes(), 1) eq(area:GetStripe(0):GetHole(0):GetShapeID(), 2)

        local layer = CLuaLayerWidget("layer", 5)
        layer:Resize(800, 600)
        game:AddWidget(layer)
        eq(layer:GetTypeId(), "CBaseWidget"))"),
              "");
    EXPECT_EQ(app->GetCurrentState()->GetId(), "game");
    app->GetRootAgent()->MouseDown(20, 520, 0, 0);
    EXPECT_EQ(app->Run(R"(
        local carried = cursor:GetShape()
        eq(carried:GetType(), "CSwitchShape", "carried by the cursor")
        eq(hole:Empty(), true)
        eq(hole:InsertShape(carried), true)
        cursor:ClearShape()
        carried:OnInsertShape()
        eq(hole:Empty(), false) eq(hole:GetShapeColor().mRed, 200)
        eq(cursor:GetShape(), nil))"),
              "");

    // Back and forth: a game that needs saving is saved under the current
    // profile when it is left, the menu never; the same state again stays
    // shown. A replaced state is gone for the scripts that kept it, even
    // while they still hold it: each screen is built anew.
    k7::CProfileManager& profiles = k7::CProfileManager::Instance();
    profiles.CreateProfile("smoke");
    profiles.SetCurrentProfile("smoke");
    ASSERT_EQ(app->Run(R"(
        fails(function() application:ChangeState(menu) end, "no longer exists")
        menu = CMainMenu(loader:GetTemplate("menu"), machine)
        application:ChangeState(menu)
        application:ChangeState(menu)
        eq(menu:GetId(), "menu", "the same state again")
        fails(function() return game:IsPaused() end, "no longer exists")
        eq(pipeline:GetParent(), nil, "a replaced state is not handed out again")
        eq(root_agent:GetWidget("game"), nil)
        game = CGame(loader:GetTemplate("game"), machine)
        application:ChangeState(game)
        application:ChangeState(game)
        game:SetNeedSaving(false)
        menu = CMainMenu(loader:GetTemplate("menu"), machine)
        application:ChangeState(menu))"),
              "");
    ASSERT_TRUE(app->UpdateStep());
    EXPECT_EQ(app->GetCurrentState()->GetId(), "menu");
    EXPECT_EQ(app->GetCurrentState()->GetParent(), app->GetRootAgent().get());
    EXPECT_EQ(app->GetRootAgent()->FindWidget("game"), nullptr);
    const std::string save = "SaveState saves\\" + std::to_string(profiles.GetCurrentProfile()->GetSaveFileNum());
    EXPECT_EQ(Saves(), std::vector<std::string>({save, save}));
    profiles.DeleteProfile("smoke");

    EXPECT_EQ(app->Run(R"(eq(table.concat(events, "|"),
                            "menu init menu|start game lives 3|layer_mouse_down layer in game|"
                            .. "pickup CSwitchShape 2, 0 left|menu init menu|start game lives 3|menu init menu"))"),
              "");

    // Everything let go: the references from the constructors fail in Lua.
    ASSERT_EQ(app->Run("application:ChangeState(nil) game = nil menu = nil collectgarbage()"), "");
    ASSERT_TRUE(app->UpdateStep());
    EXPECT_EQ(app->Run(R"(
        collectgarbage()
        fails(function() return early_game:IsPaused() end, "no longer exists")
        fails(function() return early_player:GetLives() end, "no longer exists")
        fails(function() return early_menu:GetId() end, "no longer exists")
        fails(function() application:ChangeState(early_game) end, "no longer exists"))"),
              "");
    EXPECT_EQ(app->GetCurrentState(), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
}  // namespace gametest
