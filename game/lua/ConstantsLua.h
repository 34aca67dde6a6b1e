#pragma once
struct lua_State;

namespace k7 {

// The constants store's functions: "get_color", "get_string" and
// "get_number" (group, name) and "load_constants" (file).
void RegisterConstantsLua(lua_State* L);

}  // namespace k7
