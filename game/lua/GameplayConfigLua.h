#pragma once
struct lua_State;

namespace k7 {

// "CGameplayConfigCConfig" (one row: GetParameter) and "CGameplayConfig"
// (made with a column count: LoadConfig, EnumConfigs, GetConfig). A row a
// script holds keeps its spreadsheet alive.
void RegisterGameplayConfigLua(lua_State* L);

}  // namespace k7
