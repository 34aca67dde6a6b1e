#pragma once
struct lua_State;
namespace luabind {
struct scope;
}

namespace k7 {

// "CProfile" and "CProfileManager" with their operations, and the function
// "profile_manager" (the one manager of the process). Profiles reach scripts
// through the manager's shared owner, so a kept profile outlives its
// deletion from the list; a missing profile is nil. For the application's
// registration (AppLuaApi.cpp), which puts them in order.
luabind::scope ProfileLuaClasses();
luabind::scope ProfileLuaFunctions();

}  // namespace k7
