#pragma once
struct lua_State;

namespace k7 {

// "CSatisfactionView" (ShowSatisfaction, HideSatisfaction, SetSatisfaction),
// based on "CWidgetComposition" and made by templates only. Scripts reach a
// view through "ConvertToCSatisfactionView" (EngineLuaApi.h).
void RegisterSatisfactionLua(lua_State* L);

}  // namespace k7
