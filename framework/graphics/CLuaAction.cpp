#include "framework/graphics/CLuaAction.h"

#include "framework/graphics/LuaNodeCall.h"
#include "framework/graphics/ParticleFunctions.h"

namespace wv {
namespace graphics {

void CLuaAction::Do(CParticleNode& node, float elapsed) {
    if (failed || function.empty()) return;
    lua::CLua* lua = machine.Get();
    if (!CanCall(lua)) return;
    if (listedOnly && !MayCallFromArchive(lua, function, lua::ParticleRole::Action, "A particle's Lua action")) {
        failed = true;
        return;
    }
    failed = !CallWithNode(lua, function, node, elapsed);
}

void CLuaStringAction::Do(CParticleNode&, float elapsed) {
    if (!Advance(elapsed) || failed || inert || code.empty()) return;
    lua::CLua* lua = machine.Get();
    if (!CanCall(lua)) return;
    failed = !lua->RunString(code);
}

}  // namespace graphics
}  // namespace wv
