#pragma once
struct lua_State;

namespace k7 {

// "CPlayer" with its operations and the gift kinds "gift_lotus",
// "gift_food" and "gift_aroma" as class constants. Scripts get the player
// from the game's events; they make none.
void RegisterPlayerLua(lua_State* L);

}  // namespace k7
