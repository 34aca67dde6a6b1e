#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CScrollWidget" and the down-cast "ConvertToCScrollWidget".
void RegisterScrollLua(lua_State* L);

}  // namespace lua
}  // namespace wv
