#pragma once
struct lua_State;

namespace k7 {

// "CShape" (base "CWidgetComposition"), then "CFillShape" and "CSwitchShape"
// (base "CShape"), each held by the program's shared owner, and the function
// "PurgeShapes".
void RegisterShapeLua(lua_State* L);

}  // namespace k7
