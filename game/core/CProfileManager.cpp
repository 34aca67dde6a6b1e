#include "game/core/CProfileManager.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include <loki/Singleton.h>

#include "framework/data/CStringTable.h"
#include "game/core/PlayerText.h"
#include "platform/DataPath.h"

namespace k7 {

namespace {

const char* const kDefaultSavesFolder = "saves";

// "2" and "2.<anything>" belong to number 2, as the pattern "2.*" matches them.
bool IsSaveFileOf(const std::string& name, const std::string& number) {
    return name.compare(0, number.size(), number) == 0 &&
           (name.size() == number.size() || name[number.size()] == '.');
}

// "2.damaged", "2.lua.damaged-3": a file that could not be read, set aside
// (DamagedFile.h) with the word that it is kept. It is the player's to look
// at or remove: a new saved game neither deletes it nor counts it as a
// saved game of its number.
bool IsSetAside(const std::string& name) {
    const size_t at = name.rfind(".damaged");
    if (at == std::string::npos) return false;
    const std::string rest = name.substr(at + 8);
    return rest.empty() ||
           (rest.size() > 1 && rest[0] == '-' && rest.find_first_not_of("0123456789", 1) == std::string::npos);
}

std::vector<std::string> SaveFilesIn(const std::string& savesFolder, int number) {
    std::vector<std::string> files;
    const std::string folder = platform::FilePath(savesFolder);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return files;
    const std::string digits = std::to_string(number);
    while (dirent* e = ::readdir(dir)) {
        if (!IsSaveFileOf(e->d_name, digits) || IsSetAside(e->d_name)) continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) files.push_back(path);
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// ---- CProfile ----

CProfile::CProfile() = default;

CProfile::CProfile(const std::string& name) : mName(name) {}

void CProfile::PrepareSave() {
    if (mSaveFileNum != 0) return;
    std::set<int> used;
    used.insert(mSaveFileNum);
    if (mManager)
        for (const auto& profile : mManager->mProfiles) used.insert(profile->mSaveFileNum);
    const std::string folder = mManager ? mManager->mSavesFolder : kDefaultSavesFolder;
    // A number whose files are on disk already (left by a run that could not
    // write its profiles) would hand this profile someone else's saved game.
    int number = 1;
    while (used.count(number) || !SaveFilesIn(folder, number).empty()) ++number;
    mSaveFileNum = number;
    Changed();
}

void CProfile::ClearSave() {
    DeleteSaveFiles();
    Changed();
}

void CProfile::DeleteSaveFiles() {
    const int number = mSaveFileNum;
    mSaveFileNum = 0;
    for (const std::string& path : SaveFilesIn(mManager ? mManager->mSavesFolder : kDefaultSavesFolder, number))
        ::unlink(path.c_str());
}

void CProfile::SetName(const std::string& name) {
    mName = name;
    Changed();
}

void CProfile::EnableHints(bool enable) {
    mHintsEnabled = enable;
    Changed();
}

void CProfile::SetGodImage(unsigned index, const std::string& image) {
    mGodImages.at(index) = image;
    Changed();
}

std::string CProfile::GetGodImage(unsigned index) const { return mGodImages.at(index); }

void CProfile::Changed() {
    if (mManager) mManager->Changed();
}

// ---- CProfileManager ----

CProfileManager& CProfileManager::Instance() { return Loki::SingletonHolder<CProfileManager>::Instance(); }

CProfileManager::CProfileManager() = default;

CProfileManager::~CProfileManager() {
    for (auto& profile : mProfiles) profile->mManager = nullptr;
}

std::vector<std::shared_ptr<CProfile>>::const_iterator CProfileManager::Find(const std::string& name) const {
    return std::find_if(mProfiles.begin(), mProfiles.end(),
                        [&name](const std::shared_ptr<CProfile>& p) { return p->mName == name; });
}

bool CProfileManager::CreateProfile(const std::string& name) {
    if (mProfiles.size() >= size_t(kMaxProfiles)) return false;
    auto profile = std::make_shared<CProfile>(name);
    profile->mManager = this;
    mProfiles.push_back(profile);
    Changed();
    return true;
}

void CProfileManager::DeleteProfile(const std::string& name) {
    auto it = Find(name);
    if (it == mProfiles.end()) return;
    std::shared_ptr<CProfile> profile = *it;
    if (mCurrent == profile) mCurrent.reset();
    profile->DeleteSaveFiles();
    profile->mManager = nullptr;
    mProfiles.erase(it);
    Changed();
}

std::shared_ptr<CProfile> CProfileManager::GetProfile(unsigned index) const {
    if (index >= mProfiles.size()) return nullptr;
    return mProfiles[index];
}

std::shared_ptr<CProfile> CProfileManager::GetProfile(const std::string& name) const {
    auto it = Find(name);
    return it == mProfiles.end() ? nullptr : *it;
}

void CProfileManager::SetCurrentProfile(unsigned index) {
    if (index >= mProfiles.size()) return;
    mCurrent = mProfiles[index];
    Changed();
}

void CProfileManager::SetCurrentProfile(const std::string& name) {
    auto it = Find(name);
    if (it == mProfiles.end()) return;
    mCurrent = *it;
    Changed();
}

void CProfileManager::ReplaceProfiles(CProfileManager& loaded) {
    for (auto& profile : mProfiles) profile->mManager = nullptr;
    mProfiles.clear();
    mProfiles.swap(loaded.mProfiles);
    for (auto& profile : mProfiles) profile->mManager = this;
    mCurrent = std::move(loaded.mCurrent);
    loaded.mCurrent.reset();
}

namespace {

// `base` and " <number>", cut so that the whole is a name the name box takes.
std::string NumberedName(const std::string& base, int number) {
    const std::string suffix = (base.empty() ? "" : " ") + std::to_string(number);
    std::string cut = base.substr(0, kMaxPlayerNameBytes - std::min(suffix.size(), kMaxPlayerNameBytes));
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return PlayerName(cut + suffix);
}

}  // namespace

std::string CProfileManager::Mend() {
    const std::string firstName = PlayerName(wv::gui::CStringTable::Instance().GetString(98));
    std::set<std::string> names;  // every name the file holds: a new name takes none of them
    for (const auto& profile : mProfiles) names.insert(profile->mName);
    std::set<std::string> kept;
    std::map<std::string, int> nextNumber;
    std::set<int32_t> numbers;
    size_t renamed = 0, unnumbered = 0;
    std::string example;
    for (const auto& profile : mProfiles) {
        CProfile& p = *profile;
        const std::string before = p.mName;
        const std::string base = p.mName.empty() ? firstName : p.mName;
        // An empty name takes the first player's only when no player has it.
        if (!kept.count(base) && (!p.mName.empty() || !names.count(base))) {
            p.mName = base;
        } else {
            // Numbers go on from the last one given to the name, so that
            // many players of one name take one pass.
            int& next = nextNumber.emplace(base, 2).first->second;
            for (;; ++next) {
                const std::string name = NumberedName(base, next);
                if (!names.count(name) && !kept.count(name)) {
                    p.mName = name;
                    break;
                }
            }
        }
        kept.insert(p.mName);
        if (p.mName != before) {
            if (++renamed == 1) example = "\"" + before + "\" is now \"" + p.mName + "\"";
        }
        if (p.mSaveFileNum != 0 && !numbers.insert(p.mSaveFileNum).second) {
            p.mSaveFileNum = 0;
            ++unnumbered;
        }
    }
    std::string said;
    if (renamed)
        said = std::to_string(renamed) + " player(s) renamed, since an earlier player had the name or it was empty (" +
               example + ")";
    if (unnumbered) {
        if (!said.empty()) said += "; ";
        said += std::to_string(unnumbered) +
                " player(s) without a saved game, since an earlier player had the same save number";
    }
    return said;
}

std::vector<std::string> CProfileManager::FindSaveFiles(int number) const { return SaveFilesIn(mSavesFolder, number); }

void CProfileManager::Changed() {
    if (mChangeListener) mChangeListener();
}

}  // namespace k7
