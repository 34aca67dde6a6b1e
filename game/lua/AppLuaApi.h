#pragma once
struct lua_State;

namespace k7 {

// The game application's side of the scripts' interface: "CIntVector",
// "CApplication" (base "BriskBriskAppBase": ChangeState, PauseState,
// Shutdown, Minimize, Save, Load, IsCheatsEnabled) and the functions
// "ShellExecute" and "play_sound" (by numeric id or by resource name). The
// player, profile, record, scene and god classes join here as they land.
void RegisterApplicationLuaApi(lua_State* L);

}  // namespace k7
