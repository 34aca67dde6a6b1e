#pragma once
struct lua_State;

namespace k7 {

// "CProfile" and "CProfileManager" with their operations, and the function
// "profile_manager" (the one manager of the process). Profiles reach scripts
// through the manager's shared owner, so a kept profile outlives its
// deletion from the list; a missing profile is nil.
void RegisterProfileLua(lua_State* L);

}  // namespace k7
