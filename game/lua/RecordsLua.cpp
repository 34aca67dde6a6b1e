/*
 * Binds the records table for Lua: the process-wide CRecords reached through records_manager, its
 * entries as CRecordsRecord, and its limits, update states and failure codes as class constants.
 * Adding and renaming pass the name, and the level when adding, through the game's text holding
 * first; scores, gems, satisfaction and places go to CRecords unchanged.
 */
#include "game/lua/RecordsLua.h"

#include "framework/lua/LuabindInclude.h"
#include "game/core/PlayerText.h"
#include "game/records/CRecords.h"

namespace k7 {

namespace {

// Returns the single instance by reference, so every call from a script reaches the same table.
CRecords& RecordsManager() { return CRecords::Instance(); }

// Names and levels are stored as the game keeps them (PlayerText.h), so that
// "saves\state" reads back as it was written.
int HeldAddRecord(CRecords& records, const std::string& name, int score, const std::string& level, int gems,
              float satisfaction) {
    // Only the name and the level are held; score, gems and satisfaction pass through untouched,
    // and AddRecord's int result goes back to the script.
    return records.AddRecord(PlayerName(name), score, HoldText(level, kMaxStoredTextBytes), gems, satisfaction);
}

// The place goes to RenameRecord as given, and its bool result returns to the script unchanged.
bool HeldRenameRecord(CRecords& records, unsigned place, const std::string& name) {
    return records.RenameRecord(place, PlayerName(name));
}

}  // namespace

luabind::scope RecordsLuaClasses() {
    using luabind::value;
    using Record = CRecords::Record;
    // The enum holds three groups of values by name prefix: the max_ limits, the update states and
    // the failure_ codes. Scripts can then compare results against names such as failure_none
    // without knowing their numbers.
    return luabind::class_<CRecords>("CRecords")
            .def("AddRecord", &HeldAddRecord)
            .def("RenameRecord", &HeldRenameRecord)
            .def("GetRecord", &CRecords::GetRecord)
            .def("UpdateOnlineScores", &CRecords::UpdateOnlineScores)
            .def("IsUpdateComplete", &CRecords::IsUpdateComplete)
            .def("GetUpdateFailure", &CRecords::GetUpdateFailure)
            .def("AbortOnlineUpdate", &CRecords::AbortOnlineUpdate)
            .def("ClearRecords", &CRecords::ClearRecords)
            .def("SetUrl", &CRecords::SetUrl)
            .def("IsOnlineAvailable", &CRecords::IsOnlineAvailable)
            .enum_("constants")[value("max_local", CRecords::max_local), value("max_daily", CRecords::max_daily),
                                value("max_global", CRecords::max_global),
                                value("not_started", CRecords::not_started),
                                value("not_completed", CRecords::not_completed),
                                value("complete_success", CRecords::complete_success),
                                value("complete_failure", CRecords::complete_failure),
                                value("failure_none", CRecords::failure_none),
                                value("failure_unreachable", CRecords::failure_unreachable),
                                value("failure_bad_reply", CRecords::failure_bad_reply),
                                value("failure_aborted", CRecords::failure_aborted),
                                value("failure_no_answer", CRecords::failure_no_answer)],
        luabind::class_<Record>("CRecordsRecord")
            .def_readwrite("name", &Record::name)
            .def_readwrite("score", &Record::score)
            .def_readwrite("level", &Record::level)
            .def_readwrite("gems", &Record::gems)
            .def_readwrite("satisfaction", &Record::satisfaction)
            .def_readwrite("generated", &Record::generated)
            .def_readwrite("sended", &Record::sended);
}

// Bound as a free function, so scripts call records_manager() to reach the instance; CRecords
// itself has no constructor binding.
luabind::scope RecordsLuaFunctions() { return luabind::def("records_manager", &RecordsManager); }

}  // namespace k7
