#include "framework/lua/CScriptBudget.h"

#include <climits>

#include "framework/lua/CLua.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace wv {
namespace lua {
namespace {

// The registry key of the bound in force: the hook runs in whatever thread
// of the state is running, and the registry is the one thing they share.
char kBudgetKey;

CScriptBudget* BudgetOf(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kBudgetKey);
    auto* budget = static_cast<CScriptBudget*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return budget;
}

void SetBudgetOf(lua_State* L, CScriptBudget* budget) {
    if (budget)
        lua_pushlightuserdata(L, budget);
    else
        lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kBudgetKey);
}

}  // namespace

CScriptBudget::CScriptBudget(CLua& machine, int64_t instructions)
    : mMachine(machine), mState(machine.GetState()), mLimit(instructions < 0 ? 0 : instructions) {
    if (!mState) return;
    mPrevious = BudgetOf(mState);
    mPreviousHook = lua_gethook(mState);
    mPreviousMask = lua_gethookmask(mState);
    mPreviousCount = lua_gethookcount(mState);
    SetBudgetOf(mState, this);
    lua_sethook(mState, &CScriptBudget::Hook, LUA_MASKCOUNT, kStep);
    mMachine.mBudget = this;
}

CScriptBudget::~CScriptBudget() {
    if (mMachine.mBudget == this) mMachine.mBudget = mPrevious;
    // A machine whose state was closed (or opened anew) meanwhile has no
    // hook of ours left.
    if (!mState || mMachine.GetState() != mState) return;
    SetBudgetOf(mState, mPrevious);
    lua_sethook(mState, mPreviousHook, mPreviousMask, mPreviousCount);
}

// Nothing with a destructor lives in this frame: the Lua error leaves it by
// a long jump.
void CScriptBudget::Hook(lua_State* L, lua_Debug*) {
    CScriptBudget* budget = BudgetOf(L);
    if (!budget) {
        // A coroutine made under a bound that has ended.
        lua_sethook(L, nullptr, 0, 0);
        return;
    }
    budget->mUsed += lua_gethookcount(L);
    if (budget->mUsed <= budget->mLimit && !budget->mExceeded) return;
    if (!budget->mExceeded) {
        budget->mExceeded = true;
        // From now on every instruction fails, in this thread and in the
        // one the bound was set in: a script that caught the error goes no
        // further than its next instruction.
        lua_sethook(budget->mState, &CScriptBudget::Hook, LUA_MASKCOUNT, 1);
    }
    lua_sethook(L, &CScriptBudget::Hook, LUA_MASKCOUNT, 1);
    const int limit = budget->mLimit > INT_MAX ? INT_MAX : int(budget->mLimit);
    luaL_error(L, "the script was stopped: it ran past %d instructions", limit);
}

}  // namespace lua
}  // namespace wv
