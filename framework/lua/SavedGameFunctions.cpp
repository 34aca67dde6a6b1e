#include "framework/lua/SavedGameFunctions.h"

#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"

namespace wv {
namespace lua {

const char* const kSavedGameFunctionsTable = "saved_game_functions";
const char* const kParticleFunctionsTable = "particle_functions";

namespace {

bool ListedIn(lua_State* L, const char* table, const std::string& function) {
    lua_getglobal(L, table);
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

}  // namespace

bool IsSavedGameFunction(CLua* machine, const std::string& function) {
    lua_State* L = machine ? machine->GetState() : nullptr;
    if (!L) return false;
    return ListedIn(L, kSavedGameFunctionsTable, function) || ListedIn(L, kParticleFunctionsTable, function);
}

}  // namespace lua
}  // namespace wv
