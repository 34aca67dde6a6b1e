#pragma once
#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"

#include <exception>
#include <optional>
#include <string>

namespace wv {
namespace lua {

namespace detail {
// Pushes the global `name`, fetched in protected mode (a script may guard
// undeclared globals with a metamethod that raises an error); on failure
// pushes Lua's message instead and returns false.
bool PushGlobal(lua_State* L, const std::string& name);

// The call of the functions below; `text` (when not null) takes the call's
// first result when that is a string.
template <typename... Args>
bool CallGlobal(CLua* machine, const std::string& name, std::optional<std::string>* text, const Args&... args) {
    if (!machine) return false;
    lua_State* L = machine->GetState();
    if (!L) return false;
    const int base = lua_gettop(L);
    try {
        // Both Lua failures leave Lua's message alone at base + 1.
        if (!detail::PushGlobal(L, name)) throw luabind::error(L);
        (luabind::detail::convert_to_lua(L, args), ...);
        if (lua_pcall(L, static_cast<int>(sizeof...(Args)), LUA_MULTRET, 0) != LUA_OK) throw luabind::error(L);
        if (text && lua_gettop(L) > base && lua_type(L, base + 1) == LUA_TSTRING) {
            size_t length = 0;
            const char* first = lua_tolstring(L, base + 1, &length);
            text->emplace(first, length);
        }
        lua_settop(L, base);
        return true;
    } catch (const luabind::error& e) {
        machine->ReportError(base, true, &e);
    } catch (...) {
        lua_settop(L, base);
        throw;
    }
    return false;
}
}  // namespace detail

// Calls the global Lua function `name` of the machine with the arguments
// converted by the binding layer (numbers, texts, booleans, objects of
// registered classes; shared pointers keep their object alive while Lua holds
// it). Every result is dropped. A Lua error or a global that is not a
// function throws the binding layer's error ("lua runtime error") with Lua's
// message on the stack, which is reported through the machine's OnError. Any
// other exception (an argument of an unregistered class) is thrown on to the
// caller. The stack depth is the same afterwards in every case. Returns
// whether the call succeeded; a null or closed machine calls nothing.
template <typename... Args>
bool CallLuaFunctionOrThrow(CLua* machine, const std::string& name, const Args&... args) {
    return detail::CallGlobal(machine, name, nullptr, args...);
}

namespace detail {
// The call with every failure reported through the machine's OnError (one
// that is not Lua's own without a Lua message), so that the program carries on.
template <typename... Args>
bool CallReporting(CLua* machine, const std::string& name, std::optional<std::string>* text, const Args&... args) {
    if (!machine || !machine->GetState()) return false;
    const int base = lua_gettop(machine->GetState());
    try {
        return CallGlobal(machine, name, text, args...);
    } catch (const std::exception& e) {
        machine->ReportError(base, false, &e);
    }
    return false;
}
}  // namespace detail

// The same, with every failure reported through the machine's OnError (one
// that is not Lua's own without a Lua message), so that the program carries on.
template <typename... Args>
bool CallLuaFunction(CLua* machine, const std::string& name, const Args&... args) {
    return detail::CallReporting(machine, name, nullptr, args...);
}

template <typename... Args>
bool CallLuaFunction(CLua& machine, const std::string& name, const Args&... args) {
    return CallLuaFunction(&machine, name, args...);
}

// Whether the machine has a global function of that name now, looked up in
// protected mode as a call looks it up.
inline bool IsGlobalFunction(CLua* machine, const std::string& name) {
    lua_State* L = machine ? machine->GetState() : nullptr;
    if (!L) return false;
    const int top = lua_gettop(L);
    const bool found = detail::PushGlobal(L, name) && lua_isfunction(L, -1);
    lua_settop(L, top);
    return found;
}

// Like CallLuaFunction, for a function that answers with a text: `text` is
// set when the call succeeded and its first result is a string, and left
// empty otherwise.
template <typename... Args>
bool CallLuaFunctionForText(CLua& machine, std::optional<std::string>& text, const std::string& name,
                            const Args&... args) {
    return detail::CallReporting(&machine, name, &text, args...);
}

}  // namespace lua
}  // namespace wv
