// The game's Lua interface on a machine of its own: the constants store's
// functions as scripts see them, and the names the game registers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <lua.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"
#include "framework/lua_api/WidgetHandles.h"
#include "game/app/tests/GameTestSupport.h"
#include "game/core/CConstantsStore.h"
#include "game/lua/GameLuaApi.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/tests/SceneFixture.h"
#include "game/records/CRecords.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace {

class GameLuaApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        k7::RegisterGameLuaApi(machine);
        ASSERT_TRUE(machine.RunString(gametest::kLuaChecks));
    }
    std::string Run(const std::string& chunk) { return machine.Run(chunk); }
    gametest::ScriptMachine machine;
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
        for _, name in ipairs({"CApplication", "BriskBriskAppBase", "CAppState", "CMainMenu", "CGame",
                               "BriskMusicInterface", "CIntVector", "CFloatVector", "ShellExecute", "play_sound",
                               "get_color", "get_string", "get_number", "load_constants", "PurgeShapes",
                               "keycodes", "CShape", "CFillShape", "CSwitchShape", "ConvertToCGame",
                               "CLuaLayerWidget", "CPlayer", "CRecords", "CRecordsRecord", "records_manager", "CProfile", "CProfileManager", "profile_manager",
                               "CGameplayConfig", "CGameplayConfigCConfig", "CLuaWindow", "CBriskWidgetAgent",
                               "CColor", "CStripeArea", "CStripe", "CDiscard", "CBonus", "CHole", "CPipeline",
                               "CCursor", "ConvertToCStripeArea", "ConvertToCDiscard", "ConvertToCPipeline",
                               "ConvertToCCursor", "CSceneLoader", "CSceneDefinition", "CLifeScene",
                               "scene_loader", "ConvertToCLifeScene"}) do
            assert(_G[name] ~= nil, name .. " is not registered")
        end
        local v = CIntVector() v.x = 3 eq(v.x, 3)
        eq(CIntVector(2, -5).y, -5)
        eq(keycodes.KEYCODE_SPACE, 32)
        eq(CPlayer.gift_lotus, 0) eq(CPlayer.gift_food, 1) eq(CPlayer.gift_aroma, 2)
        local bonus = CBonus()
        eq(bonus:GetBonusID(), "none") eq(bonus:IsEnabled(), false)
        eq(CBonus(10, 10, 100, "coin"):GetBonusID(), "coin")
        local hole = CHole(4)
        eq(hole:GetShapeID(), 4) eq(hole:Empty(), true) eq(hole:GetBonus():GetBonusID(), "none")
        local f = CFloatVector(1.5, 2) eq(f.y, 2)
        play_sound("SOUND_CLICK") play_sound(2))"),
              "");
}

