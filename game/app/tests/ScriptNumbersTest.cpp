// The numbers the scripts read from the player's files (the script state
// beside a saved game, "saves\hints.txt"), with the game as it ships: a
// number that no game reaches refuses the saved game as damaged, in one box,
// instead of hanging Continue or building half a window; a bad line of the
// hints file is dropped instead of hanging Play; and scripts that loop while
// a saved game is taken in are stopped, the file refused, and the menu comes
// back usable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/lua/CScriptBudget.h"
#include "game/app/CMainMenu.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/core/CProfileManager.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ScriptNumbersTest : public PointerGameTest {
protected:
    // Steps the game with a bound on its scripts' work in each update, so
    // that scripts that do not end fail the test instead of hanging it.
    bool WatchedStep() {
        wv::lua::CScriptBudget watchdog(app->GetLua(), k7::CApplication::kLoadScriptBudget);
        const bool stepped = Step();
        EXPECT_FALSE(watchdog.Exceeded()) << "the scripts did not end within an update";
        return stepped && !watchdog.Exceeded();
    }
    bool WatchedStepUntil(const std::function<bool()>& done, int maxSteps = kMaxSteps) {
        for (int i = 0; i < maxSteps; ++i) {
            if (done()) return true;
            if (!WatchedStep()) return false;
        }
        return done();
    }
    bool WatchedSteps(int count) {
        for (int i = 0; i < count; ++i)
            if (!WatchedStep()) return false;
        return true;
    }
    // A game in play saved with `companion` as its script state (beside the
    // saved game and inside it), with the shop open when `shopOpen`, then
    // left for the menu without saving again.
    void SaveGameWithCompanion(const std::string& companion, bool shopOpen = false) {
        PressPlay();
        number = std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
        if (shopOpen) {
            ASSERT_TRUE(WatchedStepUntil([&] { return Lua("level_in_play()") == "true"; }, 500));
            ASSERT_EQ(app->Run("on_game_shop()"), "");
            ASSERT_TRUE(RootWindow("shop_window"));
        }
        ASSERT_EQ(app->Run("shipped_lua_save = lua_save\n"
                           "function lua_save(file) return [==[" + companion + "]==] end"),
                  "");
        app->SaveUnchecked("saves\\" + number);
        ASSERT_EQ(app->Run("lua_save = shipped_lua_save  g_game:SetNeedSaving(false)"), "");
        if (shopOpen) {
            ASSERT_EQ(app->Run("close_shop()"), "");
        }
        PressMenu();
        ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") && !Game(); }));
        ASSERT_EQ(FileText("saves/" + number + ".lua"), companion);
    }
    // Continue on the saved game: it is refused with one box (returned),
    // both files are set aside, and the menu shows with Continue off and
    // nothing of the refused game.
    std::string ContinueIsRefused() {
        const auto root = app->GetRootAgent();
        const size_t before = boxes.Count();
        EXPECT_TRUE(ContinueEnabled());
        ::testing::internal::CaptureStderr();
        Click(400, 343);  // Continue
        EXPECT_TRUE(WatchedStepUntil([&] { return boxes.Count() > before; }, 10)) << "the saved game was taken";
        said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(WatchedSteps(3));
        const std::vector<platform::BoxRequest> shown = boxes.Boxes();
        EXPECT_EQ(shown.size(), before + 1);
        for (size_t i = before; i < shown.size(); ++i) EXPECT_EQ(shown[i].caption, "Message") << shown[i].text;
        EXPECT_TRUE(app->GetRootAgent() == root) << "the root before the load is back";
        EXPECT_TRUE(std::dynamic_pointer_cast<k7::CMainMenu>(app->GetCurrentState()));
        EXPECT_FALSE(ContinueEnabled());
        for (const char* id : {"game", "life_scene_screen", "shop_window", "pause_screen", "hint_bubble"})
            EXPECT_FALSE(root->FindWidget(id)) << id << " of the refused game is on the screen";
        const std::string save = "saves/" + number;
        EXPECT_FALSE(fs::exists(save));
        EXPECT_FALSE(fs::exists(save + ".lua"));
        EXPECT_TRUE(fs::exists(save + ".damaged"));
        EXPECT_TRUE(fs::exists(save + ".lua.damaged"));
        fs::remove(save + ".damaged");
        fs::remove(save + ".lua.damaged");
        return shown.size() > before ? shown[before].text : "";
    }
    // The box a refused saved game of the player's gives, whatever the reason.
    std::string RefusedBox() const {
        return "The saved game \"saves/" + number + "\" is damaged. It was set aside as \"saves/" + number +
               ".damaged\"; its script state was set aside as \"saves/" + number +
               ".lua.damaged\", and the game goes on without them.";
    }
    // What the last refusal said on standard error.
    std::string said;
    // After the refusal the game plays: Play starts a game without asking,
    // whose shop opens from the side panel.
    void PlayGoesOn() {
        Click(400, 277);
        ASSERT_TRUE(WatchedStepUntil([&] { return Game() != nullptr; }, 50)) << "Play did not start a game";
        EXPECT_FALSE(GameWindow("new_game_question"));
        ASSERT_TRUE(WatchedStepUntil([&] { return Lua("level_in_play()") == "true"; }, 500));
        ASSERT_EQ(app->Run("on_game_shop()"), "");
        EXPECT_TRUE(RootWindow("shop_window")) << "the shop does not open";
        EXPECT_TRUE(WatchedSteps(20));
        app->ShutdownGame();
    }
    std::string Lua(const std::string& expression) {
        EXPECT_EQ(app->Run("probe = tostring(" + expression + ")"), "");
        return app->Global("probe");
    }

    std::string number;
};

