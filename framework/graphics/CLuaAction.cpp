#include "framework/graphics/CLuaAction.h"

#include "framework/graphics/LuaNodeCall.h"

namespace wv {
namespace graphics {

void CLuaAction::Do(CParticleNode& node, float elapsed) {
    if (failed || function.empty()) return;
    lua::CLua* lua = machine.Get();
    if (!CanCall(lua)) return;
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
