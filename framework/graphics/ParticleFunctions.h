#pragma once
// The Lua functions that particles read from a saved game may call: a Lua
// action or a Lua emitter names a global function, and a saved game is
// outside input. Only the functions the scripts list for saved games
// (framework/lua/SavedGameFunctions.h) are called:
//     saved_game_functions = { sparkle_trail = true }
// A particle made by a script calls what the script names.
#include <string>

namespace wv {
namespace lua {
class CLua;
}

namespace graphics {

// Whether the machine lists `function` for saved games (compared byte for byte).
bool IsParticleFunction(lua::CLua* machine, const std::string& function);

// For a particle read from an archive not trusted with code: whether it may
// call `function`. A name the scripts do not list is refused with one line
// on standard error naming `what` (the particle's kind) and the function.
bool MayCallFromArchive(lua::CLua* machine, const std::string& function, const char* what);

}  // namespace graphics
}  // namespace wv
