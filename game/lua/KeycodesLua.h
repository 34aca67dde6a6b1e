#pragma once
struct lua_State;

namespace k7 {

// The table "keycodes": the key codes that key handlers receive, as
// KEYCODE_<NAME> fields (KEYCODE_SPACE = 32).
void RegisterKeycodesLua(lua_State* L);

}  // namespace k7
