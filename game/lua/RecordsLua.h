#pragma once
struct lua_State;
namespace luabind {
struct scope;
}

namespace k7 {

// "CRecords" with its operations and constants, "CRecordsRecord" (a table
// entry, handed out read-only by GetRecord) and the function
// "records_manager" (the one records manager of the process), for the
// application's registration (AppLuaApi.cpp), which puts them in order.
luabind::scope RecordsLuaClasses();
luabind::scope RecordsLuaFunctions();

}  // namespace k7
