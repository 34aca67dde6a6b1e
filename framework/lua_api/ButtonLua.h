#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CButtonWidget" with its state constants, and the down-cast
// "ConvertToCButtonWidget".
void RegisterButtonLua(lua_State* L);

}  // namespace lua
}  // namespace wv
