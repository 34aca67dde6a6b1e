/*
 * Exposes the constants store's lookups to scripts as four global functions, each forwarding group
 * and name to the store's single instance.
 */
#include "game/lua/ConstantsLua.h"

#include "framework/lua/LuabindInclude.h"
#include "game/core/CConstantsStore.h"

namespace k7 {

namespace {

Brisk::Color GetColor(const std::string& group, const std::string& name) {
    return CConstantsStore::Instance().GetColor(group, name);
}

std::string GetString(const std::string& group, const std::string& name) {
    return CConstantsStore::Instance().GetString(group, name);
}

// Returning a double hands the value to Lua as its own number type.
double GetNumber(const std::string& group, const std::string& name) {
    return CConstantsStore::Instance().GetNumber(group, name);
}

}  // namespace

void RegisterConstantsLua(lua_State* L) {
    luabind::module(L)[
        luabind::def("get_color", &GetColor),
        luabind::def("get_string", &GetString),
        luabind::def("get_number", &GetNumber),
        luabind::def("load_constants", &LoadConstants)
    ];
}

}  // namespace k7
