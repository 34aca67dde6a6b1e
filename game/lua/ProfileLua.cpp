#include "game/lua/ProfileLua.h"

#include "framework/lua/LuabindInclude.h"
#include "game/core/CProfileManager.h"

namespace k7 {

namespace {

CProfileManager& ProfileManager() { return CProfileManager::Instance(); }

}  // namespace

luabind::scope ProfileLuaClasses() {
    std::shared_ptr<CProfile> (CProfileManager::*byIndex)(unsigned) const = &CProfileManager::GetProfile;
    std::shared_ptr<CProfile> (CProfileManager::*byName)(const std::string&) const = &CProfileManager::GetProfile;
    void (CProfileManager::*setByIndex)(unsigned) = &CProfileManager::SetCurrentProfile;
    void (CProfileManager::*setByName)(const std::string&) = &CProfileManager::SetCurrentProfile;
    return luabind::class_<CProfile>("CProfile")
            .def("PrepareSave", &CProfile::PrepareSave)
            .def("IsSaved", &CProfile::IsSaved)
            .def("ClearSave", &CProfile::ClearSave)
            .def("GetSaveFileNum", &CProfile::GetSaveFileNum)
            .def("SetName", &CProfile::SetName)
            .def("GetName", &CProfile::GetName)
            .def("IsHintsEnabled", &CProfile::IsHintsEnabled)
            .def("EnableHints", &CProfile::EnableHints)
            .def("SetGodImage", &CProfile::SetGodImage)
            .def("GetGodImage", &CProfile::GetGodImage),
        luabind::class_<CProfileManager>("CProfileManager")
            .def("CreateProfile", &CProfileManager::CreateProfile)
            .def("DeleteProfile", &CProfileManager::DeleteProfile)
            .def("EnumProfiles", &CProfileManager::EnumProfiles)
            .def("GetCurrentProfile", &CProfileManager::GetCurrentProfile)
            .def("GetProfile", byIndex)
            .def("GetProfile", byName)
            .def("SetCurrentProfile", setByIndex)
            .def("SetCurrentProfile", setByName);
}

luabind::scope ProfileLuaFunctions() { return luabind::def("profile_manager", &ProfileManager); }

}  // namespace k7
