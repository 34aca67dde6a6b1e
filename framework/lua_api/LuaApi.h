#pragma once
// The framework's Lua interface: the classes and functions scripts use to
// build and drive the widget tree. Lua sees each class under its name
// without namespace; the exact names, constructors and methods are in the
// registration files beside this one.
struct lua_State;

namespace wv {
namespace lua {

// Registers the widget base classes, the engine types the framework hands
// out, the Lua machine, images, value types, templates and the string table,
// then calls RegisterWidgetLuaApi. Once per state, before the game registers
// its own classes (the game registers CIntVector and CFloatVector).
void RegisterGuiLuaApi(lua_State* L);

// Registers the cursor functions, the concrete widget and window classes and
// their down-casts. Needs the base classes of RegisterGuiLuaApi: throws
// std::logic_error on a state that does not have them.
void RegisterWidgetLuaApi(lua_State* L);

}  // namespace lua
}  // namespace wv
