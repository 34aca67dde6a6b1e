#pragma once
struct lua_State;

namespace k7 {

// The amulets: "CAmuletPlace" (base "CWidgetComposition"; made by templates
// only) with "ConvertToCAmuletPlace", and "CAmulet" (a copy of the
// catalogue's amulet with an id) with the class function LoadAmulets.
void RegisterAmuletLua(lua_State* L);

}  // namespace k7
