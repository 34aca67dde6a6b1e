#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CListWidget" with its colour-slot constants, and the down-cast
// "ConvertToCListWidget".
void RegisterListLua(lua_State* L);

}  // namespace lua
}  // namespace wv
