#pragma once
// A Lua machine with the framework's interface registered, on the widgets'
// test resources, and what the scripts of the tests are handed: a
// program-owned root composition "root" that records the actions reported to
// it, the machine itself ("machine"), the engine resource manager
// ("resources") and an engine widget manager ("manager").
#include <memory>
#include <string>
#include <vector>

#include "engine/app/WidgetManager.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"

namespace luatest {

// The value classes the game registers ("CIntVector", "CFloatVector"), for
// tests of the framework alone.
void RegisterVectorTypes(lua_State* L);

// Keeps what the machine reports instead of showing boxes.
class TestMachine : public wv::lua::CLua {
public:
    TestMachine() : CLua("", false) {}
    void OnError(lua_State*, const std::exception* e) override {
        errors.push_back(HasErrorMessage() ? GetErrorMessage() : (e ? e->what() : "?"));
    }
    std::vector<std::string> errors;
};

// One script of a table of cases.
struct Snippet {
    const char* what;
    const char* code;
};

class LuaApiTest : public wtest::WidgetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a chunk; returns Lua's error message, empty on success. Scripts
    // check with eq(actual, expected, what), which names both on a mismatch,
    // and with fails(fn, text), which expects fn to raise an error whose
    // message contains the text.
    std::string Run(const std::string& chunk);
    // Runs every snippet of the table, each in a fresh scope of the machine.
    void RunAll(const std::vector<Snippet>& snippets);
    // Writes "<templates>body</templates>" and returns its path.
    std::string WriteTemplates(const std::string& body);
    lua_State* L() { return machine->GetState(); }

    struct Host : Brisk::WidgetManagerHost {
        void SetCursorKind(int) override {}
        bool Is3DMode() const override { return false; }
    } host;
    std::unique_ptr<Brisk::WidgetManager> manager;
    std::shared_ptr<wtest::ActionLog> root;
    std::unique_ptr<TestMachine> machine;
};

}  // namespace luatest
