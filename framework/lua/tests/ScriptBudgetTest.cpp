// The bound on the scripts' work: a script that does not end is stopped,
// however it was called (from the program, from a coroutine, through an
// object of the program that calls back into Lua), the stop leaves no
// program object behind and shows no box, and honest work within the bound
// runs as before.
#include "framework/lua/CLua.h"
#include "framework/lua/CScriptBudget.h"
#include "framework/lua/CallLuaFunction.h"
#include "platform/testing/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using wv::lua::CallLuaFunction;
using wv::lua::CLua;
using wv::lua::CScriptBudget;

// Program objects alive now: each that the stop skipped would stay counted.
int gLiveTokens = 0;
struct BudgetToken {
    BudgetToken() { ++gLiveTokens; }
    ~BudgetToken() { --gLiveTokens; }
    BudgetToken(const BudgetToken&) = delete;
    BudgetToken& operator=(const BudgetToken&) = delete;
};

CLua* gCallbackMachine = nullptr;

// A function of the program that scripts call: it holds objects of its own
// (a token on the heap, a text) while it calls back into Lua.
bool CallBack(const std::string& name) {
    auto token = std::make_unique<BudgetToken>();
    const std::string copy = name + "";
    return CallLuaFunction(gCallbackMachine, copy);
}

class BudgetMachine : public CLua {
public:
    BudgetMachine() : CLua("", false) {}
    void OnError(lua_State* state, const std::exception* e) override {
        ++reports;
        CLua::OnError(state, e);
    }
    int reports = 0;
};

class ScriptBudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCallbackMachine = &lua;
        luabind::module(lua.GetState())[luabind::def("call_back", &CallBack)];
        ASSERT_TRUE(lua.RunString(R"(
            function spin() while true do end end
            function count_to(n) local i = 0 while i < n do i = i + 1 end done = i end
            -- A script that catches every error and goes on (for long enough
            -- to fail the test, not for ever, should the bound not stop it).
            function stubborn() for round = 1, 100000 do pcall(spin) end end
            function spin_in_coroutine() coroutine.resume(coroutine.create(spin)) while true do end end
            function spin_through_program() call_back("spin") while true do end end
            function nested_program_calls() call_back("spin_through_program") while true do end end
        )"));
    }
    void TearDown() override { gCallbackMachine = nullptr; }

    platform::MessageBoxRecorder boxes;
    BudgetMachine lua;
};

// Each way of looping ends in the bound, quietly; the stack is as before and
// no object of the program is left; the machine works on afterwards.
TEST_F(ScriptBudgetTest, EndlessScriptsAreStoppedWhateverCalledThem) {
    lua_State* L = lua.GetState();
    const int depth = lua_gettop(L);
    for (const char* name : {"spin", "stubborn", "spin_in_coroutine", "spin_through_program", "nested_program_calls"}) {
        CScriptBudget budget(lua, 200000);
        EXPECT_FALSE(CallLuaFunction(lua, name)) << name;
        EXPECT_TRUE(budget.Exceeded()) << name;
        EXPECT_GE(budget.Used(), budget.Limit()) << name;
        // Past the bound, each script up the stack goes no further than its next instruction.
        EXPECT_LE(budget.Used(), budget.Limit() + CScriptBudget::kStep + 100) << name;
        EXPECT_EQ(lua_gettop(L), depth) << name;
        EXPECT_EQ(gLiveTokens, 0) << name;
    }
    EXPECT_EQ(lua.reports, 0);
    EXPECT_EQ(boxes.Count(), 0u);

    // Without a bound, the hook is gone and errors are shown again.
    EXPECT_EQ(lua_gethook(L), nullptr);
    EXPECT_TRUE(CallLuaFunction(lua, "count_to", 1000000));
    EXPECT_FALSE(lua.RunString("error('shown')"));
    EXPECT_EQ(lua.reports, 1);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(gLiveTokens, 0);
}

// Work within the bound runs to its end and is counted; an error of its own
// is still shown.
TEST_F(ScriptBudgetTest, WorkWithinTheBoundRunsAndErrorsAreShown) {
    CScriptBudget budget(lua, 10000000);
    EXPECT_TRUE(CallLuaFunction(lua, "count_to", 100000));
    EXPECT_FALSE(budget.Exceeded());
    // Four instructions a turn of the loop.
    EXPECT_GE(budget.Used(), 300000);
    EXPECT_LE(budget.Used(), 500000);
    lua_getglobal(lua.GetState(), "done");
    EXPECT_EQ(lua_tointeger(lua.GetState(), -1), 100000);
    lua_pop(lua.GetState(), 1);

    EXPECT_FALSE(lua.RunString("error('its own')"));
    EXPECT_EQ(lua.reports, 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("its own"), std::string::npos);
}

// A bound set inside another ends with the outer one in force again, and a
// machine closed under a bound is left alone.
TEST_F(ScriptBudgetTest, BoundsNestAndSurviveAClosedMachine) {
    {
        CScriptBudget outer(lua, 50000000);
        {
            CScriptBudget inner(lua, 100000);
            EXPECT_FALSE(CallLuaFunction(lua, "spin"));
            EXPECT_TRUE(inner.Exceeded());
        }
        EXPECT_FALSE(outer.Exceeded());
        EXPECT_TRUE(CallLuaFunction(lua, "count_to", 1000));
        EXPECT_FALSE(outer.Exceeded());
    }
    EXPECT_EQ(lua.reports, 0);
    {
        CScriptBudget budget(lua, 100000);
        lua.Close();
        lua.Open();
        EXPECT_TRUE(lua.RunString("x = 1"));
    }
    EXPECT_EQ(lua_gethook(lua.GetState()), nullptr);
    EXPECT_FALSE(lua.RunString("error('after')"));
    EXPECT_EQ(lua.reports, 1);
}

}  // namespace
