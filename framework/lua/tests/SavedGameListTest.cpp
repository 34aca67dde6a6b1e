// The scripts' list of what a saved game may hold, read as data: each
// window by its id in its place with its class and the handler of each role,
// the particles' functions by role, and a note for every part that is not
// in the list's form.
#include "framework/lua/SavedGameFunctions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "framework/lua/CLua.h"

namespace {

using wv::lua::CLua;
using wv::lua::ParticleRole;
using wv::lua::SavedGameList;
using wv::lua::SavedWindow;

// Builds the set that a role maps to from a brace list of names, so each expected value reads as a
// short list. Order does not matter, and a repeated name counts once.
std::set<std::string> Names(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

// One list with three root windows, read field by field: each value the scripts set and each
// default used where they set none.
TEST(SavedGameList, ReadsWindowsByPlaceAndFunctionsByRole) {
    CLua lua("", false);
    ASSERT_TRUE(lua.RunString(R"(
        saved_game_windows = {
            game = {
                class = "CGame", update = "game_update", key = "game_key",
                actions = {pressed = {"on_menu", "on_shop"}, over = "on_over"},
                windows = {bubble = {class = "CFlashHintWidget"}, scene = {generic = "on_scene", stills = true}},
                parts = {cursor = "CCursor", menu = "CButtonWidget"},
                exits = {menu = "on_menu"},
            },
            pause = {key = "pause_key", pauses = true, shade = "shade"},
            shade = {},
        }
        saved_particle_functions = {actions = {"trail"}, emitters = "spawn"}
        particle_functions = {old = true, off = false})"));
    const SavedGameList list = wv::lua::ReadSavedGameList(&lua);
    // Every value here is in the list's form, so any note at all means the reader rejected a valid
    // shape.
    EXPECT_TRUE(list.problems.empty());
    ASSERT_EQ(list.windows.size(), 3u);
    const SavedWindow* game = list.Find("game");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->className, "CGame");
    EXPECT_EQ(game->update, "game_update");
    EXPECT_EQ(game->key, "game_key");
    // game sets no generic handler, so the field stays empty; its inner window scene sets one.
    EXPECT_EQ(game->generic, "");
    EXPECT_EQ(game->actions.at("pressed"), Names({"on_menu", "on_shop"}));
    EXPECT_EQ(game->actions.at("over"), Names({"on_over"}));
    ASSERT_NE(game->Find("bubble"), nullptr);
    EXPECT_EQ(game->Find("bubble")->className, "CFlashHintWidget");
    // scene names no class, so it reads as CLuaWindow, the class given to a window that names
    // none.
    EXPECT_EQ(game->Find("scene")->className, "CLuaWindow");
    EXPECT_EQ(game->Find("scene")->generic, "on_scene");
    EXPECT_TRUE(game->Find("scene")->stills);
    EXPECT_FALSE(game->Find("bubble")->stills);
    EXPECT_EQ(list.Find("bubble"), nullptr) << "a window inside another is not one of the root";
    EXPECT_NE(list.Find("shade"), nullptr);
    EXPECT_EQ(game->parts, (std::map<std::string, std::string>{{"cursor", "CCursor"}, {"menu", "CButtonWidget"}}));
    EXPECT_EQ(game->exits, (std::map<std::string, std::string>{{"menu", "on_menu"}}));
    EXPECT_FALSE(game->pauses);
    // game names no shade and keeps an empty one; pause names shade by id, and shade is a root
    // window, so the id is kept.
    EXPECT_EQ(game->shade, "");
    ASSERT_NE(list.Find("pause"), nullptr);
    EXPECT_TRUE(list.Find("pause")->pauses);
    EXPECT_EQ(list.Find("pause")->shade, "shade");
    // Names listed as true in particle_functions count in both roles, beside those listed by role.
    // Actions are trail plus old, emitters are spawn plus old, and off, listed as false, is in
    // neither.
    EXPECT_EQ(list.particleActions, Names({"trail", "old"}));
    EXPECT_EQ(list.particleEmitters, Names({"spawn", "old"}));
    // Each name is asked in one role: trail is listed only as an action, so as an emitter it
    // fails; game_update is in neither particle table.
    for (const auto& [name, role, listed] : {std::make_tuple("trail", ParticleRole::Action, true),
                                              std::make_tuple("trail", ParticleRole::Emitter, false),
                                              std::make_tuple("spawn", ParticleRole::Emitter, true),
                                              std::make_tuple("old", ParticleRole::Emitter, true),
                                              std::make_tuple("off", ParticleRole::Action, false),
                                              std::make_tuple("game_update", ParticleRole::Action, false)})
        EXPECT_EQ(wv::lua::IsSavedParticleFunction(&lua, name, role), listed) << name;
}

// What is not in the list's form counts for nothing and is named; the rest
// of the list still counts.
TEST(SavedGameList, PartsNotInTheListsFormAreNamed) {
    CLua lua("", false);
    // Each value below is of the wrong kind: update and cursor are numbers, pressed[2] is 7,
    // windows and exits are strings, pauses is 1, stills is "yes", shade is a table, [1] has a
    // number as key, and bad is a string.
    ASSERT_TRUE(lua.RunString(R"(
        saved_game_windows = {
            game = {update = 5, actions = {pressed = {"on_menu", 7}}, windows = "none",
                    parts = {cursor = 3, menu = "CButtonWidget"}, exits = "menu", pauses = 1, stills = "yes", shade = {}},
            [1] = {},
            bad = "window",
        }
        saved_particle_functions = {actions = {{}}})"));
    const SavedGameList list = wv::lua::ReadSavedGameList(&lua);
    const SavedWindow* game = list.Find("game");
    ASSERT_NE(game, nullptr);
    // A number given as a function name is dropped, not turned into text.
    EXPECT_EQ(game->update, "");
    // Only the wrong entry of pressed is dropped; "on_menu" beside it still counts.
    EXPECT_EQ(game->actions.at("pressed"), Names({"on_menu"}));
    // Neither [1] nor bad becomes a window, so game stands alone.
    EXPECT_EQ(list.windows.size(), 1u);
    EXPECT_TRUE(list.particleActions.empty());
    std::string problems;
    // The notes are joined so each expected text can be sought as a substring, whatever order they
    // were noted in.
    for (const std::string& problem : list.problems) problems += problem + "\n";
    for (const char* named :
         {"saved_game_windows.game.update is not a function name", "saved_game_windows.game.actions.pressed[2]",
          "saved_game_windows.game.windows is not a table", "saved_game_windows holds an entry that is not a window",
          "saved_particle_functions.actions[1] is not a function name",
          "saved_game_windows.game.parts holds an entry that is not a name with a name",
          "saved_game_windows.game.exits is not a table", "saved_game_windows.game.pauses is neither true nor false",
          "saved_game_windows.game.stills is neither true nor false",
          "saved_game_windows.game.shade is not a window id"})
        EXPECT_NE(problems.find(named), std::string::npos) << named << "\n" << problems;
    // Ten texts are sought against eleven notes, since a search finds a text once however often it
    // was noted.
    EXPECT_EQ(list.problems.size(), 11u) << problems;
    // Only the pair whose class is a number is dropped; menu keeps its class.
    EXPECT_EQ(game->parts, (std::map<std::string, std::string>{{"menu", "CButtonWidget"}}));
}

// Neither a missing machine nor a machine whose scripts set none of the tables is a problem: both
// read as an empty list with no notes.
TEST(SavedGameList, NoMachineOrNoTablesListNothing) {
    EXPECT_TRUE(wv::lua::ReadSavedGameList(nullptr).windows.empty());
    CLua lua("", false);
    const SavedGameList list = wv::lua::ReadSavedGameList(&lua);
    EXPECT_TRUE(list.windows.empty() && list.particleActions.empty() && list.problems.empty());
    // With no machine, no name is a particle function in any role.
    EXPECT_FALSE(wv::lua::IsSavedParticleFunction(nullptr, "x", ParticleRole::Action));
}

}  // namespace
