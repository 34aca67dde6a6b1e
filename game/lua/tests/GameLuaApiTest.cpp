// The game's Lua interface on a machine of its own: the constants store's
// functions as scripts see them, and the names the game registers.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "framework/lua/CLua.h"
#include "game/app/CConstantsStore.h"
#include "game/lua/GameLuaApi.h"
#include "platform/testing/TempFolder.h"

namespace {

class Machine : public wv::lua::CLua {
public:
    Machine() : CLua("", false) {}
    void OnError(lua_State*, const std::exception* e) override {
        errors += HasErrorMessage() ? GetErrorMessage() : (e ? e->what() : "?");
    }
    std::string errors;
};

class GameLuaApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        k7::RegisterGameLuaApi(machine);
        ASSERT_TRUE(machine.RunString(R"(
            function eq(actual, expected, what)
                if actual ~= expected then
                    error(string.format("%s: expected %s, got %s", what or "value", tostring(expected),
                                        tostring(actual)), 2)
                end
            end)"));
    }
    std::string Run(const std::string& chunk) {
        machine.errors.clear();
        machine.RunString(chunk);
        return machine.errors;
    }
    Machine machine;
};

TEST_F(GameLuaApiTest, ConstantsAsScriptsReadThem) {
    platform::TempFolder folder("game_lua_");
    const std::string file = folder.Write(
        "constants.xml",
        "<data><constant group='lua_test' name='argb' value='128 255 0 10'/>"
        "<constant group='lua_test' name='alpha' value='200'/><constant group='lua_test' name='empty' value=''/>"
        "<constant group='lua_test' name='speed' value='2.5px'/><constant group='lua_test' name='text' value='a b'/>"
        "</data>");
    lua_pushstring(machine.GetState(), file.c_str());
    lua_setglobal(machine.GetState(), "file");
    EXPECT_EQ(Run(R"(
        eq(load_constants(file), true, "loaded")
        eq(load_constants(file .. ".missing"), false, "missing file")
        local function argb(c) return c.mAlpha .. " " .. c.mRed .. " " .. c.mGreen .. " " .. c.mBlue end
        eq(argb(get_color("lua_test", "argb")), "128 255 0 10")
        eq(argb(get_color("lua_test", "alpha")), "200 0 0 0")
        eq(argb(get_color("lua_test", "empty")), "255 0 0 0")
        eq(get_number("lua_test", "speed"), 2.5)
        eq(get_string("lua_test", "text"), "a b")
        eq(get_number("lua_no_group", "nothing"), 0)
        eq(get_string("lua_no_group", "nothing"), ""))"),
              "");
    // The missing constant was left behind, empty.
    const k7::CConstantsStore::Group& group = k7::CConstantsStore::Instance().GetGroup("lua_no_group");
    ASSERT_EQ(group.count("nothing"), 1u);
    EXPECT_EQ(group.at("nothing"), "");
}

// The classes and functions of the game's interface that the shipped scripts
// use, on top of the framework's; without an application, play_sound plays
// nothing and raises nothing.
TEST_F(GameLuaApiTest, RegistersTheGameAndEngineNames) {
    EXPECT_EQ(Run(R"(
        for _, name in ipairs({"CApplication", "BriskBriskAppBase", "CAppState", "BriskMusicInterface",
                               "CIntVector", "CFloatVector", "ShellExecute", "play_sound", "get_color",
                               "CLuaWindow", "CBriskWidgetAgent", "CColor"}) do
            assert(_G[name] ~= nil, name .. " is not registered")
        end
        local v = CIntVector() v.x = 3 eq(v.x, 3)
        local f = CFloatVector(1.5, 2) eq(f.y, 2)
        play_sound("SOUND_CLICK") play_sound(2))"),
              "");
}

}  // namespace