// The application's part of the interface comes last and in a fixed order:
// its classes, then its free functions. Every new global name is recorded as
// the registration sets it.
TEST(GameLuaApiOrderTest, TheApplicationsNamesComeLastInTheirOrder) {
    gametest::ScriptMachine machine;
    machine.Open();
    ASSERT_TRUE(machine.RunString(R"(
        registered = {}
        setmetatable(_G, {__newindex = function(t, k, v)
            registered[#registered + 1] = k
            rawset(t, k, v)
        end}))"));
    k7::RegisterGameLuaApi(machine);
    EXPECT_EQ(machine.Run(R"(
        setmetatable(_G, nil)
        local expected = {"CLuaLayerWidget", "CGlowGodWidget", "CPlayer", "CRecords", "CRecordsRecord",
                          "CProfile", "CProfileManager", "CApplication", "CIntVector",
                          "CGameplayConfigCConfig", "CGameplayConfig", "CCursor", "CSceneLoader",
                          "CSceneDefinition", "CLifeScene", "CGodPlace", "ShellExecute", "records_manager",
                          "profile_manager", "play_sound", "scene_loader", "ConvertToCGlowGodWidget",
                          "ConvertToCGodPlace", "ConvertToCCursor", "ConvertToCLifeScene"}
        local position = {}
        for i, name in ipairs(registered) do position[name] = position[name] or i end
        for i, name in ipairs(expected) do
            assert(position[name], name .. " is not registered")
            if i > 1 then
                assert(position[expected[i - 1]] < position[name], expected[i - 1] .. " comes after " .. name)
            end
        end
        -- The engine's and the board's names are all there before them.
        for _, name in ipairs({"BriskBriskAppBase", "CStripeArea", "CGame", "CShopButton"}) do
            assert(position[name] < position.CLuaLayerWidget, name .. " comes after the application's names")
        end)"),
              "");
}

// Shapes cross as the program's shared objects: the one a window adopts is
// the one the script made, its overridden operations dispatch on its own
// class, and a shape's picture reference keeps the shape alive.
TEST_F(GameLuaApiTest, ShapesAsScriptsUseThem) {
    EXPECT_EQ(Run(R"(
        local window = CLuaWindow(nil, nil)
        local switch = CSwitchShape(100, CColor(10, 20, 30))
        switch:SetId("switch")
        switch:AddID(4) switch:AddID(6)
        window:AddWidget(switch)
        local found = window:GetWidget("switch")
        found:SetBonusScore(2.5)
        eq(switch:GetBonusScore(), 2.5, "the same object")
        eq(found:GetType(), "CSwitchShape") eq(found:GetTypeId(), "CSwitchShape")
        eq(found:GetShapeID(), 4)
        eq(found:IsEqualID(4), true) eq(found:IsEqualID(6), false)
        found:OnPickupShape() found:OnInsertShape()
        eq(switch:GetShapeColor().mGreen, 20)

        local fill = CFillShape(50)
        fill:AddColor(CColor(1, 2, 3))
        eq(fill:GetType(), "CFillShape") eq(fill:GetShapeID(), 1000)
        eq(CShape(3, CColor(0, 0, 0)):GetType(), "CShape")
        eq(ConvertToCGame(switch), nil, "a shape is no game")

        image = CShape(2, CColor(1, 1, 1)):GetImage()
        collectgarbage())"),
              "");
    EXPECT_EQ(Run("image:SetColor(CColor(9, 9, 9)) eq(image:GetColor().mRed, 9) image = nil PurgeShapes()"), "");
}

// Whole text files of the player: written at once, read only as regular
// files within their bound. What stands there instead is set aside with one
// box and reads as nil with the reason, at once (a FIFO never blocks).
TEST_F(GameLuaApiTest, PlayerTextFilesAsScriptsUseThem) {
    platform::TempFolder folder("game_lua_files_", platform::TempFolder::kEnter);
    std::filesystem::create_directories("saves");
    ASSERT_EQ(::mkfifo("saves/pipe", 0600), 0);
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(Run(R"(
        eq(write_text_file("saves\\hints.txt", "8\tAnn\n"), true, "written")
        eq(read_text_file("saves/HINTS.TXT"), "8\tAnn\n", "read back")
        eq(read_text_file("saves/hints.txt", 3), nil, "over the bound")
        eq(read_text_file("saves/none.txt"), nil, "missing")
        eq(select("#", read_text_file("saves/none.txt")), 1, "missing: no reason")
        local ok, why = write_text_file("no folder/x.txt", "x")
        eq(ok, nil, "no folder")
        assert(string.find(why, "cannot create a temporary file", 1, true), why)
        eq(file_exists("saves/pipe"), true, "a FIFO is something")
        local text, reason = read_text_file("saves/pipe")
        eq(text, nil, "a FIFO")
        eq(reason, "it is not a regular file")
        eq(file_exists("saves/pipe"), false, "set aside")
        eq(file_exists("saves/none"), false)
        fails(function() read_text_file("a\0b") end, "holds a zero byte")
        fails(function() write_text_file("a\0b", "x") end, "holds a zero byte"))"),
              "");
    ASSERT_EQ(boxes.Count(), 2u);  // the file too large, then the FIFO
    EXPECT_EQ(boxes.Boxes()[1].text, "The file \"saves/pipe\" cannot be read. It was set aside as "
                                     "\"saves/pipe.damaged\"; the game goes on without it.");
    EXPECT_TRUE(std::filesystem::is_fifo("saves/pipe.damaged"));
    EXPECT_TRUE(std::filesystem::exists("saves/hints.txt.damaged"));
}

// The process's one profile manager, as scripts reach it: each call gives the
// same manager, a missing profile is nil, and a god picture index outside
// the four is an error the script sees.
TEST_F(GameLuaApiTest, ProfilesAsScriptsUseThem) {
    EXPECT_EQ(Run(R"(
        local before = profile_manager():EnumProfiles()
        profile_manager():CreateProfile("lua profile")
        eq(profile_manager():EnumProfiles(), before + 1, "seen through a second call")
        local p = profile_manager():GetProfile("lua profile")
        eq(p:GetName(), "lua profile") eq(p:IsSaved(), false) eq(p:IsHintsEnabled(), true)
        eq(p:GetGodImage(3), "")
        fails(function() p:GetGodImage(4) end, "range")
        fails(function() p:SetGodImage(4, "x") end, "range")
        eq(profile_manager():GetProfile(before + 5), nil)
        eq(profile_manager():GetProfile("nobody"), nil)
        profile_manager():SetCurrentProfile("lua profile")
        eq(profile_manager():GetCurrentProfile():GetName(), "lua profile")
        profile_manager():DeleteProfile("lua profile")
        eq(p:GetName(), "lua profile", "a kept profile outlives its deletion")
        eq(profile_manager():EnumProfiles(), before))"),
              "");
}

// What scripts store as names, levels and picture ids is held to what
// "saves\state" may keep: a name as the name box leaves it (20 characters,
// no blanks around it, control characters as blanks), other texts within
// 64 bytes. A score offered under one name takes the one the player gives,
// in the table and in the queue.
TEST_F(GameLuaApiTest, TextsAreStoredAsTheGameKeepsThem) {
    EXPECT_EQ(Run(R"(
        local profiles = profile_manager()
        profiles:CreateProfile("  \tAnn Marie Smith-Jones the Third  ")
        local p = profiles:GetProfile(profiles:EnumProfiles() - 1)
        eq(p:GetName(), "Ann Marie Smith-Jone", "cut to 20, the blank the cut left gone")
        p:SetName("x\ny ")
        eq(p:GetName(), "x y")
        p:SetGodImage(0, string.rep("G", 100))
        eq(p:GetGodImage(0), string.rep("G", 64))
        profiles:DeleteProfile("x y")
        local r = records_manager()
        r:ClearRecords()
        eq(r:AddRecord(string.rep("W", 30), 9, "1\n2" .. string.rep("9", 100), 0, 0), 0)
        eq(r:GetRecord(0, 0).name, string.rep("W", 20))
        eq(r:GetRecord(0, 0).level, "1 2" .. string.rep("9", 61))
        eq(r:RenameRecord(0, "  Zed "), true)
        eq(r:GetRecord(0, 0).name, "Zed")
        eq(r:RenameRecord(1, "Zed"), false, "a placeholder keeps its name")
        eq(r:RenameRecord(99, "Zed"), false, "no such place"))"),
              "");
    const auto& queue = k7::CRecords::Instance().GetSendQueue();
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue.back().record.name, "Zed");
}

// The process's one records manager, as scripts reach it: its constants, a
// score added through one call seen through the next, entries read-only
// through GetRecord, and the errors a script sees.
TEST_F(GameLuaApiTest, RecordsAsScriptsUseThem) {
    EXPECT_EQ(Run(R"(
        eq(CRecords.max_local, 10) eq(CRecords.max_daily, 100) eq(CRecords.max_global, 100)
        eq(CRecords.not_started, -1) eq(CRecords.not_completed, 0)
        eq(CRecords.complete_success, 1) eq(CRecords.complete_failure, 2)
        local r = records_manager()
        r:ClearRecords()
        eq(r:AddRecord("lua", 5, "1 - 2", 3, 45), 0)
        local e = records_manager():GetRecord(0, 0)
        eq(e.name, "lua") eq(e.score, 5) eq(e.level, "1 - 2") eq(e.gems, 3) eq(e.satisfaction, 5)
        eq(e.generated, false) eq(e.sended, false)
        eq(r:GetRecord(1, 99).generated, true)
        fails(function() e.score = 7 end, "")
        fails(function() r:GetRecord(0, 11) end, "Wrong place passed to function CRecords::GetRecord !")
        eq(r:IsOnlineAvailable(), false)
        fails(function() r:SetUrl("https://scores.test") end, "http://")
        r:SetUrl("http://scores.test/post")
        eq(records_manager():IsOnlineAvailable(), true)
        eq(r:IsUpdateComplete(), CRecords.not_started)
        r:SetUrl(""))"),
              "");
    k7::CRecords fresh;
    k7::CRecords::Instance().ReplaceRecords(fresh);
    k7::CRecords::Instance().ClearRecords();
}

// A spreadsheet row a script keeps keeps its spreadsheet alive.
TEST_F(GameLuaApiTest, GameplayConfigRowsKeepTheirSheet) {
    EXPECT_EQ(Run(R"(
        local sheet = CGameplayConfig(3)
        eq(sheet:EnumConfigs(), 0)
        row = sheet:GetConfig(1)
        eq(sheet:EnumConfigs(), 2)
        sheet = nil
        collectgarbage()
        eq(row:GetParameter(0), "")
        fails(function() row:GetParameter(7) end, "range"))"),
              "");
}

// The scenes as scripts reach them: the process's loader, a definition's god
// picture, and a life scene handed over as a widget.
TEST_F(GameLuaApiTest, ScenesAsScriptsUseThem) {
    scenetest::ProcessScenes();
    platform::TempFolder folder("game_lua_scenes_");
    const std::string file =
        folder.Write("more.xml", "<data><image_setting id='garden' floors='a b' god='tree'/></data>");
    auto scene = std::make_shared<k7::CLifeScene>();
    lua_State* L = machine.GetState();
    luabind::globals(L)["widget"] = wv::lua::WidgetToLua(L, static_cast<wv::gui::CBaseWidget*>(scene.get()));
    luabind::globals(L)["file"] = file;
    EXPECT_EQ(Run(R"(
        local loader = scene_loader()
        local hall = loader:GetScene("hall")
        eq(hall.god_image, "knob")
        eq(loader:GetScene("nowhere"), nil)
        loader:LoadScenes(file)
        eq(loader:GetScene("garden").god_image, "tree")
        fails(function() loader:LoadScenes(file .. ".missing") end, "")

        local s = ConvertToCLifeScene(widget)
        eq(ConvertToCLifeScene(CLuaWindow(nil, nil)), nil)
        eq(s:IsAllMelted(), true) eq(s:GetMeltCount(), 0) eq(s:GetMeltDirection(), 1)
        eq(s:GetMeltRect().mWidth, 1)
        s:ShowScene(hall, false)
        eq(s:GetState(), 2)
        s:InstantMelt()
        eq(s:GetMeltCount(), 1) eq(s:IsAllMelted(), false)
        s:ChangeDark() eq(s:GetState(), 4) eq(s:IsDark(), false)
        s:Melt() s:CacheImage(false)
        s:ShowScene(nil, true) eq(s:GetState(), 2))"),
              "");
    EXPECT_EQ(scene->GetMeltCount(), 0u);
}

}  // namespace
