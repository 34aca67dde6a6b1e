// Lua actions and Lua emitters against a real Lua machine. The particle node
// class is registered here only as far as these scripts use it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/CLuaAction.h"
#include "framework/graphics/CLuaEmitter.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/tests/ParticleTestSupport.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"
#include "platform/testing/MessageBoxRecorder.h"

using namespace wv::graphics;
using wv::lua::CLua;

namespace {

class LuaParticles : public ::testing::Test {
protected:
    void SetUp() override { Open(CLuaParamStringEmitter::kGeneralMachineId); }

    void Open(const std::string& id) {
        lua.reset();
        lua = std::make_unique<CLua>(id, false);
        luabind::module(lua->GetState())[luabind::class_<CParticleNode, ParticleNodePtr>("CParticleNode")
                                             .def("Stop", &CParticleNode::Stop)
                                             .def("Destroy", &CParticleNode::Destroy)
                                             .def("InsertParticle", &CParticleNode::InsertParticle)
                                             .def("GetLifeCounter", &CParticleNode::GetLifeCounter)];
    }
    void Run(const std::string& code) { ASSERT_TRUE(lua->RunString(code)); }
    double Number(const std::string& name) {
        lua_getglobal(lua->GetState(), name.c_str());
        const double v = lua_tonumber(lua->GetState(), -1);
        lua_pop(lua->GetState(), 1);
        return v;
    }
    void SetGlobal(const std::string& name, const ParticleNodePtr& node) {
        luabind::globals(lua->GetState())[name] = node;
    }

    platform::MessageBoxRecorder boxes;
    std::unique_ptr<CLua> lua;
};

}  // namespace

