#pragma once
// The Lua functions that objects read from a saved game may call. A saved
// game names functions of the scripts (a window's update, key and action
// handlers, a particle's Lua action or emitter), and it is outside input:
// its names would otherwise reach any function of the scripts (one that
// quits the game, one that deletes the saved game). The content lists the
// functions a saved game may name in the global table "saved_game_functions"
// of the machine, as keys with a true value:
//     saved_game_functions = { game_update = true, on_game_menu = true }
// The table of the older name "particle_functions" counts as well. What a
// script or a template names itself is called as it stands.
#include <string>

namespace wv {
namespace lua {

class CLua;

extern const char* const kSavedGameFunctionsTable;  // "saved_game_functions"
extern const char* const kParticleFunctionsTable;   // "particle_functions"

// Whether one of the machine's two tables lists `function` (compared byte
// for byte); false without a machine.
bool IsSavedGameFunction(CLua* machine, const std::string& function);

}  // namespace lua
}  // namespace wv
