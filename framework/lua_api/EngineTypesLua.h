#pragma once
struct lua_State;

namespace wv {
namespace lua {

// The engine and framework services scripts are handed: "BriskResourceManager",
// "CFont", "BriskFont", "BriskWidgetManager" and "CLua". None of them can be
// made by a script except CFont; the others come from the program as plain
// references.
void RegisterEngineTypesLua(lua_State* L);

}  // namespace lua
}  // namespace wv
