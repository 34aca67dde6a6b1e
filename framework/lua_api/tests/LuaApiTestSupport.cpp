/*
 * Builds the setup every Lua test runs on: SetUp creates an engine widget manager on a stub host,
 * a recording root and a TestMachine, registers the GUI interface and the vector types, publishes
 * the objects as globals, and defines the eq and fails helpers in Lua. Run executes one chunk and
 * returns its error text. RunAll runs each snippet in its own block, and WriteTemplates writes a
 * new template file on every call. TearDown destroys the machine before the root and the manager.
 */
#include "framework/lua_api/tests/LuaApiTestSupport.h"

#include <fstream>

#include "engine/base/BriskVector2.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/CIntVector.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "framework/lua_api/LuaApi.h"

namespace luatest {

// Both classes go into one module call; their x and y are exposed read-write.
void RegisterVectorTypes(lua_State* L) {
    using Brisk::BriskVector2;
    using wv::gui::CIntVector;
    luabind::module(L)[luabind::class_<CIntVector>("CIntVector")
                           .def(luabind::constructor<>())
                           .def(luabind::constructor<int, int>())
                           .def_readwrite("x", &CIntVector::x)
                           .def_readwrite("y", &CIntVector::y),
                       luabind::class_<BriskVector2>("CFloatVector")
                           .def(luabind::constructor<>())
                           .def(luabind::constructor<float, float>())
                           .def_readwrite("x", &BriskVector2::x)
                           .def_readwrite("y", &BriskVector2::y)];
}

void LuaApiTest::SetUp() {
    WidgetTest::SetUp();
    // The manager needs the host, which is a member and so outlives it.
    manager = std::make_unique<Brisk::WidgetManager>(&host);
    manager->SetScreenSize(800, 600);
    root = std::make_shared<wtest::ActionLog>();
    root->SetId("root");
    machine = std::make_unique<TestMachine>();
    wv::lua::RegisterGuiLuaApi(L());
    RegisterVectorTypes(L());
    luabind::object globals = luabind::globals(L());
    // Passed as a shared_ptr upcast to the composition type, so Lua shares the program's owner of
    // the root instead of creating another.
    globals["root"] = std::static_pointer_cast<wv::gui::CWidgetComposition>(root);
    globals["machine"] = static_cast<wv::lua::CLua*>(machine.get());
    globals["resources"] = wv::gui::g_ResourceManager;
    globals["manager"] = manager.get();
    // Both helpers raise at level 2 so the message points at the calling line. fails searches with
    // plain matching (the final true), so the text is compared literally and an empty text matches
    // any error.
    ASSERT_EQ("", Run(R"(
        function eq(actual, expected, what)
            if actual ~= expected then
                error(string.format("%s: expected %s, got %s", what or "value", tostring(expected),
                                    tostring(actual)), 2)
            end
        end
        function fails(fn, text)
            local ok, message = pcall(fn)
            if ok then error("no error, expected one with: " .. text, 2) end
            if not string.find(tostring(message), text, 1, true) then
                error(string.format("error %q lacks %q", tostring(message), text), 2)
            end
        end
    )"));
}

void LuaApiTest::TearDown() {
    // Scripts let go of what they hold before the program's objects go.
    machine.reset();
    root.reset();
    manager.reset();
    WidgetTest::TearDown();
}

std::string LuaApiTest::Run(const std::string& chunk) {
    lua_State* state = L();
    // The stack top is restored below whether the chunk succeeds or fails, which also pops the
    // error message a failed load or call leaves behind.
    const int top = lua_gettop(state);
    std::string message;
    // The chunk runs only if it compiled; either failure leaves its error value on top of the
    // stack.
    if (luaL_loadstring(state, chunk.c_str()) != LUA_OK || lua_pcall(state, 0, 0, 0) != LUA_OK) {
        const char* text = lua_tostring(state, -1);
        // A non-string error value, such as a table, gives no text, so a fixed message is used
        // instead.
        message = text ? text : "(error without text)";
    }
    lua_settop(state, top);
    return message;
}

void LuaApiTest::RunAll(const std::vector<Snippet>& snippets) {
    for (const Snippet& s : snippets) {
        SCOPED_TRACE(s.what);
        // The newline before "end" keeps a snippet whose last line ends in a "--" comment from
        // commenting out the closing "end"; the do block keeps each snippet's locals to itself.
        EXPECT_EQ("", Run(std::string("do\n") + s.code + "\nend"));
    }
}

std::string LuaApiTest::WriteTemplates(const std::string& body) {
    // The static counter gives every call in the process its own file, so the two files one
    // fixture writes never overwrite each other.
    static int count = 0;
    const std::string path = wtest::TestResources::Get().Folder() + "/lua_api_templates_" + std::to_string(count++) +
                             ".xml";
    std::ofstream(path) << "<templates>" << body << "</templates>";
    return path;
}

}  // namespace luatest
