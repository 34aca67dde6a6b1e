// A level of the game as it ships, played headless on SDL's dummy drivers in
// a copy of the staged game folder, in simulated time (one update step after
// the other, no main loop). Play is pressed with the pointer; then either an
// autopilot (scripts\main.lua replaced by a wrapper that runs the shipped
// one and plays through the real handlers) or pointer presses through the
// root agent move shapes from the conveyor into the holes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/data/CStringTable.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/widgets/CButtonWidget.h"
#include "game/app/CGame.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/board/CBonus.h"
#include "game/board/CCursor.h"
#include "game/board/CHole.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "game/core/CProfileManager.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace gametest {
namespace {

// The autopilot: the shipped main.lua, then a player that acts every 100 ms
// of game time through the script's own handlers. It fills the stripes of
// level 1 (picking shapes that fit the stripe with the fewest free holes),
// discards one shape after the first full stripe, keeps its own account of
// what the score must be, and writes what it saw into "autopilot.txt".
const char kAutopilot[] = R"(
dofile("scripts/shipped_main.lua")

pilot = {wait = 0, expected = 0, inserts = 0, stripes = 0, discards = 0, bonuses = 0, errors = 0,
         first_delta = nil, stripe_delta = nil, discard_delta = nil, start_level = nil}

local shipped_update = game_update
function game_update(window, elapsed)
    shipped_update(window, elapsed)
    local ok, message = pcall(pilot_step, elapsed)
    if not ok then pilot.errors = pilot.errors + 1 pilot.message = tostring(message) pilot_finish() end
end

-- The stripe with the fewest free holes, and its free holes (the shipped
-- scripts' own choice, as the scarab amulet makes it).
function pilot_target()
    return fullest_stripe()
end

function pilot_pick(wanted)
    for i = 0, g_pipeline:EnumShapes() - 1 do
        local shape = g_pipeline:GetShape(i)
        if wanted == nil or shape:IsEqualID(wanted) then
            on_pickup_shape(g_pipeline, shape)
            return true
        end
    end
    return false
end

function pilot_step(elapsed)
    if pilot.done or not play or not g_area or not g_area:IsPlaying() then return end
    -- Between levels the life scene and then the shop show: the test
    -- presses the scene's "continue" and the shop's "back".
    if progress and progress.between_levels then return end
    if pilot.finishing then pilot_finish() return end
    pilot.wait = pilot.wait - elapsed
    if pilot.wait > 0 then return end
    pilot.wait = 100
    pilot.start_level = pilot.start_level or g_player:GetLevel()
    local carried = g_cursor:GetShape()

    -- One discard once the first stripe is full, or when nothing fits.
    local wantDiscard = pilot.stripes >= 1 and pilot.discards == 0
    if carried and (wantDiscard or pilot.stuck) then
        if not g_discard:IsReady() then return end
        local before = g_player:GetGlobalScore()
        on_discard_mouse_down()
        on_discard_mouse_up()
        pilot.expected = math.max(0, pilot.expected - 5)
        pilot.discards = pilot.discards + 1
        pilot.discard_delta = pilot.discard_delta or (g_player:GetGlobalScore() - before)
        pilot.stuck = false
        return
    end

    local stripe, free = pilot_target()
    if not stripe then return end
    if not carried then
        if wantDiscard then pilot_pick(nil) return end
        for _, hole in ipairs(free) do
            if pilot_pick(hole:GetShapeID()) then return end
        end
        -- Nothing on the conveyor fits this stripe: any stripe then.
        for i = 0, g_area:EnumStripes() - 1 do
            local other = g_area:GetStripe(i)
            for h = 0, other:EnumHoles() - 1 do
                local hole = other:GetHole(h)
                if hole:Empty() and pilot_pick(hole:GetShapeID()) then return end
            end
        end
        -- A full conveyor of misfits: one goes through the door.
        if g_pipeline:EnumShapes() >= get_number("game", "pipeline_size") then
            pilot.stuck = true
            pilot_pick(nil)
        end
        return
    end

    -- Carrying a shape: into a fitting free hole, of the target stripe first.
    local target, targetStripe = nil, nil
    for _, hole in ipairs(free) do
        if carried:IsEqualID(hole:GetShapeID()) then target, targetStripe = hole, stripe break end
    end
    if not target then
        for i = 0, g_area:EnumStripes() - 1 do
            local other = g_area:GetStripe(i)
            for h = 0, other:EnumHoles() - 1 do
                local hole = other:GetHole(h)
                if not target and hole:Empty() and carried:IsEqualID(hole:GetShapeID()) then
                    target, targetStripe = hole, other
                end
            end
        end
    end
    if not target then pilot.stuck = true return end

    if pilot.inserts == 2 and not pilot.snapshot_taken then
        -- The board with a shape on the cursor, for the screenshot.
        pilot.snapshot_taken = true
        autopilot_snapshot = true
        pilot.wait = 0
        return
    end

    local level, before = g_player:GetLevel(), g_player:GetGlobalScore()
    local bonus = target:GetBonus()
    local hasBonus = bonus ~= nil and bonus:IsEnabled()
    local stripesBefore = g_area:EnumStripes()
    on_insert_shape_in_stripe(targetStripe, target)
    if progress and progress.between_levels then pilot.saw_scene = true end
    if target:Empty() then pilot.errors = pilot.errors + 1 pilot.message = "a fitting shape was refused" end
    pilot.inserts = pilot.inserts + 1
    pilot.expected = pilot.expected + 10 * level
    if hasBonus then
        pilot.expected = pilot.expected + 25
        pilot.bonuses = pilot.bonuses + 1
    elseif not pilot.first_delta then
        pilot.first_delta = g_player:GetGlobalScore() - before
    end
    if g_area:GetStripeNum(targetStripe) < 0 then
        pilot.stripes = pilot.stripes + 1
        pilot.expected = pilot.expected + 50 * level
        if not pilot.stripe_delta and not hasBonus then
            pilot.stripe_delta = g_player:GetGlobalScore() - before
        end
    end
    if pilot.stripes >= 3 and pilot.discards >= 1 then pilot.finishing = true end
end

function pilot_finish()
    pilot.done = true
    local out = io.open("autopilot.txt", "w")
    local function put(key, value) out:write(key, "=", tostring(value), "\n") end
    put("start_level", pilot.start_level)
    put("level", g_player and g_player:GetLevel())
    put("score", g_player and g_player:GetGlobalScore())
    put("expected", pilot.expected)
    put("inserts", pilot.inserts)
    put("stripes", pilot.stripes)
    put("discards", pilot.discards)
    put("bonuses", pilot.bonuses)
    put("first_delta", pilot.first_delta)
    put("stripe_delta", pilot.stripe_delta)
    put("discard_delta", pilot.discard_delta)
    put("level_label", ConvertToCLabelWidget(g_game:GetWidget("level")):GetText())
    put("score_label", ConvertToCLabelWidget(g_game:GetWidget("score")):GetText())
    put("saw_scene", pilot.saw_scene)
    put("errors", pilot.errors)
    put("message", pilot.message)
    out:close()
    autopilot_done = true
end
)";

std::map<std::string, std::string> ReadKeyValues(const std::string& file) {
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

class GamePlayTest : public PointerGameTest {
protected:
    // What the autopilot has done so far, and the boxes shown, for a failure.
    std::string PilotStatus() {
        const std::string error = app->Run("pilot_status = string.format('inserts %d, stripes %d, discards %d, stuck %s, area %s',"
                 " pilot.inserts, pilot.stripes, pilot.discards, tostring(pilot.stuck),"
                 " g_area and tostring(g_area:IsPlaying()) or 'none')");
        std::string status = error.empty() ? app->Global("pilot_status") : error;
        for (const platform::BoxRequest& box : boxes.Boxes()) status += "; box: " + box.text;
        return status;
    }
};

// The autopilot plays level 1 to its end: three stripes filled, one shape
// discarded; between the levels the life scene's "continue" and the shop's
// "back" are pressed. The score follows the rules (10 a shape and 50 a
// stripe per level, 25 a bonus, 5 off for a discard), the level label follows the
// player, and the game shows on screen while it is played.
TEST_F(GamePlayTest, AutopilotFillsStripesDiscardsOnceAndReachesTheNextLevel) {
    std::filesystem::rename("scripts/main.lua", "scripts/shipped_main.lua");
    std::ofstream("scripts/main.lua") << kAutopilot;
    StartToMenu();
    const std::vector<uint32_t> menu = Screenshot();
    PressPlay();

    bool shot = false;
    int scenesPassed = 0, shopsLeft = 0;
    std::vector<uint32_t> level;
    ASSERT_TRUE(StepUntil([&] {
        scenesPassed += PressButton(GameWindow("life_scene_screen"), "continue");
        shopsLeft += PressButton(RootWindow("shop_window"), "back");
        if (!shot && app->Global("autopilot_snapshot") == "true") {
            shot = true;
            app->GetRootAgent()->MouseMove(300, 200);
            level = Screenshot("screenshot_level.png");
        }
        return app->Global("autopilot_done") == "true";
    })) << "the autopilot did not finish: " << PilotStatus();
    EXPECT_TRUE(shot);
    EXPECT_EQ(scenesPassed, 1);
    EXPECT_EQ(shopsLeft, 1) << "the scene's continue leads through the shop";

    const std::map<std::string, std::string> result = ReadKeyValues("autopilot.txt");
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result.at("errors"), "0") << result.at("message");
    EXPECT_EQ(result.at("saw_scene"), "true") << "the level's end showed no life scene";
    EXPECT_EQ(result.at("start_level"), "1");
    EXPECT_EQ(result.at("level"), "2") << "three stripes make level 1";
    EXPECT_EQ(result.at("stripes"), "3");
    EXPECT_GE(std::stoi(result.at("discards")), 1);
    EXPECT_EQ(result.at("first_delta"), "10");
    EXPECT_EQ(result.at("stripe_delta"), "60") << "the last shape of a stripe: 10 for it, 50 for the stripe";
    EXPECT_EQ(result.at("discard_delta"), "-5");
    EXPECT_EQ(result.at("score"), result.at("expected"));
    EXPECT_EQ(result.at("score_label"), result.at("score"));
    EXPECT_EQ(result.at("level_label"), "Level 2");
    EXPECT_GE(std::stoi(result.at("inserts")), 9) << "three open holes a stripe on level 1";

    // The level replaced the menu on screen.
    ASSERT_EQ(level.size(), menu.size());
    long changed = 0;
    for (size_t i = 0; i < level.size(); ++i) changed += level[i] != menu[i];
    EXPECT_GT(changed, long(level.size() / 2));
    ExpectNoBoxes();

    // Back to the menu with its button: the game is saved as it is left, with
    // the scripts' state beside it, and "Continue" is offered.
    const int stripesInPlay = int(StateWidget<k7::CStripeArea>("stripes")->EnumStripes());
    ASSERT_EQ(app->Run("left = g_player:GetGlobalScore() .. ' ' .. play.stripes_filled .. ' ' .. play.discards"), "");
    const std::string left = app->Global("left");
    PressMenu();
    ASSERT_TRUE(StepUntil([&] {
        return app->GetRootAgent()->FindWidget("main_menu") && !app->GetRootAgent()->FindWidget("game");
    }));
    const std::shared_ptr<k7::CProfile> profile = k7::CProfileManager::Instance().GetCurrentProfile();
    ASSERT_TRUE(profile && profile->IsSaved());
    const std::string save = "saves/" + std::to_string(profile->GetSaveFileNum());
    ASSERT_TRUE(std::filesystem::exists(save));
    EXPECT_TRUE(std::filesystem::exists(save + ".lua"));
    EXPECT_TRUE(ContinueEnabled());

    // "Continue" brings the game back as it was left.
    Click(400, 343);  // the Continue button (290, 316, 220 x 54)
    ASSERT_TRUE(StepUntil([&] { return std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState()) != nullptr; }))
        << "Continue did not bring the game back";
    auto game = std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState());
    EXPECT_EQ(std::to_string(game->GetPlayer().GetGlobalScore()), result.at("score"));
    EXPECT_EQ(game->GetPlayer().GetLevel(), 2);
    EXPECT_EQ(int(StateWidget<k7::CStripeArea>("stripes")->EnumStripes()), stripesInPlay);
    ASSERT_EQ(app->Run("continued = g_player:GetGlobalScore() .. ' ' .. play.stripes_filled .. ' ' .. play.discards"), "");
    EXPECT_EQ(app->Global("continued"), left) << "the scripts are bound to the game read back, their state with it";
    ExpectNoBoxes();

    // Without the saved game's file there is nothing to continue.
    ASSERT_EQ(app->Run("show_menu()"), "");
    ASSERT_TRUE(std::filesystem::exists(save));
    std::filesystem::remove(save);
    ASSERT_EQ(app->Run("show_menu()"), "");
    EXPECT_FALSE(ContinueEnabled());
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The click road without any script shortcut: a press on a shape of the
// conveyor puts it on the cursor, which follows the pointer; a press on a
// hole of its kind fills the hole and scores.
TEST_F(GamePlayTest, PointerPressesCarryAShapeFromTheConveyorIntoItsHole) {
    StartToMenu();
    PressPlay();
    auto area = StateWidget<k7::CStripeArea>("stripes");
    auto pipeline = StateWidget<k7::CPipeline>("pipeline");
    auto cursor = StateWidget<k7::CCursor>("cursor");
    ASSERT_TRUE(area && pipeline && cursor);

    // Wait for a shape fully on the conveyor with a fully visible free hole
    // of its kind.
    std::shared_ptr<k7::CShape> shape;
    k7::CHole* hole = nullptr;
    auto visible = [](const wv::gui::CBaseWidget& w, const wv::gui::CBaseWidget& frame) {
        const Brisk::BriskVector2 p = w.GetAbsPos(), f = frame.GetAbsPos();
        const Brisk::FRect r = w.GetRect(), fr = frame.GetRect();
        return p.x >= f.x && p.y >= f.y && p.x + r.width <= f.x + fr.width && p.y + r.height <= f.y + fr.height;
    };
    ASSERT_TRUE(StepUntil([&] {
        if (area->GetState() != k7::CStripeArea::kPlaying) return false;
        for (int s = 0; s < pipeline->EnumShapes(); ++s) {
            std::shared_ptr<k7::CShape> candidate = pipeline->GetShape(unsigned(s));
            if (!visible(*candidate, *pipeline)) continue;
            for (int i = 0; i < area->EnumStripes(); ++i)
                for (const std::shared_ptr<k7::CHole>& h : area->GetStripe(unsigned(i))->GetHoles())
                    // A hole with a bonus would score the bonus too.
                    if (h->Empty() && h->GetBonus()->GetBonusID() == "none" &&
                        h->GetShapeID() == candidate->GetShapeID() && visible(*h, *area)) {
                        shape = candidate;
                        hole = h.get();
                        return true;
                    }
        }
        return false;
    })) << "no shape with a visible hole came: area state " << area->GetState() << ", " << area->EnumStripes()
         << " stripes, " << pipeline->EnumShapes() << " shapes, " << app->updates << " updates";

    const Brisk::BriskVector2 at = shape->GetAbsPos();
    Click(int(at.x) + 32, int(at.y) + 32);
    ASSERT_EQ(cursor->GetShape(), shape) << "the press on the shape did not pick it up";
    EXPECT_EQ(pipeline->GetShapeNumber(shape), -1);

    const Brisk::BriskVector2 target = hole->GetAbsPos();
    const int hx = int(target.x) + 32, hy = int(target.y) + 32;
    app->GetRootAgent()->MouseMove(hx, hy);
    const Brisk::BriskVector2 carried = shape->GetAbsPos();
    EXPECT_NEAR(carried.x + 32, hx, 1.0) << "the carried shape follows the pointer";
    EXPECT_NEAR(carried.y + 32, hy, 1.0);
    app->GetRootAgent()->MouseDown(hx, hy, 0, 0);
    app->GetRootAgent()->MouseUp(hx, hy, 0);
    EXPECT_FALSE(hole->Empty()) << "the press on the hole did not fill it";
    EXPECT_EQ(cursor->GetShape(), nullptr);
    EXPECT_EQ(app->Run("assert(g_player:GetGlobalScore() == 10, 'score ' .. g_player:GetGlobalScore())"), "");
    ASSERT_TRUE(Step());
    EXPECT_EQ(hole->GetInsertState(), k7::CHole::kPainted) << "the piece is painted into the stripe";
    Screenshot("screenshot_game.png");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The scripts' part of a saved game is "key=value" text beside it: the answer
// of lua_save, read back by lua_load as data (known keys with numbers only;
// nothing in it runs), and the board is bound again from the new root.
TEST_F(GamePlayTest, ScriptStateBesideASavedGameIsPlainDataReadWithoutRunningIt) {
    StartToMenu();
    PressPlay();
    EXPECT_EQ(app->Run(R"(
        play.stripes_filled, play.discards, play.inserted = 2, 1, 7
        local text = lua_save("saves\\9.lua")
        assert(text:find("stripes_filled=2\n", 1, true), text)
        assert(text:find("inserted=7\n", 1, true), text)

        local out = io.open("saves\\9.lua", "w")
        out:write("stripes_filled=1\nran = true\nos.remove('game.ini')\ndiscards=x\ninserted = 4\nunknown=5\n")
        out:close()
        g_area, g_cursor = nil, nil
        lua_load("saves\\9.lua", root_agent)
        assert(ran == nil, "the companion ran as code")
        assert(play.stripes_filled == 1, "stripes_filled " .. tostring(play.stripes_filled))
        assert(play.inserted == 4, "inserted " .. tostring(play.inserted))
        assert(play.discards == 0 and play.unknown == nil)
        assert(g_area and g_cursor, "the board was not bound again"))"),
              "");
    EXPECT_TRUE(std::filesystem::exists("game.ini"));
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The spreadsheet has 7 levels; the levels after them play the last one.
TEST_F(GamePlayTest, LevelsPastTheLastRowPlayTheLastRow) {
    StartToMenu();
    PressPlay();
    ASSERT_EQ(Lua("#levels"), "7");
    for (const char* level : {"7", "9"}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(app->Run(std::string("g_player:SetLevel(") + level + ")"), "");
        EXPECT_EQ(Lua("level_row(g_player:GetLevel()).level"), "7");
        EXPECT_EQ(Lua("level_row(g_player:GetLevel()).speed"), "72");
        const std::string stripes = Lua("g_area:EnumStripes()");
        EXPECT_EQ(app->Run("add_stripe()"), "");
        EXPECT_EQ(Lua("g_area:EnumStripes()"), std::to_string(std::stoi(stripes) + 1));
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(Step());
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The discard's penalty never takes the score below 0.
TEST_F(GamePlayTest, ADiscardAtAScoreOfZeroLeavesZero) {
    StartToMenu();
    PressPlay();
    ASSERT_TRUE(StepUntil([&] { return Lua("g_discard:IsReady()") == "true"; }));
    ASSERT_EQ(app->Run("on_pickup_shape(g_pipeline, g_pipeline:GetShape(0)) g_player:SetGlobalScore(0)"), "");
    ASSERT_EQ(Lua("g_cursor:GetShape() ~= nil"), "true");
    ASSERT_EQ(app->Run("on_discard_mouse_down() on_discard_mouse_up()"), "");
    EXPECT_EQ(Lua("play.discards"), "1");
    EXPECT_EQ(Lua("g_player:GetGlobalScore()"), "0");
    EXPECT_EQ(Lua("label(g_game, 'score'):GetText()"), "0");
    app->ShutdownGame();
    ExpectNoBoxes();
}

}  // namespace
}  // namespace gametest
