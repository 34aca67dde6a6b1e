// Every save of the game in play is read back by the reader's own rules
// before it takes the place of the previous one: a save the game would refuse
// at the next Continue is not written, the previous pair (the saved game and
// its script state) stays byte for byte, the failure is told once, and play
// goes on. A save that fails on the way leaves the previous pair as it was.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/SavedGameBudget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "game/app/CLuaLayerWidget.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/core/CProfileManager.h"
#include "platform/AtomicFileWriter.h"
#include "platform/testing/ReadOnlyFolder.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

// The call of writing a file that fails (with EIO), and the start of the
// name of the temporary file it fails on; nothing fails while it is empty.
std::string gFailingCall, gFailingFile;

bool SaveStepFails(const std::string& call, const std::string& name) {
    if (gFailingCall.empty() || call != gFailingCall || name.rfind(gFailingFile, 0) != 0) return false;
    errno = EIO;
    return true;
}
std::string FileNameOf(int fd) { return fs::read_symlink("/proc/self/fd/" + std::to_string(fd)).filename().string(); }
ssize_t SaveStepWrite(int fd, const void* data, size_t size) {
    return SaveStepFails("write", FileNameOf(fd)) ? -1 : ::write(fd, data, size);
}
int SaveStepFsync(int fd) { return SaveStepFails("fsync", FileNameOf(fd)) ? -1 : ::fsync(fd); }
int SaveStepRename(const char* from, const char* to) {
    return SaveStepFails("rename", fs::path(from).filename().string()) ? -1 : ::rename(from, to);
}

class SavesReadBackTest : public PointerGameTest {
protected:
    // A new game, its level in play, saved once as it stands.
    void StartGame() {
        StartToMenu();
        PressPlay();
        game = Game();
        ASSERT_TRUE(game);
        number = std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
        ASSERT_TRUE(StepUntil([&] { return Lua("level_in_play()") == "true"; }, 500)) << "no level in play";
        SaveAsTheGameDoes();
        ExpectNoBoxes();
    }
    // The save the scripts ask for as a level starts, written at the next update.
    void SaveAsTheGameDoes() {
        Run("save_at_level_start()");
        ASSERT_TRUE(Step());
    }
    std::string Path() const { return "saves/" + number; }
    // The saved game and its script state as they stand, and the names in "saves".
    struct Pair {
        std::string game, companion;
        std::vector<std::string> names;
        bool operator==(const Pair& other) const {
            return game == other.game && companion == other.companion && names == other.names;
        }
    };
    Pair Saved() {
        Pair pair{k7demo::ReadWholeFile(Path()), k7demo::ReadWholeFile(Path() + ".lua"), {}};
        for (const auto& entry : fs::directory_iterator("saves")) pair.names.push_back(entry.path().filename().string());
        std::sort(pair.names.begin(), pair.names.end());
        return pair;
    }

    std::shared_ptr<k7::CGame> game;
    std::string number;
};