// Numbers that are not finite, or that no game reaches, in the keys the
// scripts take in: refused, with the key, its value and its range in the
// box; nothing of the game is built.
TEST_F(ScriptNumbersTest, NumbersOutOfRangeRefuseTheSavedGame) {
    const std::string nines(400, '9'), huge = "1" + std::string(300, '0');
    const struct {
        const char* what;
        std::string companion;
        std::string told;
    } cases[] = {
        // Read as inf, which the hint sets looped on for ever.
        {"400 nines for the hints seen", "stripes_filled=1\nhints_seen=" + nines + "\n",
         "hints_seen=" + std::string(24, '9') + "..., not a whole number from 0 to 31"},
        {"+inf satisfaction", "sat_level=+inf\n", "sat_level=+inf, not a number from 0 to 100"},
        {"1e300 satisfaction", "sat_level=1e300\n", "sat_level=1e300, not a number from 0 to 100"},
        // The life scene's title could not be written: half a window.
        {"a level of 10^300 for the pending life scene", "scene_pending=1\nscene_level=" + huge + "\n",
         "scene_level=" + huge.substr(0, 24) + "..., not a whole number from 0 to 2147483647"},
        {"a negative count", "discards=-1\n", "discards=-1, not a whole number from 0 to 2147483647"},
        {"half an amulet", "amulets_used=2.5\n", "amulets_used=2.5, not a whole number from 0 to 31"},
        {"a timer of a day", "spawn_timer=86400000\n", "spawn_timer=86400000, not a number from 0 to 3600000"},
        // NaN compares false with every bound: the keys that allow fractions
        // must refuse it as well as those that want whole numbers.
        {"NaN for the timer", "spawn_timer=nan\n", "spawn_timer=nan, not a number from 0 to 3600000"},
        {"NaN satisfaction", "sat_level=-NaN\n", "sat_level=-NaN, not a number from 0 to 100"},
        {"NaN satisfaction added", "sat_added=nan\n", "sat_added=nan, not a number from 0 to 1000000"},
        {"satisfaction just over its top", "sat_level=100.5\n", "sat_level=100.5, not a number from 0 to 100"},
    };
    StartToMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveGameWithCompanion(c.companion);
        const std::string text = ContinueIsRefused();
        EXPECT_EQ(text, RefusedBox());
        EXPECT_NE(said.find("its script state \"saves/" + number + ".lua\" holds " + c.told), std::string::npos)
            << said;
    }
    PlayGoesOn();
}

