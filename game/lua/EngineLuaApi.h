#pragma once
struct lua_State;

namespace k7 {

// The engine's side of the scripts' interface: "BriskBriskAppBase" (the
// engine application: loading progress, volumes, custom cursors, screen
// mode, 3D questions, Shutdown, and the properties mForceFullscreen,
// mCustomCursorsEnabled, mIsWindowed, mResourceManager, mMusicInterface) and
// "CFloatVector". The particle and amulet classes join here as they land.
void RegisterEngineLuaApi(lua_State* L);

}  // namespace k7
