#pragma once
// A bound on the work of a machine's scripts while one object lives: the
// scripts may run so many Lua instructions in total, counted from its
// construction, whatever calls them and however deep; past that, the running
// script is stopped with a Lua error, and so is every script that runs on
// while this object lives (so that callers up the stack, which may catch the
// error, are stopped too). The failures a stopped script causes are not shown
// (the machine's OnError is not called for them): whoever set the bound tells
// of the stop once, through Exceeded.
//
// It is meant for scripts that take in what a file holds, which must end
// whatever the file says. Only Lua instructions count: time spent inside a
// library function is not bounded by it. Coroutines made before the bound
// was set are not counted. The previous hook of the machine's state (and a
// bound set before this one) comes back at destruction.
#include <cstdint>

struct lua_Debug;
struct lua_State;

namespace wv {
namespace lua {

class CLua;

class CScriptBudget {
public:
    // Instructions between two looks at the count.
    static constexpr int kStep = 1000;

    // Bounds the scripts of `machine` (which must outlive this object) to
    // `instructions`; a machine without a state is not bounded.
    CScriptBudget(CLua& machine, int64_t instructions);
    ~CScriptBudget();
    CScriptBudget(const CScriptBudget&) = delete;
    CScriptBudget& operator=(const CScriptBudget&) = delete;

    // Whether the scripts ran past the bound (and were stopped).
    bool Exceeded() const { return mExceeded; }
    // Instructions counted so far: in steps of kStep up to the bound, one by
    // one past it.
    int64_t Used() const { return mUsed; }
    int64_t Limit() const { return mLimit; }

private:
    static void Hook(lua_State* L, lua_Debug* ar);

    CLua& mMachine;
    lua_State* mState;
    const int64_t mLimit;
    int64_t mUsed = 0;
    bool mExceeded = false;
    CScriptBudget* mPrevious = nullptr;
    void (*mPreviousHook)(lua_State*, lua_Debug*) = nullptr;
    int mPreviousMask = 0;
    int mPreviousCount = 0;
};

}  // namespace lua
}  // namespace wv
