#pragma once
// The binding layer and Lua, with shared pointers as holders of program objects.
#include <luabind/luabind.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