// The values the game writes itself, at the edges of their ranges, load.
TEST_F(ScriptNumbersTest, NumbersWithinRangeLoad) {
    StartToMenu();
    SaveGameWithCompanion(
        "stripes_filled=0\nspawn_timer=3600000\ndiscards=2147483647\nbonuses=0\ninserted=3\nshop_open=0\n"
        "amulets_used=31\nlotus=1\nsat_level=100.000\nsat_added=0.000\nscene_reached=2.000\nhints_seen=31.000\n"
        "scene_pending=0.000\nscene_level=-0\nunknown=inf\n");
    Click(400, 343);
    ASSERT_TRUE(WatchedStepUntil([&] { return Game() != nullptr; }, 10));
    EXPECT_EQ(Lua("play.discards .. ' ' .. play.amulets_used .. ' ' .. progress.hints_seen .. ' ' .. progress.sat_level"),
              "2147483647 31 31 100");
    EXPECT_TRUE(WatchedSteps(20));
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Every range the scripts hold a saved number to, at both of its ends: the
// end itself is taken, a step beyond it refused (half a step for the keys
// that allow fractions).
TEST_F(ScriptNumbersTest, EachRangeTakesItsEndsAndRefusesJustBeyond) {
    const std::string countMax = "2147483647", beyondCount = "2147483648";
    const struct {
        const char* key;
        std::string top, aboveTop, belowBottom;
    } ranges[] = {
        {"stripes_filled", countMax, beyondCount, "-1"},
        {"spawn_timer", "3600000", "3600000.5", "-0.5"},
        {"discards", countMax, beyondCount, "-1"},
        {"bonuses", countMax, beyondCount, "-1"},
        {"inserted", countMax, beyondCount, "-1"},
        {"shop_open", "2", "3", "-1"},
        {"sat_level", "100", "100.5", "-0.5"},
        {"sat_added", "1000000", "1000000.5", "-0.5"},
        {"scene_reached", countMax, beyondCount, "-1"},
        {"hints_seen", "31", "32", "-1"},
        {"scene_pending", "1", "2", "-1"},
        {"scene_level", countMax, beyondCount, "-1"},
        {"amulets_used", "31", "32", "-1"},
        {"lotus", "1", "2", "-1"},
    };
    StartToMenu();
    auto read = [&](const char* key, const std::string& text) {
        return Lua("saved_number('" + std::string(key) + "', '" + text + "')");
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.key);
        ASSERT_EQ(Lua("SAVED_RANGES." + std::string(r.key) + " ~= nil"), "true");
        EXPECT_EQ(read(r.key, "0"), "0");
        EXPECT_EQ(read(r.key, r.top), r.top);
        EXPECT_EQ(read(r.key, r.aboveTop), "false");
        EXPECT_EQ(read(r.key, r.belowBottom), "false");
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Scripts that loop while a saved game is taken in (in "init_game", or at
// the end of "lua_load" with the shop and the pause screen restored) are
// stopped at the bound; the file is refused like a damaged one, and the
// menu comes back usable.
TEST_F(ScriptNumbersTest, ScriptsThatLoopWhileLoadingAreStopped) {
    const struct {
        const char* what;
        const char* planted;
    } cases[] = {
        {"init_game", "function init_game(game, player) while true do end end"},
        {"the end of lua_load",
         "shipped_loaded = on_game_loaded_progress\n"
         "function on_game_loaded_progress(file) shipped_loaded(file) while true do end end"},
    };
    StartToMenu();
    ASSERT_EQ(app->Run("shipped_init_game = init_game  shipped_loaded = on_game_loaded_progress"), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveGameWithCompanion("stripes_filled=1\nshop_open=1\n", true);
        ASSERT_EQ(app->Run(c.planted), "");
        const std::string text = ContinueIsRefused();
        EXPECT_EQ(text, RefusedBox());
        EXPECT_NE(said.find("its scripts were stopped after 50000000 steps without finishing"), std::string::npos)
            << said;
        ASSERT_EQ(app->Run("init_game = shipped_init_game  on_game_loaded_progress = shipped_loaded"), "");
    }
    PlayGoesOn();
}

// A line of the hints file whose number no hint set reaches is dropped with
// a line on standard error: Play goes on, that player sees the first hint
// again, and the other players' lines stay.
TEST_F(ScriptNumbersTest, ABadHintsLineIsDroppedAndPlayGoesOn) {
    std::ofstream("saves/hints.txt") << std::string(400, '9') << "\tPlayer\n3\tOther\n";
    StartToMenu();
    testing::internal::CaptureStderr();
    Click(400, 277);  // Play
    const bool shown = WatchedStepUntil([&] { return GameWindow("hint_bubble") != nullptr; });
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(shown) << "no hint showed";
    EXPECT_EQ(Lua("progress.hint_name"), "first_shape");
    EXPECT_NE(printed.find("saves/hints.txt: 1 line not hints from 0 to 31 and a name, dropped; the first: \"" +
                           std::string(40, '9') + "...\""),
              std::string::npos)
        << printed;
    EXPECT_EQ(FileText("saves/hints.txt"), "3\tOther\n1\tPlayer\n");
    app->ShutdownGame();
    ExpectNoBoxes();
}

}  // namespace
}  // namespace gametest
