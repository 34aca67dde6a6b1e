/*
 * Binds the profile list and its profiles for Lua, with the single manager reached through the
 * function profile_manager. Text a script sets, whether a profile name or a picture id, passes
 * through PlayerName or HoldText before it reaches the profile, while reads go straight to the
 * members.
 */
#include "game/lua/ProfileLua.h"

#include "framework/lua/LuabindInclude.h"
#include "game/core/CProfileManager.h"
#include "game/core/PlayerText.h"

namespace k7 {

namespace {

// Returns a reference to the process-wide instance, so every script call reaches the same manager.
CProfileManager& ProfileManager() { return CProfileManager::Instance(); }

// Names and picture ids are stored as the game keeps them (PlayerText.h), so
// that "saves\state" reads back as it was written. False when the list is
// full (CProfileManager::kMaxProfiles).
bool HeldCreateProfile(CProfileManager& profiles, const std::string& name) {
    return profiles.CreateProfile(PlayerName(name));
}
void HeldSetName(CProfile& profile, const std::string& name) { profile.SetName(PlayerName(name)); }
// The index goes to the profile unchanged; only the image text is held to kMaxStoredTextBytes.
void HeldSetGodImage(CProfile& profile, unsigned index, const std::string& image) {
    profile.SetGodImage(index, HoldText(image, kMaxStoredTextBytes));
}

}  // namespace

luabind::scope ProfileLuaClasses() {
    // GetProfile and SetCurrentProfile each have one overload taking an index and one taking a
    // name. The explicit member-pointer types select each, and luabind chooses between them by
    // whether the script passes a number or a string, as in GetProfile(0) or GetProfile("name").
    std::shared_ptr<CProfile> (CProfileManager::*byIndex)(unsigned) const = &CProfileManager::GetProfile;
    std::shared_ptr<CProfile> (CProfileManager::*byName)(const std::string&) const = &CProfileManager::GetProfile;
    void (CProfileManager::*setByIndex)(unsigned) = &CProfileManager::SetCurrentProfile;
    void (CProfileManager::*setByName)(const std::string&) = &CProfileManager::SetCurrentProfile;
    // Neither class gets a constructor binding, so scripts reach profiles only through the
    // manager.
    return luabind::class_<CProfile>("CProfile")
            .def("PrepareSave", &CProfile::PrepareSave)
            .def("IsSaved", &CProfile::IsSaved)
            .def("ClearSave", &CProfile::ClearSave)
            .def("GetSaveFileNum", &CProfile::GetSaveFileNum)
            .def("SetName", &HeldSetName)
            .def("GetName", &CProfile::GetName)
            .def("IsHintsEnabled", &CProfile::IsHintsEnabled)
            .def("EnableHints", &CProfile::EnableHints)
            .def("SetGodImage", &HeldSetGodImage)
            .def("GetGodImage", &CProfile::GetGodImage),
        luabind::class_<CProfileManager>("CProfileManager")
            .def("CreateProfile", &HeldCreateProfile)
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
