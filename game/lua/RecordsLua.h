#pragma once
struct lua_State;

namespace k7 {

// "CRecords" with its operations and constants, "CRecordsRecord" (a table
// entry, handed out read-only by GetRecord) and the function
// "records_manager" (the one records manager of the process).
void RegisterRecordsLua(lua_State* L);

}  // namespace k7
