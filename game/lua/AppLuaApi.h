#pragma once
struct lua_State;

namespace k7 {

// The game application's side of the scripts' interface, in this order:
// "CLuaLayerWidget", "CPlayer", "CProfile" and "CProfileManager" with
// "profile_manager", the player's file functions "write_text_file",
// "read_text_file" and "file_exists" (FileLua.h), "CIntVector" (made from nothing or from x and y),
// "CApplication" (base "BriskBriskAppBase": ChangeState, PauseState,
// Shutdown, Minimize, Save, Load, IsCheatsEnabled), the functions
// "ShellExecute" and "play_sound" (by numeric id or by resource name), then
// the gameplay spreadsheets, "CCursor", then the scenes ("CSceneLoader",
// "CSceneDefinition", "CLifeScene", "scene_loader", "ConvertToCLifeScene").
// The record and god classes join here as they land.
void RegisterApplicationLuaApi(lua_State* L);

}  // namespace k7
