#pragma once
// The Lua functions that particles read from a saved game may call: a Lua
// action or a Lua emitter names a global function, and a saved game is
// outside input. Only the functions the scripts list for that role of a
// particle (framework/lua/SavedGameFunctions.h) are called:
//     saved_particle_functions = { actions = {"sparkle_trail"}, emitters = {} }
// A particle made by a script calls what the script names.
#include <string>

#include "framework/lua/SavedGameFunctions.h"

namespace wv {
namespace lua {
class CLua;
}

namespace graphics {

// Whether the machine lists `function` for that role (compared byte for byte).
bool IsParticleFunction(lua::CLua* machine, const std::string& function, lua::ParticleRole role);

// For a particle read from an archive not trusted with code: whether it may
// call `function` in that role. A name the scripts do not list is refused
// with one line on standard error naming `what` (the particle's kind) and
// the function.
bool MayCallFromArchive(lua::CLua* machine, const std::string& function, lua::ParticleRole role,
                        const char* what);

}  // namespace graphics
}  // namespace wv
