#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CBriskWidgetAgent", made on an engine widget manager.
void RegisterAgentLua(lua_State* L);

}  // namespace lua
}  // namespace wv
