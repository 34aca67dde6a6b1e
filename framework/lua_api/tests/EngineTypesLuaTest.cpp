// The engine and framework services handed to scripts: the resource
// manager, fonts, the Lua machine, the widget manager and the cursor functions.
#include <filesystem>
#include <fstream>

#include "engine/graphics/ResourceManager.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/CCursorManager.h"
#include "framework/lua_api/tests/LuaApiTestSupport.h"

namespace luatest {
namespace {

using EngineTypesLua = LuaApiTest;

// The "test" font's expected metrics are 10 per character and 16 high, so "abc" measures 3 × 10 =
// 30, and kerning A against B adds nothing; an unknown font id yields nil from the manager and
// from a CFont reference alike. fails(..., "") matches any message, so the last case only requires
// that each constructor raises an error.
TEST_F(EngineTypesLua, FontsAndResources) {
    RunAll({
        {"engine font from the manager", R"(
            local f = resources:GetFont("test")
            eq(f:CharWidth(65), 10)
            eq(f:CharWidthKern(65, 66), 10)
            eq(f:StringWidth("abc"), 30)
            eq(f:GetHeight(), 16)
            eq(resources:GetFont("none"), nil))"},
        {"font reference", R"(
            eq(CFont("test"):GetFont():GetHeight(), 16)
            eq(CFont("none"):GetFont(), nil))"},
        {"no constructors", R"(
            fails(function() return BriskFont() end, "")
            fails(function() return BriskResourceManager() end, "")
            fails(function() return BriskWidgetManager() end, "")
            fails(function() return CLua() end, ""))"},
    });
}

TEST_F(EngineTypesLua, ResourceManagerLoadsGroups) {
    // A manager of its own rather than the global one, so the image found afterwards can only have
    // come from the manifest written below.
    Brisk::ResourceManager fresh;
    luabind::globals(L())["fresh"] = &fresh;
    const std::string folder = wtest::TestResources::Get().Folder();
    const std::string manifest = folder + "/lua_api_manifest.xml";
    // SetDefaults makes each path relative to the test resources folder, and the empty idprefix
    // leaves the id as "extra_red".
    std::ofstream(manifest) << "<ResourceManifest><Resources id=\"Extra\"><SetDefaults path=\"" << folder
                            << "/\" idprefix=\"\"/><Image id=\"extra_red\" path=\"red.png\" nopal />"
                            << "</Resources></ResourceManifest>";
    luabind::globals(L())["manifest"] = manifest;
    // The order matters: the missing file leaves an error that makes the next parse of the real
    // manifest report false too; LoadResources then succeeds on a group not yet declared and
    // clears that error, so the second parse succeeds and the load brings in the image.
    EXPECT_EQ("", Run(R"(
        eq(fresh:ParseResourcesFile(manifest .. ".missing"), false)
        eq(fresh:ParseResourcesFile(manifest), false)  -- the error stands until a load clears it
        eq(fresh:LoadResources("Extra"), true)         -- nothing declared yet
        eq(fresh:ParseResourcesFile(manifest), true)
        eq(fresh:LoadResources("Extra"), true))"));
    EXPECT_NE(nullptr, fresh.GetImage("extra_red"));
    // Clears the global and collects so that no Lua value still points at the stack-held manager
    // when the test returns.
    Run("fresh = nil collectgarbage()");
}

TEST_F(EngineTypesLua, MachineRunsScripts) {
    const std::string script = wtest::TestResources::Get().Folder() + "/lua_api_script.lua";
    // The script counts its own runs in a global, so any second run would show as 2.
    std::ofstream(script) << "loaded = (loaded or 0) + 1";
    luabind::globals(L())["script"] = script;
    // The machine is built with tracking off (the false passed by TestMachine), so
    // CheckFileChanges must not run the script again.
    EXPECT_EQ("", Run(R"(
        machine:LoadScript(script)
        eq(loaded, 1)
        machine:CheckFileChanges()  -- not tracking: nothing runs again
        eq(loaded, 1))"));
    std::filesystem::remove(script);
}

TEST_F(EngineTypesLua, AgentMountsOnTheWidgetManager) {
    ASSERT_EQ("", Run(R"(
        agent = CBriskWidgetAgent(manager)
        agent:Pause(true)
        agent:AddWidget(CBaseWidget("child", 1))
        eq(agent:GetWidget("child"):GetParent():GetId(), agent:GetId()))"));
    // The script's agent is read back as a C++ pointer to check its state from the program's side.
    auto* agent = luabind::object_cast<wv::gui::CBriskWidgetAgent*>(luabind::globals(L())["agent"]);
    EXPECT_TRUE(agent->IsPaused());
    EXPECT_EQ(manager.get(), agent->GetWidgetManager());
    // Clearing the manager detaches the agent's engine widget, leaving it without a parent;
    // setting it again mounts that widget directly under the manager.
    EXPECT_EQ("", Run("agent:ClearWidgetManager()"));
    EXPECT_EQ(nullptr, agent->GetEngineWidget()->GetParent());
    EXPECT_EQ("", Run("agent:SetWidgetManager(manager) agent:Pause(false)"));
    EXPECT_EQ(manager.get(), agent->GetEngineWidget()->GetParent());
    EXPECT_FALSE(agent->IsPaused());
}

TEST_F(EngineTypesLua, CursorFunctions) {
    struct App : wv::gui::CCursorManager::CApplication {
        std::vector<int> kinds;
        // Records every kind the cursor manager applies, in order.
        void SetCursorKind(int kind) override { kinds.push_back(kind); }
        void GetMousePosition(int& x, int& y) const override { x = y = 0; }
    } app;
    // The singleton holds a pointer to the stack-held app, so it is cleared below before app goes
    // out of scope.
    wv::gui::CCursorManager::Instance().SetApplication(&app);
    // Expected record {3, 1}: the unforced 1 is below the pending 3 and dropped, so the first
    // apply gives 3, and the forced 1 gives 1. An int where a bool is expected fails overload
    // resolution.
    EXPECT_EQ("", Run(R"(
        SetCursor(3, false)
        SetCursor(1, false)  -- below the request: ignored
        ApplyCursor()
        SetCursor(1, true)
        ApplyCursor()
        fails(function() SetCursor(1, 1) end, "No matching overload"))"));
    wv::gui::CCursorManager::Instance().SetApplication(nullptr);
    EXPECT_EQ((std::vector<int>{3, 1}), app.kinds);
}

}  // namespace
}  // namespace luatest
