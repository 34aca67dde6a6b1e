#pragma once
struct lua_State;
namespace luabind {
struct scope;
}

namespace k7 {

// "CPlayer" with its operations and the gift kinds "gift_lotus",
// "gift_food" and "gift_aroma" as class constants. Scripts get the player
// from the game's events; they make none. For the application's registration
// (AppLuaApi.cpp), which puts it in order.
luabind::scope PlayerLuaClass();

}  // namespace k7
