#pragma once
struct lua_State;

namespace k7 {

// The engine's side of the scripts' interface: "BriskBriskAppBase" (the
// engine application: loading progress, volumes, custom cursors, screen
// mode, 3D questions, Shutdown, and the properties mForceFullscreen,
// mCustomCursorsEnabled, mIsWindowed, and the read-only mResourceManager and
// mMusicInterface), "CFloatVector" (with + - * / and unary minus, Dot,
// Magnitude, MagnitudeSquared, Normalize, Perp), the particle system
// (ParticleLua.h), the amulets (AmuletLua.h) and "ConvertToCSatisfactionView".
// The casts answer nil for a widget of another class.
void RegisterEngineLuaApi(lua_State* L);

}  // namespace k7
