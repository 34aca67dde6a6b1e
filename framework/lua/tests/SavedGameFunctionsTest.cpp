// Which functions of the scripts a saved game may name: those its machine
// lists with a true value in "saved_game_functions" or "particle_functions".
// A name the scripts list as false, or leave out, is not listed.
#include <gtest/gtest.h>

#include <string>

#include "framework/lua/CLua.h"
#include "framework/lua/SavedGameFunctions.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace {

using wv::lua::IsSavedGameFunction;

TEST(SavedGameFunctions, OnlyNamesListedAsTrueCount) {
    platform::MessageBoxRecorder boxes;
    wv::lua::CLua lua("", false);
    ASSERT_TRUE(lua.RunString(R"(
        saved_game_functions = { game_update = true, on_menu_quit = false, on_menu_play = false }
        particle_functions = { sparkle = true, start_new_game = false, game_update = false })"));
    const struct {
        std::string name;
        bool listed;
    } cases[] = {
        {"game_update", true},  // listed as true in one table, false in the other
        {"sparkle", true},
        {"on_menu_quit", false},
        {"on_menu_play", false},
        {"start_new_game", false},
        {"not_named", false},
        {"", false},
        {std::string("game_update\0x", 13), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSavedGameFunction(&lua, c.name), c.listed) << c.name;
    EXPECT_FALSE(IsSavedGameFunction(nullptr, "game_update"));

    // Tables that are not tables list nothing.
    ASSERT_TRUE(lua.RunString("saved_game_functions = 'game_update' particle_functions = nil"));
    EXPECT_FALSE(IsSavedGameFunction(&lua, "game_update"));
    EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
