#pragma once
struct lua_State;

namespace k7 {

// "BriskMusicInterface": the application's music object (its property
// mMusicInterface), whose operations answer with the program's music
// library, or silently when there is none.
void RegisterMusicLua(lua_State* L);

}  // namespace k7
