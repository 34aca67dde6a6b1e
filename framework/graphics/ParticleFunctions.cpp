#include "framework/graphics/ParticleFunctions.h"

#include <cstdio>

#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"
#include "platform/TerminalText.h"

namespace wv {
namespace graphics {

const char* const kParticleFunctionsTable = "particle_functions";

bool IsParticleFunction(lua::CLua* machine, const std::string& function) {
    lua_State* L = machine ? machine->GetState() : nullptr;
    if (!L) return false;
    lua_getglobal(L, kParticleFunctionsTable);
    bool listed = false;
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, function.data(), function.size());
        lua_rawget(L, -2);
        listed = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return listed;
}

bool MayCallFromArchive(lua::CLua* machine, const std::string& function, const char* what) {
    if (IsParticleFunction(machine, function)) return true;
    const std::string name = platform::SafeTextForTerminal(function);
    std::fprintf(stderr,
                 "%s from a saved game not run: \"%s\" is not one of the functions the scripts list in %s\n", what,
                 name.c_str(), kParticleFunctionsTable);
    std::fflush(stderr);
    return false;
}

}  // namespace graphics
}  // namespace wv