// One case for each kind of refusal, made by the game in play through its
// scripts or its widget tree and put right after the save.
TEST_F(SavesReadBackTest, ASaveTheReaderWouldRefuseKeepsThePreviousPair) {
    StartGame();
    const auto label = StateWidget<wv::gui::CLabelWidget>("score");
    const auto menu = StateWidget<k7::CMenuButton>("menu");
    ASSERT_TRUE(label && menu);
    const Brisk::FRect labelAt = label->GetRect();
    // As many widgets as the whole budget holds, on top of the game's own.
    std::vector<std::shared_ptr<wv::gui::CBaseWidget>> extra;
    for (uint64_t i = 0; i < Brisk::saved::Budget::kLimits[Brisk::saved::Budget::kWidgets]; ++i)
        extra.push_back(std::make_shared<k7::CLuaLayerWidget>("extra", 0));
    const struct {
        const char* name;
        std::function<void()> bend, mend;
        std::string reason;
    } cases[] = {
        {"a value out of its saved range", [&] { label->Resize(3e9f, labelAt.height); },
         [&] { label->Resize(labelAt.width, labelAt.height); }, "a rectangle is out of range"},
        {"the budget exceeded",
         [&] {
             for (const auto& widget : extra) game->AddWidget(widget);
         },
         [&] {
             for (const auto& widget : extra) game->RemoveWidget(widget.get());
             game->Tidy();
         },
         "the saved game makes more than a game holds"},
        {"a window the scripts do not list",
         [&] {
             Run("stray = CLuaWindow(templates:GetTemplate('screen_shade'), lua_machine)\n"
                 "stray:SetId('stray') root_agent:AddWidget(stray)");
         },
         [&] { Run("root_agent:RemoveWidget(stray) stray = nil"); },
         "the root holds a window the scripts do not list there"},
        {"a way out broken", [&] { menu->Hide(true); }, [&] { menu->Hide(false); },
         "the window \"game\"'s exit \"menu\" is hidden or off the screen"},
        {"a shade without its dialog",
         [&] {
             Run("stray = CLuaWindow(templates:GetTemplate('screen_shade'), lua_machine)\n"
                 "stray:SetId('shop_window_shade') root_agent:AddWidget(stray)");
         },
         [&] { Run("root_agent:RemoveWidget(stray) stray = nil"); },
         "the shade \"shop_window_shade\" shows without its window \"shop_window\""},
        {"the well standing still for good", [&] { Run("g_area:Pause(500, 1000000000)"); },
         [&] { Run("g_area:Unpause()"); }, "the window \"game\"'s well \"stripes\" stands still for"},
        {"a script state value out of its range", [&] { Run("kept_bonuses = play.bonuses play.bonuses = -5"); },
         [&] { Run("play.bonuses = kept_bonuses"); },
         "its script state holds bonuses=-5, not a whole number from 0 to 2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Pair before = Saved();
        const size_t boxesBefore = boxes.Count();
        c.bend();
        // Asked twice while the same fault stands: told once.
        SaveAsTheGameDoes();
        SaveAsTheGameDoes();
        c.mend();
        EXPECT_TRUE(Saved() == before) << "the previous pair was replaced";
        ASSERT_EQ(boxes.Count(), boxesBefore + 1);
        const std::string text = boxes.Boxes().back().text;
        EXPECT_EQ(text.rfind("The game could not be saved: it would be refused when it is read back (", 0), 0u) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find(". The previous saved game is kept."), std::string::npos) << text;
        // Play goes on, and the save put right replaces the pair.
        EXPECT_EQ(Game(), game);
        ASSERT_TRUE(Step());
        EXPECT_EQ(Lua("level_in_play()"), "true");
        SaveAsTheGameDoes();
        EXPECT_EQ(boxes.Count(), boxesBefore + 1);
        EXPECT_FALSE(Saved() == before) << "the save put right was not written";
    }
    const size_t told = boxes.Count();
    app->LoadState("saves\\" + number);
    EXPECT_EQ(boxes.Count(), told);
    EXPECT_NE(Game(), game);
    app->ShutdownGame();
}

// At the top of the game (the last row of the levels' table), with stripes
// bursting, coins flying and the next level's celebration under way, the
// shop closing and the pause coming over it: a save the reader would refuse
// (here a window the scripts do not list) is not written over the won
// level's, at the exit as at the next level's start; told once. Put right,
// the game saves again, and that save is continued and left with Escape.
TEST_F(SavesReadBackTest, AtTheTopOfTheGameARefusedSaveKeepsTheWonLevelsPair) {
    StartGame();
    Run("g_player:SetLevel(39) g_player:AddCoins(1000000)");
    Run(kBurstsAndCoins);
    ASSERT_NO_FATAL_FAILURE(FinishLevel());
    ASSERT_EQ(Lua("g_player:GetLevel()"), "40");
    ASSERT_TRUE(Step());  // the won level's save
    ASSERT_TRUE(PressButton(GameWindow("life_scene_screen"), "continue"));
    ASSERT_TRUE(StepUntil([&] { return RootWindow("shop_window") != nullptr; }, 10));
    Run("for _, id in ipairs(amulet_ids()) do shop_buy(id) end shop_refresh() update_labels()");
    ExpectNoBoxes();
    const Pair wonLevel = Saved();
    const size_t boxesBefore = boxes.Count();

    ASSERT_TRUE(PressButton(RootWindow("shop_window"), "back"));
    TapKey(platform::vk::kSpace);
    Run(kBurstsAndCoins);
    Run("stray = CLuaWindow(templates:GetTemplate('screen_shade'), lua_machine)\n"
        "stray:SetId('stray') root_agent:AddWidget(stray)");
    app->SaveState("saves\\" + number);  // as the exit saves
    ASSERT_TRUE(Step());                  // the next level's start asks for its save
    ASSERT_TRUE(Game()->FindWidget("level_particles")) << "no celebration";
    ASSERT_TRUE(Step());
    EXPECT_TRUE(Saved() == wonLevel) << "a save the reader refuses replaced the won level's";
    ASSERT_EQ(boxes.Count(), boxesBefore + 1);
    EXPECT_NE(boxes.Boxes().back().text.find("the root holds a window the scripts do not list there"),
              std::string::npos)
        << boxes.Boxes().back().text;

    Run("root_agent:RemoveWidget(stray) stray = nil");
    app->SaveState("saves\\" + number);
    EXPECT_FALSE(Saved() == wonLevel) << "the save put right was not written";
    EXPECT_EQ(boxes.Count(), boxesBefore + 1);
    app->LoadState("saves\\" + number);
    ASSERT_TRUE(Step());
    EXPECT_EQ(boxes.Count(), boxesBefore + 1);
    EXPECT_EQ(Lua("g_player:GetLevel()"), "40");
    for (int i = 0; i < 4 && Game(); ++i) {
        TapKey(platform::vk::kEscape);
        StepUntil([&] { return !Game(); }, 30);
    }
    EXPECT_FALSE(Game()) << "Escape did not lead to the menu";
    app->LoadState("saves\\" + number);
    ASSERT_TRUE(Step());
    EXPECT_EQ(boxes.Count(), boxesBefore + 1);
    EXPECT_TRUE(Game());
    app->ShutdownGame();
}

