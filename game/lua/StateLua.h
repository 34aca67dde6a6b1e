#pragma once
struct lua_State;
namespace luabind {
struct scope;
}

namespace k7 {

// "CAppState" (base "CLuaWindow": SetPause, IsPaused, GotFocus, LostFocus),
// "CMainMenu" and "CGame" (base "CAppState"; both made from a template and a
// Lua machine, either may be nil; CGame has SetNeedSaving), each held by the
// program's shared owner, and "ConvertToCGame".
void RegisterStateLua(lua_State* L);

// "CLuaLayerWidget" (base "CBaseWidget", made from an id and a layer), for
// the application's registration (AppLuaApi.cpp), which puts it in order.
luabind::scope LayerWidgetLuaClass();

}  // namespace k7
