#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CBaseWidget" and "CWidgetComposition".
void RegisterWidgetBaseLua(lua_State* L);

}  // namespace lua
}  // namespace wv
