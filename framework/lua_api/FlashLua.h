#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CFlashWidget" and "CFlashHintWidget" (a Lua window: registered after the
// windows), and the down-casts "ConvertToCFlashWidget" and
// "ConvertToCFlashHintWidget".
void RegisterFlashLua(lua_State* L);

}  // namespace lua
}  // namespace wv
