/*
 * Runs Lua for particle actions through the machine reference, which is looked up on every update.
 * The function action checks listed functions when read from an archive and lets CallAgain track a
 * missing definition.
 */
#include "framework/graphics/CLuaAction.h"

#include "framework/graphics/LuaNodeCall.h"
#include "framework/graphics/ParticleFunctions.h"

namespace wv {
namespace graphics {

void CLuaAction::Do(CParticleNode& node, float elapsed) {
    if (refused || function.empty()) return;
    lua::CLua* lua = machine.Get();
    if (!CanCall(lua)) return;
    // Refusal is sticky: once the function is found unlisted, no later update asks again.
    if (listedOnly && !MayCallFromArchive(lua, function, lua::ParticleRole::Action, "A particle's Lua action")) {
        refused = true;
        return;
    }
    CallAgain(lua, function, missing, [&] { return CallWithNode(lua, function, node, elapsed); });
}

void CLuaStringAction::Do(CParticleNode&, float elapsed) {
    // Inert text, read from an untrusted archive, is never run.
    if (!Advance(elapsed) || inert || code.empty()) return;
    lua::CLua* lua = machine.Get();
    if (!CanCall(lua)) return;
    lua->RunString(code);
}

}  // namespace graphics
}  // namespace wv
