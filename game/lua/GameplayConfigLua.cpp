/*
 * Builds the Lua classes for gameplay configuration: a config sheet constructed from one int that
 * loads, enumerates and hands out rows, each row read one parameter at a time.
 */
#include "game/lua/GameplayConfigLua.h"

#include "framework/lua/LuabindInclude.h"
#include "game/core/CGameplayConfig.h"

namespace k7 {

luabind::scope GameplayConfigLuaClasses() {
    using Row = CGameplayConfig::CConfig;
    // A row returned by GetConfig depends on argument 1, the sheet it was called on, so Lua keeps
    // that sheet alive for as long as the row is referenced.
    const auto keepsSheet = luabind::dependency(luabind::result, _1);
    return luabind::class_<Row>("CGameplayConfigCConfig")
            .def("GetParameter", &Row::GetParameter),
        luabind::class_<CGameplayConfig>("CGameplayConfig")
            .def(luabind::constructor<int>())
            .def("LoadConfig", &CGameplayConfig::LoadConfig)
            .def("EnumConfigs", &CGameplayConfig::EnumConfigs)
            .def("GetConfig", &CGameplayConfig::GetConfig, keepsSheet);
}

}  // namespace k7
