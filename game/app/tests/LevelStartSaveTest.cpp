// The game is saved as each level starts: a game killed in the middle of a
// level continues at that level's start, with the score and coins it began
// with; a start save that cannot be written is told once while play goes on
// and the previous saved game stays; a level start that meets the game's end
// saves nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/app/tests/KilledChild.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/board/CStripeArea.h"
#include "game/core/CProfileManager.h"
#include "platform/testing/ReadOnlyFolder.h"

namespace gametest {
namespace {

class LevelStartSaveTest : public PointerGameTest {
protected:
    std::string Lua(const std::string& expression) {
        const std::string error = app->Run("lua_value = tostring(" + expression + ")");
        return error.empty() ? app->Global("lua_value") : "error: " + error;
    }
    int Level() { return std::atoi(Lua("g_player and g_player:GetLevel() or 0").c_str()); }
    // "level score coins" of the game in play.
    std::string Standing() {
        return Lua("g_player:GetLevel() .. ' ' .. g_player:GetGlobalScore() .. ' ' .. g_player:GetCoins()");
    }
    bool LevelInPlay() {
        auto area = Game() ? StateWidget<k7::CStripeArea>("stripes") : nullptr;
        return area && area->IsPlaying() && !area->IsPaused() && !Game()->IsPaused() &&
               Lua("level_in_play()") == "true";
    }
    // The level in play finished through the game's own rule (its last
    // stripe filled), then its life scene and the shop after it left with
    // the pointer: the next level is in play. Empty, or what went wrong.
    std::string PlayThroughLevel() {
        const int level = Level();
        const std::string error = app->Run(R"(
            play.stripes_filled = level_row(g_player:GetLevel()).stripes - 1
            stripe_filled(g_area:GetStripe(0)))");
        if (!error.empty()) return error;
        if (!PressButton(GameWindow("life_scene_screen"), "continue"))
            return "no life scene after level " + std::to_string(level);
        if (!StepUntil([&] { return RootWindow("shop_window") != nullptr; }, 100))
            return "no shop after the life scene";
        if (!PressButton(RootWindow("shop_window"), "back")) return "no Back in the shop";
        if (!StepUntil([&] { return Level() == level + 1 && LevelInPlay(); }, 100))
            return "level " + std::to_string(level + 1) + " did not start";
        // The update that follows every input in the main loop.
        return Step() ? "" : "the game ended";
    }
    static std::string SaveName() {
        return "saves\\" + std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
    }
    static std::string SavePath() {
        return "saves/" + std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
    }
    void PressContinue() {
        Click(400, 343);  // the Continue button (290, 316, 220 x 54)
        ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }, 100)) << "Continue did not bring the game back";
    }
};

// A child process plays into level 3 and on in it (more score, more coins),
// and is killed there (SIGKILL: no Menu, no shutdown). The next start offers
// Continue; Play asks before replacing that game and No keeps it; Continue
// plays level 3 as it started, its life scene and shop gone, without a box.
TEST_F(LevelStartSaveTest, AGameKilledInALevelContinuesAtThatLevelsStart) {
    const std::string told = PlayInChildUntilKilled([&] {
        StartToMenu();
        // What the last save held, taken as it was written.
        std::string saved;
        app->aroundSave = [&](bool starting) {
            if (!starting) saved = Standing();
        };
        PressPlay();
        std::string error = Game() && StepUntil([&] { return LevelInPlay(); }) ? "" : "no game in play";
        for (int i = 0; i < 2 && error.empty(); ++i) error = PlayThroughLevel();
        const std::string atStart = Standing();
        if (error.empty() && saved != atStart) error = "level 3's start was not saved: the last save held " + saved;
        if (error.empty()) {
            error = app->Run("add_score(71) g_player:AddCoins(8)");
            for (int i = 0; i < 50 && error.empty(); ++i)
                if (!Step()) error = "the game ended";
        }
        return error.empty() ? "start " + atStart + " playing " + Standing() : "failed: " + error;
    });
    ASSERT_EQ(told.rfind("start 3 ", 0), 0u) << told;
    const std::string atStart = told.substr(6, told.find(" playing ") - 6);
    ASSERT_NE(told.substr(told.find(" playing ") + 9), atStart) << "the child played nothing in level 3";

    StartToMenu();
    ASSERT_TRUE(ContinueEnabled()) << "the killed game left nothing to continue";
    Click(400, 277);  // Play
    Step();
    ASSERT_TRUE(PressButton(GameWindow("new_game_question"), "no")) << "Play did not ask before replacing the game";
    ASSERT_TRUE(StepUntil([&] { return !GameWindow("new_game_question"); }, 10));
    PressContinue();
    EXPECT_EQ(Standing(), atStart);
    EXPECT_TRUE(LevelInPlay());
    EXPECT_FALSE(GameWindow("life_scene_screen")) << "the life scene came back";
    EXPECT_FALSE(RootWindow("shop_window")) << "the shop came back";
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(Step());
    EXPECT_TRUE(LevelInPlay());
    ExpectNoBoxes();
    app->ShutdownGame();
}

