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
        ASSERT_TRUE(StepUntil([&] { return Area()->GetState() == k7::CStripeArea::kPlaying; }));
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
        ASSERT_TRUE(StepUntil([&] { return Area()->GetState() == k7::CStripeArea::kPlaying; }, 500));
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
    StartGame();
    Run("play.discards = COUNT_MAX");
    EscapeToMenu();
    ASSERT_NE(Companion().find("discards=2147483647\n"), std::string::npos) << Companion();
    Continue();
    ASSERT_EQ(Lua("play.discards"), "2147483647");

    PickUpShape();
    PressDoor();
    EXPECT_EQ(Lua("play.discards"), "2147483647");
    LeaveAndContinue();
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
        StartGame();
        Player().SetGlobalScore(kTop);
        Player().SetCoins(0);
        Player().AddCoins(kTop);
        LeaveAndContinue();
        ASSERT_EQ(Player().GetGlobalScore(), kTop);
        ASSERT_EQ(Player().GetOverallCoins(), kTop);

        c.play();
        if (HasFatalFailure()) return;
        EXPECT_EQ(Player().GetGlobalScore(), kTop);
        LeaveAndContinue();
        EXPECT_EQ(Player().GetGlobalScore(), kTop);
        EXPECT_EQ(Player().GetCoins(), kTop);
        EXPECT_EQ(Player().GetOverallCoins(), kTop);
        app->ShutdownGame();
        app.reset();
    }
}

}  // namespace
}  // namespace gametest
