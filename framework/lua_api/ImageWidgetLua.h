#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CImageWidget" and the down-cast "ConvertToCImageWidget".
void RegisterImageWidgetLua(lua_State* L);

}  // namespace lua
}  // namespace wv
