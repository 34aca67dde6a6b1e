// The numbers that play changes and a saved game keeps stay within the ranges
// the saved game's reader accepts: a game continued with a counter at the top
// of its range is played on, left and continued again without a word, the
// counter still at the top. The files are the game's own: a counter is set
// in play, the game leaves by Escape (which saves it) and comes back by
// Continue, and the play between is done with the pointer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/app/tests/PointerGameTest.h"
#include "game/board/CBonus.h"
#include "game/board/CCursor.h"
#include "game/board/CHole.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "game/core/CProfileManager.h"
#include "platform/DataPath.h"
#include "platform/WindowMessages.h"

namespace gametest {
namespace {

class SavedCountersTest : public PointerGameTest {
protected:
    // A new game, its stripes up and its level in play.
    void StartGame() {
        StartToMenu();
        PressPlay();
        number = std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
        ASSERT_TRUE(StepUntil([&] { return Lua("level_in_play()") == "true"; }, 500)) << "no level in play";
        ASSERT_TRUE(StepUntil([&] { return Area() && Area()->GetState() == k7::CStripeArea::kPlaying; }));
    }
    std::shared_ptr<k7::CStripeArea> Area() { return StateWidget<k7::CStripeArea>("stripes"); }
    std::shared_ptr<k7::CPipeline> Pipeline() { return StateWidget<k7::CPipeline>("pipeline"); }
    std::shared_ptr<k7::CCursor> Cursor() { return StateWidget<k7::CCursor>("cursor"); }
    k7::CPlayer& Player() { return Game()->GetPlayer(); }
    // Escape, pressed until the menu shows; the game is saved as it is left.
    void EscapeToMenu() {
        auto atMenu = [&] { return app->GetRootAgent()->FindWidget("main_menu") && !Game(); };
        for (int press = 0; press < 3 && !atMenu(); ++press) {
            app->GetRootAgent()->KeyDown(platform::vk::kEscape, 0);
            app->GetRootAgent()->KeyUp(platform::vk::kEscape, 0);
            StepUntil(atMenu, 30);
        }
        ASSERT_TRUE(atMenu()) << "Escape did not lead to the menu";
    }
    // Continue on the main menu: the saved game comes back without a box.
    void Continue() {
        ASSERT_TRUE(ContinueEnabled()) << "nothing to continue";
        Click(400, 343);
        ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }, 100)) << "Continue did not bring the game back";
        ASSERT_TRUE(Step());
        ExpectNoBoxes();
        ASSERT_TRUE(StepUntil([&] { return Area() && Area()->GetState() == k7::CStripeArea::kPlaying; }, 500));
    }
    // Left by Escape and continued: the game's own save read back.
    void LeaveAndContinue() {
        EscapeToMenu();
        Continue();
    }
    // The scripts' companion file of the saved game.
    std::string Companion() {
        std::string text;
        platform::ReadWholeFile(platform::FilePath("saves\\" + number + ".lua"), text);
        return text;
    }
    static bool Visible(const wv::gui::CBaseWidget& w, const wv::gui::CBaseWidget& frame) {
        const Brisk::BriskVector2 p = w.GetAbsPos(), f = frame.GetAbsPos();
        const Brisk::FRect r = w.GetRect(), fr = frame.GetRect();
        return p.x >= f.x && p.y >= f.y && p.x + r.width <= f.x + fr.width && p.y + r.height <= f.y + fr.height;
    }
    // A press on the middle of the first shape of the conveyor that shows
    // whole there: it goes onto the cursor.
    void PickUpShape(std::shared_ptr<k7::CShape> shape = nullptr) {
        if (!shape) {
            ASSERT_TRUE(StepUntil([&] {
                return Pipeline()->EnumShapes() > 0 && Visible(*Pipeline()->GetShape(0), *Pipeline());
            })) << "no shape on the conveyor";
            shape = Pipeline()->GetShape(0);
        }
        const Brisk::BriskVector2 at = shape->GetAbsPos();
        const Brisk::FRect r = shape->GetRect();
        Click(int(at.x + r.width / 2), int(at.y + r.height / 2));
        ASSERT_EQ(Cursor()->GetShape(), shape) << "the press on the shape did not pick it up";
    }
    // The carried shape pressed through the discard door once it is ready.
    void PressDoor() {
        ASSERT_TRUE(StepUntil([&] { return Lua("g_discard:IsReady()") == "true"; }, 500)) << "the door is not ready";
        ASSERT_TRUE(PressButton(std::dynamic_pointer_cast<wv::gui::CWidgetComposition>(app->GetCurrentState()),
                                "discard"));
        ASSERT_EQ(Cursor()->GetShape(), nullptr) << "the door did not take the shape";
    }
    // A coin on every free hole; then a shape of the conveyor is carried
    // with the pointer into a hole of its kind with a coin, both whole in
    // sight: the shape scores, and so does the coin.
    void CarryShapeIntoCoinHole() {
        ASSERT_EQ(app->Run(R"(
            for s = 0, g_area:EnumStripes() - 1 do
                local stripe = g_area:GetStripe(s)
                for h = 0, stripe:EnumHoles() - 1 do
                    local hole = stripe:GetHole(h)
                    if hole:Empty() then hole:SetBonus(CBonus(0, 300, 600000, "coin")) end
                end
            end)"),
                  "");
        std::shared_ptr<k7::CShape> shape;
        std::shared_ptr<k7::CHole> hole;
        ASSERT_TRUE(StepUntil([&] {
            for (int s = 0; s < Pipeline()->EnumShapes(); ++s) {
                std::shared_ptr<k7::CShape> candidate = Pipeline()->GetShape(unsigned(s));
                if (!Visible(*candidate, *Pipeline())) continue;
                for (int i = 0; i < Area()->EnumStripes(); ++i)
                    for (const std::shared_ptr<k7::CHole>& h : Area()->GetStripe(unsigned(i))->GetHoles())
                        if (h->Empty() && h->GetBonus() && h->GetBonus()->IsEnabled() &&
                            h->GetShapeID() == candidate->GetShapeID() && Visible(*h, *Area())) {
                            shape = candidate;
                            hole = h;
                            return true;
                        }
            }
            return false;
        })) << "no shape with a visible hole with a coin came";
        const std::string bonuses = Lua("play.bonuses");
        PickUpShape(shape);
        const Brisk::BriskVector2 at = hole->GetAbsPos();
        const Brisk::FRect r = hole->GetRect();
        Click(int(at.x + r.width / 2), int(at.y + r.height / 2));
        ASSERT_FALSE(hole->Empty()) << "the shape did not go into the hole";
        ASSERT_NE(Lua("play.bonuses"), bonuses) << "the coin did not score";
    }
    // The game saved and read back in place, as the program does: no box.
    void SaveAndLoad() {
        const std::string file = "saves\\" + number;
        app->SaveState(file);
        ASSERT_TRUE(Step());
        app->LoadState(file);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(Step());
        ExpectNoBoxes();
        ASSERT_TRUE(Game()) << "no game after the load";
    }
    // The scarab's slot pressed: its piece goes into a free hole and scores.
    void UseScarab() {
        ASSERT_TRUE(PressButton(std::dynamic_pointer_cast<wv::gui::CWidgetComposition>(app->GetCurrentState()),
                                "amulet_1"));
        ASSERT_EQ(Lua("amulet_used(1)"), "true") << "the scarab did not work";
    }

    std::string number;
};

