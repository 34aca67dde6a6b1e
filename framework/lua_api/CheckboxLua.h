#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CCheckboxWidget" with its caption-position constants, and the down-cast
// "ConvertToCCheckboxWidget".
void RegisterCheckboxLua(lua_State* L);

}  // namespace lua
}  // namespace wv