// With the saves folder read-only from level 2 on, level 3's start save
// fails: one box, the game plays on, level 4's start says nothing more, and
// the saved game of level 2's start stays whole and continues.
TEST_F(LevelStartSaveTest, AStartSaveThatCannotBeWrittenIsToldOnceAndKeepsThePrevious) {
    StartToMenu();
    PressPlay();
    ASSERT_TRUE(StepUntil([&] { return LevelInPlay(); }));
    ASSERT_EQ(PlayThroughLevel(), "");
    const std::string atLevel2 = Standing();
    const std::string save = k7demo::ReadWholeFile(SavePath()), companion = k7demo::ReadWholeFile(SavePath() + ".lua");
    ASSERT_FALSE(save.empty());
    {
        platform::ReadOnlyFolder readOnly("saves");
        ASSERT_TRUE(readOnly.Active());
        ASSERT_EQ(PlayThroughLevel(), "");
        ASSERT_TRUE(StepUntil([&] { return boxes.Count() > 0; }, 10)) << "the failed save was not told";
        EXPECT_EQ(boxes.Boxes()[0].caption, "Message");
        const std::string text = boxes.Boxes()[0].text;
        EXPECT_EQ(text.rfind("The game could not be saved: cannot create a temporary file beside \"" + SavePath(), 0),
                  0u)
            << text;
        EXPECT_NE(text.find("The previous saved game is kept."), std::string::npos) << text;
        ASSERT_EQ(PlayThroughLevel(), "") << "play did not go on";
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(Step());
        EXPECT_EQ(Level(), 4);
        EXPECT_EQ(boxes.Count(), 1u) << "told again at the next level";
    }
    EXPECT_EQ(k7demo::ReadWholeFile(SavePath()), save);
    EXPECT_EQ(k7demo::ReadWholeFile(SavePath() + ".lua"), companion);
    app->LoadState(SaveName());
    EXPECT_EQ(Standing(), atLevel2);
    EXPECT_EQ(boxes.Count(), 1u);
    app->ShutdownGame();
}

// A level that starts in the update in which the well fills: the game is
// over, and the start's save is not written after it (the saved game is
// gone and Continue is off).
TEST_F(LevelStartSaveTest, ALevelStartMeetingTheGamesEndSavesNothing) {
    StartToMenu();
    PressPlay();
    ASSERT_TRUE(StepUntil([&] { return LevelInPlay(); }));
    ASSERT_TRUE(Step());
    const std::string path = SavePath();
    ASSERT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(app->Run(R"(
        level_started(g_player:GetLevel())
        while g_area:EnumStripes() < get_number("game", "max_stripes") do add_stripe() end
        play.spawn_timer = level_row(g_player:GetLevel()).interval)"),
              "");
    ASSERT_EQ(app->GetPendingSaveFile(), SaveName());
    ASSERT_TRUE(Step());
    EXPECT_EQ(Lua("play.over_timer >= 0"), "true") << "the game did not end";
    EXPECT_FALSE(std::filesystem::exists(path)) << "the level's start was saved after the game's end";
    ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") != nullptr; }));
    EXPECT_FALSE(ContinueEnabled());
    ExpectNoBoxes();
    app->ShutdownGame();
}

}  // namespace
}  // namespace gametest
