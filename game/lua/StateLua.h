#pragma once
struct lua_State;

namespace k7 {

// "CAppState" (base "CLuaWindow", held by the program's shared owner) with
// SetPause, IsPaused, GotFocus and LostFocus.
void RegisterStateLua(lua_State* L);

}  // namespace k7
