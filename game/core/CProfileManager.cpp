#include "game/core/CProfileManager.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>

#include <loki/Singleton.h>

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

std::list<std::shared_ptr<CProfile>>::const_iterator CProfileManager::Find(const std::string& name) const {
    return std::find_if(mProfiles.begin(), mProfiles.end(),
                        [&name](const std::shared_ptr<CProfile>& p) { return p->mName == name; });
}

void CProfileManager::CreateProfile(const std::string& name) {
    auto profile = std::make_shared<CProfile>(name);
    profile->mManager = this;
    mProfiles.push_back(profile);
    Changed();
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
    return *std::next(mProfiles.begin(), index);
}

std::shared_ptr<CProfile> CProfileManager::GetProfile(const std::string& name) const {
    auto it = Find(name);
    return it == mProfiles.end() ? nullptr : *it;
}

void CProfileManager::SetCurrentProfile(unsigned index) {
    if (index >= mProfiles.size()) return;
    mCurrent = *std::next(mProfiles.begin(), index);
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

std::vector<std::string> CProfileManager::FindSaveFiles(int number) const { return SaveFilesIn(mSavesFolder, number); }

void CProfileManager::Changed() {
    if (mChangeListener) mChangeListener();
}

}  // namespace k7
