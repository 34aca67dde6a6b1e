#pragma once
#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"

#include <exception>
#include <string>

namespace wv {
namespace lua {

namespace detail {
// Pushes the global `name`, fetched in protected mode (a script may guard
// undeclared globals with a metamethod that raises an error); on failure
// pushes Lua's message instead and returns false.
bool PushGlobal(lua_State* L, const std::string& name);
}  // namespace detail

// Calls the global Lua function `name` of the machine with the arguments
// converted by the binding layer (numbers, texts, booleans, objects of
// registered classes; shared pointers keep their object alive while Lua holds
// it). Every result is dropped. A failure is reported through the machine's
// OnError and the program carries on: a Lua error or a global that is not a
// function throws the binding layer's error ("lua runtime error") with Lua's
// message on the stack; any other exception (an argument of an unregistered
// class) is reported without a Lua message. The stack depth is the same
// afterwards in every case. Returns whether the call succeeded; a null or
// closed machine calls nothing.
template <typename... Args>
bool CallLuaFunction(CLua* machine, const std::string& name, const Args&... args) {
    if (!machine) return false;
    lua_State* L = machine->GetState();
    if (!L) return false;
    const int base = lua_gettop(L);
    try {
        // Both Lua failures leave Lua's message alone at base + 1.
        if (!detail::PushGlobal(L, name)) throw luabind::error(L);
        (luabind::detail::convert_to_lua(L, args), ...);
        if (lua_pcall(L, static_cast<int>(sizeof...(Args)), LUA_MULTRET, 0) != LUA_OK) throw luabind::error(L);
        lua_settop(L, base);
        return true;
    } catch (const luabind::error& e) {
        machine->ReportError(base, true, &e);
    } catch (const std::exception& e) {
        machine->ReportError(base, false, &e);
    }
    return false;
}

template <typename... Args>
bool CallLuaFunction(CLua& machine, const std::string& name, const Args&... args) {
    return CallLuaFunction(&machine, name, args...);
}

}  // namespace lua
}  // namespace wv
