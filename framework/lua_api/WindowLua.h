#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CBaseWindow" and "CLuaWindow", and the down-casts "ConvertToCLuaWindow"
// and "ConvertToCBaseWindow".
void RegisterWindowLua(lua_State* L);

}  // namespace lua
}  // namespace wv
