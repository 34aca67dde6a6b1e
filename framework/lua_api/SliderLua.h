#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CSliderWidget" and the down-cast "ConvertToCSliderWidget".
void RegisterSliderLua(lua_State* L);

}  // namespace lua
}  // namespace wv
