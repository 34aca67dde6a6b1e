// Templates, their children and the string table from scripts. Templates
// reach scripts as copies, so a script that keeps one across a reload of its
// file, or after dropping its loader, still reads valid data.
#include "framework/lua_api/tests/LuaApiTestSupport.h"

namespace luatest {
namespace {

// "win" inherits from "base", which supplies the attribute b and the child "first", and adds x = 5
// and its own child "own"; the second file redefines "win" with only x = 6.
class TemplateLua : public LuaApiTest {
protected:
    void SetUp() override {
        LuaApiTest::SetUp();
        luabind::globals(L())["file"] = WriteTemplates(
            "<base b='from base'><first/></base>"
            "<win inherite='base' x='5'><own/></win>");
        luabind::globals(L())["changed"] = WriteTemplates("<win x='6'/>");
    }
};

TEST_F(TemplateLua, LoaderTemplatesAndChildren) {
    // A missing attribute reads as an empty string while a missing template is nil. Children list
    // the template's own before the inherited ("own,first"), and Next past the end stays at the
    // end. A tracking loader whose file has not changed keeps its values after UpdateFileChanges.
    RunAll({
        {"attributes", R"(
            local loader = CLoader(false)
            loader:LoadFile(file)
            local t = loader:GetTemplate("win")
            eq(t:Name(), "win")
            eq(t:GetAttribute("x"), "5")
            eq(t:GetAttribute("b"), "from base", "inherited attribute")
            eq(t:GetAttribute("none"), "")
            eq(t:IsAttribute("b"), true)
            eq(t:IsAttribute("none"), false)
            eq(loader:GetTemplate("nothing"), nil))"},
        {"children, own then inherited", R"(
            local loader = CLoader(false)
            loader:LoadFile(file)
            local names = {}
            local it = loader:GetTemplate("win"):GetFirstChild()
            while it:Get() do
                names[#names + 1] = it:Get():Name()
                it:Next()
            end
            eq(table.concat(names, ","), "own,first")
            it:Next()  -- past the end stays at the end
            eq(it:Get(), nil))"},
        {"errors of the loader reach the script", R"(
            fails(function() CLoader(false):LoadFile(file .. ".missing") end, "Cannot load file: "))"},
        {"reload of a tracking loader", R"(
            local loader = CLoader(true)
            loader:LoadFile(file)
            loader:UpdateFileChanges()  -- nothing changed
            eq(loader:GetTemplate("win"):GetAttribute("x"), "5"))"},
    });
}

TEST_F(TemplateLua, KeptTemplatesOutliveReloadAndLoader) {
    // The loader is local, so after this chunk only the kept template, child and iterator can hold
    // it. Loading the changed file replaces "win" in the loader, yet the kept copy still reads x =
    // 5.
    EXPECT_EQ("", Run(R"(
        local loader = CLoader(false)
        loader:LoadFile(file)
        kept = loader:GetTemplate("win")
        child = kept:GetFirstChild():Get()
        iterator = kept:GetFirstChild()
        loader:LoadFile(changed)  -- replaces "win"
        collectgarbage()
        eq(loader:GetTemplate("win"):GetAttribute("x"), "6")
        eq(kept:GetAttribute("x"), "5", "the kept copy"))"));
    // The loader is only held by what came from it now.
    EXPECT_EQ("", Run(R"(
        collectgarbage()
        eq(kept:GetAttribute("b"), "from base")
        eq(child:Name(), "own")
        iterator:Next()
        eq(iterator:Get():Name(), "first"))"));
}

TEST_F(TemplateLua, WidgetsFromTemplates) {
    // A label takes its position from the template's x; a window built from the template adds no
    // widget for "own", and a nil template gives an empty label.
    EXPECT_EQ("", Run(R"(
        local loader = CLoader(false)
        loader:LoadFile(file)
        local w = CLabelWidget(loader:GetTemplate("win"))
        eq(w:GetRect().mX, 5)
        local b = CBaseWindow(loader:GetTemplate("win"))
        eq(b:GetWidget("own"), nil)  -- no creator for "own"
        eq(CLabelWidget(nil):GetText(), ""))"));
}

TEST_F(TemplateLua, StringTable) {
    // String 7 is expected to be "Bob", and "$7" inside a format is replaced by it. string_table()
    // returns the same table again after CheckChanges, and CStringTable cannot be built from a
    // script.
    RunAll({
        {"strings", R"(
            local s = string_table()
            eq(s:GetString(7), "Bob")
            eq(s:FormatByStringsID("$7!"), "Bob!")
            s:CheckChanges()
            eq(string_table():GetString(7), "Bob")
            fails(function() return CStringTable() end, ""))"},
    });
}

}  // namespace
}  // namespace luatest