// A companion with the discards at the top of their range: a shape through
// the door keeps them there, and the game's next save is its own to read.
TEST_F(SavedCountersTest, DiscardsAtTheTopOfTheirRangeStayThereThroughTheDoor) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    Run("play.discards = COUNT_MAX");
    ASSERT_NO_FATAL_FAILURE(EscapeToMenu());
    ASSERT_NE(Companion().find("discards=2147483647\n"), std::string::npos) << Companion();
    ASSERT_NO_FATAL_FAILURE(Continue());
    ASSERT_EQ(Lua("play.discards"), "2147483647");

    ASSERT_NO_FATAL_FAILURE(PickUpShape());
    ASSERT_NO_FATAL_FAILURE(PressDoor());
    EXPECT_EQ(Lua("play.discards"), "2147483647");
    ASSERT_NO_FATAL_FAILURE(LeaveAndContinue());
    EXPECT_NE(Companion().find("discards=2147483647\n"), std::string::npos) << Companion();
    EXPECT_EQ(Lua("play.discards"), "2147483647");
    app->ShutdownGame();
}

// Score, coins and overall coins at the top of their range (1e9): a piece
// set by the scarab, or a shape carried into a hole with a coin, scores, and
// they stay at the top; the game's next save reads back.
TEST_F(SavedCountersTest, ScoreAndCoinsAtTheTopOfTheirRangeStayThereAsPlayScores) {
    const struct {
        const char* name;
        std::function<void()> play;
    } cases[] = {
        {"the scarab", [&] { UseScarab(); }},
        {"a shape into a hole with a coin", [&] { CarryShapeIntoCoinHole(); }},
    };
    constexpr int kTop = 1000000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartGame());
        Player().SetGlobalScore(kTop);
        Player().SetCoins(0);
        Player().AddCoins(kTop);
        ASSERT_NO_FATAL_FAILURE(LeaveAndContinue());
        ASSERT_EQ(Player().GetGlobalScore(), kTop);
        ASSERT_EQ(Player().GetOverallCoins(), kTop);

        ASSERT_NO_FATAL_FAILURE(c.play());
        EXPECT_EQ(Player().GetGlobalScore(), kTop);
        ASSERT_NO_FATAL_FAILURE(LeaveAndContinue());
        EXPECT_EQ(Player().GetGlobalScore(), kTop);
        EXPECT_EQ(Player().GetCoins(), kTop);
        EXPECT_EQ(Player().GetOverallCoins(), kTop);
        app->ShutdownGame();
        app.reset();
    }
}

