#pragma once
struct lua_State;
namespace luabind {
struct scope;
}

namespace k7 {

// "CGameplayConfigCConfig" (one row: GetParameter) and "CGameplayConfig"
// (made with a column count: LoadConfig, EnumConfigs, GetConfig). A row a
// script holds keeps its spreadsheet alive. For the application's
// registration (AppLuaApi.cpp), which puts them in order.
luabind::scope GameplayConfigLuaClasses();

}  // namespace k7
