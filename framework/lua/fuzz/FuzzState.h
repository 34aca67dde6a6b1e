#pragma once
// The Lua state the persistence fuzz target and its seed generator share:
// base and coroutine libraries, the persistence library, and permanents both
// ways ("readPerms" maps keys to values, "writePerms" values to keys).
#include <lua.hpp>

#include "framework/lua/Persistence.h"

inline lua_State* NewFuzzState() {
    lua_State* L = luaL_newstate();
    luaL_requiref(L, "_G", luaopen_base, 1);
    luaL_requiref(L, LUA_COLIBNAME, luaopen_coroutine, 1);
    lua_pop(L, 2);
    wv::lua::OpenPersistenceLib(L);
    const char* permanents = R"(
        local make = function() return {} end
        local shared = {}
        readPerms = {make = make, shared = shared, [7] = 'seven'}
        writePerms = {[make] = 'make', [shared] = 'shared', seven = 7}
    )";
    if (luaL_dostring(L, permanents) != LUA_OK) __builtin_trap();
    return L;
}