// More counters at the top of their ranges, each moved on by the rule that
// counts it: the saved game before and after reads back, the counter where it
// was.
TEST_F(SavedCountersTest, EveryCounterAtTheTopOfItsRangeStaysThereThroughItsRule) {
    // A free hole of the fullest stripe, filled by a shape carried there.
    const std::string insert = R"(
        local stripe, free = fullest_stripe()
        local id = free[1]:GetShapeID()
        g_cursor:ClearShape()
        g_cursor:SetShape(CShape(id, shape_color(id)))
        on_insert_shape_in_stripe(stripe, free[1]))";
    const struct {
        const char* name;
        std::string top, prepare, act, value, expected;
    } cases[] = {
        {"shapes inserted", "play.inserted = COUNT_MAX", "", insert, "play.inserted", "2147483647"},
        {"coins won",
         "play.bonuses = COUNT_MAX",
         "local stripe, free = fullest_stripe() free[1]:SetBonus(CBonus(0, 300, 600000, 'coin'))",
         "if not select(2, fullest_stripe())[1]:GetBonus():IsEnabled() then error('no coin') end " + insert,
         "play.bonuses", "2147483647"},
        {"the level and the coins at a level's end",
         "g_player:SetLevel(10000) g_player:SetCoins(1000000000)", "",
         "play.stripes_filled = level_row(g_player:GetLevel()).stripes - 1 stripe_filled(g_area:GetStripe(0))",
         "g_player:GetLevel() .. ' ' .. g_player:GetCoins() .. ' ' .. progress.scene_level",
         "10000 1000000000 9999"},
        {"the satisfaction a gift adds", "progress.sat_added = 1000000", "", "on_god_pressed()",
         "progress.sat_added", "1000000"},
        {"the player's overall satisfaction",
         "g_player:AddLevelSatisfaction(1e8 - g_player:GetOverallSatisfaction())", "", "on_god_pressed()",
         "g_player:GetOverallSatisfaction()", "100000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartGame());
        Run(c.top);
        ASSERT_NO_FATAL_FAILURE(SaveAndLoad());
        Run(c.prepare);
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(Step());
        Run(c.act);
        EXPECT_EQ(Lua(c.value), c.expected);
        ASSERT_NO_FATAL_FAILURE(SaveAndLoad());
        EXPECT_EQ(Lua(c.value), c.expected);
        app->ShutdownGame();
        app.reset();
    }
}

// Whatever number a script hands the player, huge, infinite or NaN, it goes
// through the one float-to-int conversion (NaN and the infinities 0, the rest
// clamped to the int range) and is held to its range: no overflow, and the
// game saved then reads back.
TEST_F(SavedCountersTest, ThePlayerHoldsWhatAScriptHandsIt) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    const struct {
        const char* call;
        const char* value;
        const char* expected;
    } cases[] = {
        {"g_player:SetGlobalScore(1e30)", "g_player:GetGlobalScore()", "1000000000"},
        {"g_player:SetGlobalScore(-1e300)", "g_player:GetGlobalScore()", "-1000000000"},
        // The conversion takes the infinities, like NaN, to 0.
        {"g_player:SetGlobalScore(-1/0)", "g_player:GetGlobalScore()", "0"},
        {"g_player:SetGlobalScore(0/0)", "g_player:GetGlobalScore()", "0"},
        {"g_player:SetGlobalScore(2^31)", "g_player:GetGlobalScore()", "1000000000"},
        {"g_player:SetCoins(3) g_player:AddCoins(1e10)", "g_player:GetCoins() .. ' ' .. g_player:GetOverallCoins()",
         "1000000000 1000000000"},
        {"g_player:AddCoins(-1e300)", "g_player:GetCoins()", "-1000000000"},
        {"g_player:AddCoins(0/0)", "g_player:GetCoins()", "-1000000000"},
        {"g_player:SetCoins(1/0)", "g_player:GetCoins()", "0"},
        {"g_player:SetLevel(2^40)", "g_player:GetLevel()", "10000"},
        {"g_player:SetLives(-1e12)", "g_player:GetLives()", "-10000"},
        {"g_player:SetGiftCount(0, 1e300)", "g_player:GetGiftCount(0)", "1000000000"},
        {"g_player:SetGiftCount(-1, 5)", "g_player:GetGiftCount(-1) .. ' ' .. g_player:GetGiftCount(1e30)", "0 0"},
        {"g_player:AddLevelSatisfaction(1e300)", "g_player:GetOverallSatisfaction()", "100000000"},
        {"g_player:AddLevelSatisfaction(0/0)", "g_player:GetOverallSatisfaction()", "100000000"},
        {"g_player:AddLevelSatisfaction(-1/0)", "g_player:GetOverallSatisfaction()", "-100000000"},
        {"g_player:AddAmulet(1e12)", "g_player:LastAddedAmulet() .. ' ' .. g_player:EnumAmulets()", "-1 3"},
    };
    for (const auto& c : cases) {
        Run(c.call);
        EXPECT_EQ(Lua(c.value), c.expected) << c.call;
    }
    ASSERT_NO_FATAL_FAILURE(SaveAndLoad());
    EXPECT_EQ(Lua("g_player:GetLevel()"), "10000");
    EXPECT_EQ(Lua("g_player:GetGiftCount(0)"), "1000000000");
    app->ShutdownGame();
}

}  // namespace
}  // namespace gametest
