/*
 * Calls a Lua function to emit particles once the time since the last emission reaches the
 * interval. Update accumulates time and Emit consumes it, so Emit depends on Update having
 * advanced the clock. Both emitters share the archive check and the missing-function tracking of
 * CallAgain.
 */
#include "framework/graphics/CLuaEmitter.h"

#include "framework/graphics/LuaNodeCall.h"
#include "framework/graphics/ParticleFunctions.h"

namespace wv {
namespace graphics {

const char* const CLuaParamStringEmitter::kGeneralMachineId = "general lua machine";

void CLuaEmitter::Emit(CParticleNode& node) {
    if (!active || time < interval) return;
    // The clock restarts before any check, so an emission that cannot call, lacking a machine or a
    // function, still spends its interval.
    time = 0.0f;
    lua::CLua* lua = machine.Get();
    if (refused || function.empty() || !CanCall(lua)) return;
    if (listedOnly && !MayCallFromArchive(lua, function, lua::ParticleRole::Emitter, "A particle's Lua emitter")) {
        refused = true;
        return;
    }
    CallAgain(lua, function, missing, [&] { return CallWithNode(lua, function, node); });
}

void CLuaParamStringEmitter::Emit(CParticleNode& node) {
    if (!active || time < interval) return;
    time = 0.0f;
    lua::CLua* lua = machine.Get();
    // Calls only while this machine is the one currently found under the general id; any other
    // machine or none skips the emission.
    if (refused || !lua || lua != lua::CLua::Find(kGeneralMachineId)) return;
    if (function.empty() || parameter.empty() || !CanCall(lua)) return;
    // Refusal is sticky here as well: an unlisted function is never asked about again.
    if (listedOnly && !MayCallFromArchive(lua, function, lua::ParticleRole::Emitter, "A particle's Lua emitter")) {
        refused = true;
        return;
    }
    CallAgain(lua, function, missing, [&] { return CallWithNode(lua, function, node, parameter); });
}

}  // namespace graphics
}  // namespace wv
