#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CHyperlinkWidget" and "CLabelWidget" (with its flag constants), and the
// down-cast "ConvertToCLabelWidget".
void RegisterLabelLua(lua_State* L);

}  // namespace lua
}  // namespace wv
