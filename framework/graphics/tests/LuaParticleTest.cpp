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

TEST_F(LuaParticles, AFailingScriptIsReportedOnceAndThenLeftAlone) {
    Run("function bad(n, ms) error('boom') end\nfunction bad_emit(n, p) error('bang') end");
    CParticleNode node;
    CLuaAction action(lua.get(), "bad");
    CLuaAction missing(lua.get(), "no_such_function");
    CLuaStringAction text(lua.get(), "error('pow')");
    CLuaEmitter emitter(lua.get(), "bad_emit", 0);
    CLuaParamStringEmitter param(lua.get(), "bad_emit", "p", 0);
    for (int i = 0; i < 10; ++i) {
        action.Do(node, 10);
        missing.Do(node, 10);
        text.Do(node, 10);
        emitter.Emit(node);
        param.Emit(node);
    }
    EXPECT_TRUE(action.HasFailed() && missing.HasFailed() && text.HasFailed());
    EXPECT_TRUE(emitter.HasFailed() && param.HasFailed());
    // Two boxes for each failed call, one for the failed chunk.
    EXPECT_EQ(boxes.Count(), 2u + 2u + 1u + 2u + 2u);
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
    EXPECT_FALSE(action.HasFailed());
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
        EXPECT_EQ(recorded.Count(), c.boxes);  // a loop is refused with an error, once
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
