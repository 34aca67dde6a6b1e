#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CEditWidget" with its colour-slot constants, and the down-cast
// "ConvertToCEditWidget".
void RegisterEditLua(lua_State* L);

}  // namespace lua
}  // namespace wv
