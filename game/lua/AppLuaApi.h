#pragma once
struct lua_State;

namespace k7 {

// The game application's side of the scripts' interface, registered after
// the rest of the game's (GameLuaApi.cpp). The classes, in this order:
// "CLuaLayerWidget", "CGlowGodWidget", "CPlayer", "CRecords",
// "CRecordsRecord", "CProfile", "CProfileManager", "CApplication" (base
// "BriskBriskAppBase": ChangeState, PauseState, RefreshPointer, Shutdown,
// Minimize, Save, Load, IsCheatsEnabled), "CIntVector" (made from nothing or from x and y),
// "CGameplayConfigCConfig", "CGameplayConfig", "CCursor", "CSceneLoader",
// "CSceneDefinition", "CLifeScene", "CGodPlace"; then the functions
// "ShellExecute", "records_manager", "profile_manager", "play_sound" (by
// numeric id or by resource name), "scene_loader", "ConvertToCGlowGodWidget",
// "ConvertToCGodPlace", "ConvertToCCursor", "ConvertToCLifeScene"; last the
// player's file functions "write_text_file", "read_text_file" and
// "file_exists" (FileLua.h).
void RegisterApplicationLuaApi(lua_State* L);

}  // namespace k7
