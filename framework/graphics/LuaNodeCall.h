#pragma once
// Calls of Lua functions with a particle node as their first argument. A node
// owned by shared pointers goes to Lua as a shared owner, so that a script
// that keeps it keeps it alive. Included only by files that call Lua.
#include <string>

#include "framework/graphics/CParticleNode.h"
#include "framework/lua/CallLuaFunction.h"

namespace wv {
namespace graphics {

// Whether the machine can run anything now (it exists and its state is open).
inline bool CanCall(lua::CLua* machine) { return machine && machine->GetState(); }

template <typename... Args>
bool CallWithNode(lua::CLua* machine, const std::string& function, CParticleNode& node, const Args&... args) {
    if (const ParticleNodePtr owner = node.weak_from_this().lock())
        return lua::CallLuaFunction(machine, function, owner, args...);
    return lua::CallLuaFunction(machine, function, &node, args...);
}

// One more call of a function that a particle calls again and again (on every
// update or emission). A call that fails is reported by the machine every
// time, as every script error is, and the next one is made all the same, so a
// function the scripts fix runs again. Only a function the scripts have not
// defined is reported once: `missing` then skips the calls, looking the name
// up each time, until the scripts define it (as a Lua window does with its
// handlers), so that a missing name does not put up its report on every
// update.
template <typename Call>
void CallAgain(lua::CLua* machine, const std::string& function, bool& missing, Call&& call) {
    if (missing) {
        if (!lua::IsGlobalFunction(machine, function)) return;
        missing = false;
    }
    if (!call()) missing = !lua::IsGlobalFunction(machine, function);
}

}  // namespace graphics
}  // namespace wv
