#pragma once
struct lua_State;

namespace k7 {

// "CShopButton" (DisableButton, Buy, SetFrontImage), based on
// "CWidgetComposition" and made by templates only, with "ConvertToCShopButton".
void RegisterShopButtonLua(lua_State* L);

// "CGlowGodWidget" (Flash, RemoveEternalFlash, DisableGlow, IsGlowDisabled)
// and "CGodPlace" (ShowGod, HideGod, StartLevel, EndLevel, Highlight,
// SetSatisfaction), both based on "CWidgetComposition" and made by templates
// only, with "ConvertToCGlowGodWidget" and "ConvertToCGodPlace".
void RegisterGodLua(lua_State* L);

}  // namespace k7
