#pragma once
// The game's Lua interface: what the scripts of the general Lua machine see
// of the game, the engine and the framework. Lua sees each class under its
// name without namespace; the exact names are in the registration files
// beside this one.
namespace wv {
namespace lua {
class CLua;
}
}  // namespace wv

namespace k7 {

// Registers, on the machine's state (opened first when it is closed): the
// framework's interface, the game's own classes and functions, then the
// engine application's interface (RegisterEngineLuaApi) and the
// application's (RegisterApplicationLuaApi). Once per state; what the
// binding layer throws passes through.
void RegisterGameLuaApi(wv::lua::CLua& machine);

}  // namespace k7
