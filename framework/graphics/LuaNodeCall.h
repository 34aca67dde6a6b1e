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

}  // namespace graphics
}  // namespace wv
