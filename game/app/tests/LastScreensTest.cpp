// Nothing is lost at the screens that end a game or a level: a score that
// enters the high scores is kept while its name is asked for, whatever ends
// the game then (the window closed, the game killed), and a level won is
// kept while its life scene shows.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/data/CStringTable.h"
#include "framework/gui/widgets/CEditWidget.h"
#include "game/app/tests/KilledChild.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/board/CStripeArea.h"
#include "game/records/CRecords.h"
#include "platform/sdl/testing/SdlEvents.h"

namespace gametest {
namespace {

class LastScreensTest : public PointerGameTest {
protected:
    static std::string PlaceholderName() { return wv::gui::CStringTable::Instance().GetString(98); }
    // The game in play ends at once (the well fills) with `score` points;
    // true once the name box shows and takes keys.
    bool EndGameWithScore(int score) {
        const std::string error = app->Run("g_player:SetGlobalScore(" + std::to_string(score) + ")" + R"(
            while g_area:EnumStripes() < get_number("game", "max_stripes") do add_stripe() end
            play.spawn_timer = level_row(g_player:GetLevel()).interval)");
        return error.empty() && StepUntil([&] { return Lua("high_score_entry_ready(menus.entry)") == "true"; });
    }
    std::shared_ptr<wv::gui::CEditWidget> NameBox() {
        auto entry = RootWindow("high_score_entry");
        return entry ? std::dynamic_pointer_cast<wv::gui::CEditWidget>(entry->FindWidget("name_edit")) : nullptr;
    }
    // The players' scores of the local table ("name score" lines, best
    // first) and of the send queue (oldest first).
    static std::string Scores() {
        std::string out;
        for (const k7::CRecords::Record& r : k7::CRecords::Instance().GetLocalTable())
            if (!r.generated) out += r.name + " " + std::to_string(r.score) + "\n";
        out += "queued:";
        for (const k7::CRecords::SendRecord& s : k7::CRecords::Instance().GetSendQueue())
            out += " " + s.record.name + " " + std::to_string(s.record.score);
        return out;
    }
    // "level score coins" of the game in play.
    std::string Standing() {
        return Lua("g_player:GetLevel() .. ' ' .. g_player:GetGlobalScore() .. ' ' .. g_player:GetCoins()");
    }
    bool LevelInPlay() {
        auto area = Game() ? StateWidget<k7::CStripeArea>("stripes") : nullptr;
        return area && area->IsPlaying() && !area->IsPaused() && Lua("level_in_play()") == "true";
    }
};

// The player types another name into the box and closes the window: the
// next start has the score under the name typed, once, in the table and in
// the queue; the game that ended left nothing to continue.
TEST_F(LastScreensTest, ClosingTheWindowOnTheNameEntryKeepsTheScoreUnderTheNameShown) {
    StartToMenu();
    PressPlay();
    ASSERT_TRUE(EndGameWithScore(4321)) << "no name entry";
    for (char c : std::string("Zed")) app->GetRootAgent()->KeyChar(c, 0);
    ASSERT_EQ(NameBox()->GetText(), "Zed");
    sdlevents::Push(sdlevents::Close(SDL_GetWindowID(backend.Window().Handle())));
    app->MainLoop();
    ASSERT_TRUE(app->IsShuttingDown()) << "closing the window did not end the game";
    app->ShutdownGame();
    app.reset();

    StartToMenu();
    EXPECT_EQ(Scores(), "Zed 4321\nqueued: Zed 4321");
    EXPECT_FALSE(ContinueEnabled());
    ExpectNoBoxes();
    app->ShutdownGame();
}

// The game is killed while the box shows (no shutdown, nothing written on
// the way out): the next start has the score under the name the box
// offered.
TEST_F(LastScreensTest, AGameKilledOnTheNameEntryKeepsTheScore) {
    const std::string told = PlayInChildUntilKilled([&]() -> std::string {
        StartToMenu();
        PressPlay();
        if (!Game() || !EndGameWithScore(4321)) return "failed: no name entry";
        return "entry " + NameBox()->GetText();
    });
    ASSERT_EQ(told, "entry " + PlaceholderName());

    StartToMenu();
    EXPECT_EQ(Scores(), PlaceholderName() + " 4321\nqueued: " + PlaceholderName() + " 4321");
    EXPECT_FALSE(ContinueEnabled());
    ExpectNoBoxes();
    app->ShutdownGame();
}

// The game is killed while "Level 1: well done!" shows: Continue at the
// next start brings back the won level (its score and coins, the life
// scene over it), and goes on to level 2, not level 1 again.
TEST_F(LastScreensTest, AGameKilledOnTheLevelEndSceneKeepsTheWonLevel) {
    const std::string told = PlayInChildUntilKilled([&]() -> std::string {
        StartToMenu();
        std::string saved;
        app->aroundSave = [&](bool starting) {
            if (!starting) saved = Standing();
        };
        PressPlay();
        if (!Game() || !StepUntil([&] { return LevelInPlay(); })) return "failed: no game in play";
        const std::string error = app->Run(R"(
            add_score(71) g_player:AddCoins(8)
            play.stripes_filled = level_row(g_player:GetLevel()).stripes - 1
            stripe_filled(g_area:GetStripe(0)))");
        if (!error.empty()) return "failed: " + error;
        if (!StepUntil([&] { return GameWindow("life_scene_screen") != nullptr; }, 100)) return "failed: no life scene";
        for (int i = 0; i < 20; ++i) Step();
        if (saved != Standing()) return "failed: the won level was not saved; the last save held " + saved;
        return "won " + Standing();
    });
    ASSERT_EQ(told.rfind("won 2 ", 0), 0u) << told;

    StartToMenu();
    ASSERT_TRUE(ContinueEnabled()) << "the killed game left nothing to continue";
    Click(400, 343);  // the Continue button (290, 316, 220 x 54)
    ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }, 100)) << "Continue did not bring the game back";
    EXPECT_EQ("won " + Standing(), told);
    ASSERT_TRUE(PressButton(GameWindow("life_scene_screen"), "continue")) << "the level's life scene is not back";
    ASSERT_TRUE(StepUntil([&] { return RootWindow("shop_window") != nullptr; }, 100)) << "no shop after the scene";
    ASSERT_TRUE(PressButton(RootWindow("shop_window"), "back"));
    ASSERT_TRUE(StepUntil([&] { return LevelInPlay(); }, 100)) << "the next level did not start";
    EXPECT_EQ("won " + Standing(), told) << "the standing changed on the way to level 2";
    ExpectNoBoxes();
    app->ShutdownGame();
}

}  // namespace
}  // namespace gametest