TEST_F(LuaParticles, LuaActionCallsItsFunctionOnEveryUpdateWhateverItsWindow) {
    Run("calls, total, life = 0, 0, 0\n"
        "function act(n, ms) calls = calls + 1; total = total + ms; life = n:GetLifeCounter() end");
    auto action = std::make_shared<CLuaAction>(lua.get(), "act");
    action->StartActionTime(1000);
    action->EndActionTime(2000);
    auto node = ptest::MakeNode();
    node->AddAction(action);
    node->Start();
    for (int i = 0; i < 3; ++i) node->Update(10);
    EXPECT_EQ(Number("calls"), 3);
    EXPECT_EQ(Number("total"), 30);
    EXPECT_EQ(Number("life"), 30);
    EXPECT_EQ(action->GetTime(), 0.0f);  // its clock does not run

    // Without machine or name: nothing.
    CLuaAction(nullptr, "act").Do(*node, 10);
    CLuaAction(lua.get(), "").Do(*node, 10);
    EXPECT_EQ(Number("calls"), 3);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(LuaParticles, LuaStringActionRunsOnActiveUpdatesOnly) {
    Run("count = 0");
    CLuaStringAction action(lua.get(), "count = count + 1");
    action.StartActionTime(20);
    action.EndActionTime(30);
    CParticleNode node;
    for (int i = 0; i < 5; ++i) action.Do(node, 10);
    EXPECT_EQ(Number("count"), 2);
}

// A script error in a particle's call is shown once (the same error again
// goes to standard error) and the next update calls again, so a function the
// script fixes runs; a function the script has not defined is reported once,
// and runs once the script defines it.
TEST_F(LuaParticles, FailingCallsAreReportedAndCalledAgainUntilTheScriptMendsThem) {
    CParticleNode node;
    CLuaAction action(lua.get(), "act");
    CLuaAction undefined(lua.get(), "act_later");
    CLuaStringAction text(lua.get(), "step()");
    CLuaEmitter emitter(lua.get(), "emit", 0);
    CLuaEmitter undefinedEmitter(lua.get(), "emit_later", 0);
    CLuaParamStringEmitter param(lua.get(), "emit", "p", 0);
    CLuaParamStringEmitter undefinedParam(lua.get(), "emit_later", "p", 0);
    auto frame = [&] {
        action.Do(node, 10);
        undefined.Do(node, 10);
        text.Do(node, 10);
        emitter.Emit(node);
        undefinedEmitter.Emit(node);
        param.Emit(node);
        undefinedParam.Emit(node);
    };
    Run("function act(n, ms) error('boom') end\nfunction emit(n, p) error('bang') end\n"
        "function step() error('pow') end");
    for (int i = 0; i < 3; ++i) frame();
    // Each distinct error once in all: its Lua message and the binding
    // layer's exception (the action's; the emitters', which call one
    // function; the missing functions', which fail alike), the chunk's message.
    const size_t raising = 2 + 2 + 1;
    const size_t missing = 2;
    EXPECT_EQ(boxes.Count(), raising + missing);
    EXPECT_TRUE(undefined.IsFunctionMissing() && undefinedEmitter.IsFunctionMissing() &&
                undefinedParam.IsFunctionMissing());
    EXPECT_FALSE(action.IsFunctionMissing() || emitter.IsFunctionMissing() || param.IsFunctionMissing());

    // Mended and defined, every one of them runs on the next frame.
    Run("calls = {}\nfunction note(what) calls[what] = (calls[what] or 0) + 1 end\n"
        "function act(n, ms) note('act') end\nfunction act_later(n, ms) note('act_later') end\n"
        "function step() note('step') end\n"
        "function emit(n, p) note('emit' .. (p or '')) end\n"
        "function emit_later(n, p) note('emit_later' .. (p or '')) end");
    frame();
    EXPECT_EQ(boxes.Count(), raising + missing);
    for (const char* name : {"act", "act_later", "step", "emit", "emitp", "emit_later", "emit_laterp"}) {
        lua_State* L = lua->GetState();
        lua_getglobal(L, "calls");
        lua_getfield(L, -1, name);
        EXPECT_EQ(lua_tonumber(L, -1), 1) << name;
        lua_pop(L, 2);
    }
    EXPECT_FALSE(undefined.IsFunctionMissing() || undefinedEmitter.IsFunctionMissing() ||
                 undefinedParam.IsFunctionMissing());
}

TEST_F(LuaParticles, MachinesAreFoundByIdAtEveryCall) {
    Run("calls = 0\nfunction act(n, ms) calls = calls + 1 end");
    CLuaAction action(lua.get(), "act");
    CLuaEmitter emitter(lua.get(), "act", 0);
    CParticleNode node;
    action.Do(node, 10);
    lua.reset();  // the machine goes while its particles live
    action.Do(node, 10);
    emitter.Emit(node);
    EXPECT_FALSE(action.IsFunctionMissing());
    Open(CLuaParamStringEmitter::kGeneralMachineId);  // a new machine under the same id
    Run("calls = 0\nfunction act(n, ms) calls = calls + 1 end");
    action.Do(node, 10);
    emitter.Emit(node);
    EXPECT_EQ(Number("calls"), 2);
}

TEST_F(LuaParticles, ScriptsMayChangeTheTreeTheyRunIn) {
    Run("function stop_parent(n, ms) parent:Stop() end\n"
        "function destroy_parent(n, ms) parent:Destroy() end\n"
        "function adopt(n, ms) parent:InsertParticle(spare) end\n"
        "function loop(n, ms) n:InsertParticle(parent) end");
    struct Case {
        const char* function;
        int childrenAfter;
        size_t boxes;
    };
    for (const Case& c : {Case{"stop_parent", 0, 0}, Case{"destroy_parent", 0, 0}, Case{"adopt", 4, 0},
                          Case{"loop", 2, 2}}) {
        SCOPED_TRACE(c.function);
        platform::MessageBoxRecorder recorded;
        auto parent = ptest::MakeNode(), spare = ptest::MakeNode();
        SetGlobal("parent", parent);
        SetGlobal("spare", spare);
        auto child = ptest::MakeNode();
        auto action = std::make_shared<CLuaAction>(lua.get(), c.function);
        child->AddAction(action);
        parent->InsertParticle(child);
        parent->InsertParticle(ptest::MakeNode());
        child.reset();
        parent->Start();
        parent->Update(10);
        parent->Update(10);  // the spare goes in on each update
        EXPECT_EQ(parent->GetParticleNumber(), c.childrenAfter);
        EXPECT_EQ(recorded.Count(), c.boxes);  // a loop is refused with an error at each update, shown once
        Run("parent = nil; spare = nil; collectgarbage()");
    }
}

TEST_F(LuaParticles, EmittersCallAtMostOncePerUpdateOnceTheIntervalIsReached) {
    Run("emits = 0\nfunction emit(n) emits = emits + 1 end\n"
        "params = ''\nfunction emit_param(n, p) params = params .. p end");
    for (float interval : {100.0f, 95.0f}) {
        SCOPED_TRACE(interval);
        Run("emits = 0");
        auto emitter = std::make_shared<CLuaEmitter>(lua.get(), "emit", interval);
        auto node = std::make_shared<CParticleNode>(emitter, true);
        node->Start();
        std::vector<int> at;
        for (int update = 1; update <= 50; ++update) {
            const double before = Number("emits");
            node->Update(10);
            if (Number("emits") != before) at.push_back(update);
        }
        EXPECT_EQ(at, (std::vector<int>{10, 20, 30, 40, 50}));  // the rest beyond the interval is dropped
    }

    // Stopped, the time still counts; started again, the next emission calls.
    Run("emits = 0");
    CLuaEmitter stopped(lua.get(), "emit", 100);
    CParticleNode node;
    stopped.Stop();
    stopped.Update(150);
    stopped.Emit(node);
    EXPECT_EQ(Number("emits"), 0);
    stopped.Start();
    stopped.Emit(node);
    EXPECT_EQ(Number("emits"), 1);

    // Interval 0: every update.
    CLuaEmitter always(lua.get(), "emit", 0);
    for (int i = 0; i < 3; ++i) {
        always.Update(10);
        always.Emit(node);
    }
    EXPECT_EQ(Number("emits"), 4);

    // The parameter emitter needs its parameter and the general machine.
    CLuaParamStringEmitter param(lua.get(), "emit_param", "ab", 0);
    CLuaParamStringEmitter empty(lua.get(), "emit_param", "", 0);
    param.Emit(node);
    empty.Emit(node);
    EXPECT_EQ(lua_gettop(lua->GetState()), 0);
    lua_getglobal(lua->GetState(), "params");
    EXPECT_STREQ(lua_tostring(lua->GetState(), -1), "ab");
    lua_pop(lua->GetState(), 1);

    CLua other("other machine", false);
    ASSERT_TRUE(other.RunString("called = false\nfunction emit_param(n, p) called = true end"));
    CLuaParamStringEmitter elsewhere(&other, "emit_param", "ab", 0);
    elsewhere.Emit(node);
    lua_getglobal(other.GetState(), "called");
    EXPECT_FALSE(lua_toboolean(other.GetState(), -1));
    EXPECT_EQ(boxes.Count(), 0u);
}
