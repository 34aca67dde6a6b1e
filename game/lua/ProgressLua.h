#pragma once
struct lua_State;
namespace luabind {
struct scope;
}

namespace k7 {

// "CShopButton" (DisableButton, Buy, SetFrontImage), based on
// "CWidgetComposition" and made by templates only, with "ConvertToCShopButton".
void RegisterShopButtonLua(lua_State* L);

// The gods, for the application's registration (AppLuaApi.cpp), which puts
// them in order: "CGlowGodWidget" (Flash, RemoveEternalFlash, DisableGlow,
// IsGlowDisabled) and "CGodPlace" (ShowGod, HideGod, StartLevel, EndLevel,
// Highlight, SetSatisfaction), both based on "CWidgetComposition" and made by
// templates only, and their casts "ConvertToCGlowGodWidget" and
// "ConvertToCGodPlace".
luabind::scope GlowGodLuaClass();
luabind::scope GodPlaceLuaClass();
luabind::scope GodLuaCasts();

}  // namespace k7