// The saved game that cannot be written after its script state was made
// ready (its write, its sync or its rename fails): the script state is not
// put in place either, nothing is left beside them, and the failure is told.
TEST_F(SavesReadBackTest, ASavedGameThatCannotBeWrittenKeepsThePreviousScriptState) {
    StartGame();
    const platform::FileCommitCalls real = platform::ReplaceFileCommitCalls({&SaveStepWrite, &SaveStepFsync, &SaveStepRename});
    size_t told = boxes.Count();
    for (const char* step : {"write", "fsync", "rename"}) {
        SCOPED_TRACE(step);
        gFailingCall = step;
        gFailingFile = number + ".tmp-";
        Run("play.discards = play.discards + 1");
        // A new text for the script state each time, so that a new one would show.
        const Pair before = Saved();
        SaveAsTheGameDoes();
        gFailingCall.clear();
        EXPECT_TRUE(Saved() == before) << "the previous pair was changed";
        ASSERT_EQ(boxes.Count(), ++told);
        EXPECT_NE(boxes.Boxes().back().text.find(". The previous saved game is kept."), std::string::npos)
            << boxes.Boxes().back().text;
        SaveAsTheGameDoes();
        EXPECT_EQ(boxes.Count(), told);
        EXPECT_FALSE(Saved() == before);
    }
    platform::ReplaceFileCommitCalls(real);
    app->ShutdownGame();
}

// While the players' file cannot be written, no saved game is written under
// a number it does not give to its player: at the next start such files
// would stand in "saves" owned by no player. A new player plays on a folder
// that is read-only (then made writable again, as a player would mend it),
// or with a folder in the place of the players' file (then taken away).
TEST_F(SavesReadBackTest, NoSavedGameIsWrittenThatNoPlayerOnDiskOwns) {
    StartToMenu();
    const struct {
        const char* name;
        std::function<std::function<void()>()> block;  // returns what unblocks
    } ways[] = {
        {"a read-only folder",
         [] {
             auto readOnly = std::make_shared<platform::ReadOnlyFolder>("saves");
             EXPECT_TRUE(readOnly->Active());
             return [readOnly]() mutable { readOnly.reset(); };
         }},
        {"a folder in the players' file's place",
         [] {
             fs::rename("saves/state", "saves/state.kept");
             fs::create_directories("saves/state/inner");
             return [] {
                 fs::remove_all("saves/state");
                 fs::rename("saves/state.kept", "saves/state");
             };
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string name = std::string("Ann") + char('0' + (&way - ways));
        std::function<void()> unblock = way.block();
        Run("profile_manager():CreateProfile('" + name + "') profile_manager():SetCurrentProfile('" + name +
            "') show_menu()");
        PressPlay();
        ASSERT_TRUE(StepUntil([&] { return Lua("level_in_play()") == "true"; }, 500));
        StepFor(500);
        number = std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
        EXPECT_FALSE(fs::exists(Path()));
        EXPECT_FALSE(fs::exists(Path() + ".lua"));
        unblock();
        // The next save: the players' file names the player with the saved game.
        SaveAsTheGameDoes();
        ASSERT_TRUE(fs::exists(Path()));
        EXPECT_NE(k7demo::ReadWholeFile("saves/state").find(name), std::string::npos)
            << "the saved game's player is not in the players' file";
        PressMenu();
        ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") && !Game(); }));
    }
    app->ShutdownGame();
}

}  // namespace
}  // namespace gametest
