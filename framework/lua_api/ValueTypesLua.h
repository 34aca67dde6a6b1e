#pragma once
struct lua_State;

namespace wv {
namespace lua {

// The value types scripts make and read: "CColor", "CIntInsets", "CFRect" and
// "CRect". Every one a script receives is a copy of its own.
void RegisterValueTypesLua(lua_State* L);

}  // namespace lua
}  // namespace wv
