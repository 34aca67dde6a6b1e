#pragma once
// Profiles: several people can play on one machine, each with a name, a hints
// switch, the god pictures chosen for the game and a save-file number that
// names the profile's saved game "saves\<number>" (with its companion
// "saves\<number>.lua"). The profile manager keeps the list, in creation
// order, and which profile is current.
//
// Profiles are held by shared pointers: a profile handed out (to Lua) stays a
// valid object after it is deleted from the list; it then belongs to no
// manager, and changing it changes nothing the game keeps.
//
// Profiles are made by typing a name on the Players screen, so one machine
// has a handful; the list is bounded at kMaxProfiles, far above that, so that
// a file of players can be read and the Players screen shown at once (a file
// holding more was not written by the game). The game keeps names unique
// (the Players screen refuses a name that is taken), since players are looked
// up, chosen and deleted by name, and save-file numbers other than 0 unique
// (PrepareSave): a file that breaks either is mended as it is read (Mend).
//
// The process-wide manager is created on first use (empty, no current
// profile) and destroyed at exit; using it afterwards throws std::logic_error
// "Dead Reference Detected". The list is read from and written to
// "saves\state" (StateFile.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ArchiveAccess.h"

namespace k7 {

class CProfileManager;

class CProfile {
public:
    static constexpr unsigned kGodImages = 4;

    // An unnamed profile (for reading from an archive).
    CProfile();
    // A new profile: no saved game, hints on, four empty god images.
    explicit CProfile(const std::string& name);

    // Gives a profile without a number the smallest number >= 1 that no
    // profile of its manager uses and that names no file in the saves folder
    // already (files set aside as damaged do not count); a profile with a
    // number keeps it.
    void PrepareSave();
    bool IsSaved() const { return mSaveFileNum != 0; }
    // Deletes the profile's saved files (the number alone, or the number and
    // any extension) and sets the number to 0. Files set aside as damaged
    // ("<number>.damaged", "<number>.lua.damaged-2", ...) are kept, as their
    // message said. No message when nothing is found or a deletion fails.
    void ClearSave();
    int GetSaveFileNum() const { return mSaveFileNum; }

    void SetName(const std::string& name);
    std::string GetName() const { return mName; }
    bool IsHintsEnabled() const { return mHintsEnabled; }
    void EnableHints(bool enable);
    // Throw std::out_of_range outside the god images (0..3 for a new profile).
    void SetGodImage(unsigned index, const std::string& image);
    std::string GetGodImage(unsigned index) const;

    // The manager whose list holds the profile; none once it was deleted.
    CProfileManager* GetManager() const { return mManager; }

private:
    friend class CProfileManager;
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    void DeleteSaveFiles();
    void Changed();

    std::string mName;
    int32_t mSaveFileNum = 0;
    bool mHintsEnabled = true;
    std::vector<std::string> mGodImages = std::vector<std::string>(kGodImages);
    CProfileManager* mManager = nullptr;  // not archived
};

class CProfileManager {
public:
    static CProfileManager& Instance();

    CProfileManager();
    ~CProfileManager();
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // The most profiles the list holds.
    static constexpr int kMaxProfiles = 10000;

    // Appends a new profile; the current profile stays. The name is taken as
    // given (the scripts' interface holds it as the name box does). False,
    // with nothing made, when the list holds kMaxProfiles already.
    bool CreateProfile(const std::string& name);
    // The first profile of that name: its saved files are deleted, it leaves
    // the list, and when it was current there is no current profile. Nothing
    // when no profile has that name.
    void DeleteProfile(const std::string& name);
    int EnumProfiles() const { return int(mProfiles.size()); }
    // Empty pointers stand for "none" (nil in Lua).
    std::shared_ptr<CProfile> GetCurrentProfile() const { return mCurrent; }
    std::shared_ptr<CProfile> GetProfile(unsigned index) const;
    std::shared_ptr<CProfile> GetProfile(const std::string& name) const;
    // Nothing when the index is not below the count / no profile has that name.
    void SetCurrentProfile(unsigned index);
    void SetCurrentProfile(const std::string& name);

    // The folder of the saved games, a data path ("saves" unless set).
    void SetSavesFolder(const std::string& folder) { mSavesFolder = folder; }
    const std::string& GetSavesFolder() const { return mSavesFolder; }
    // Called after every change of the list, of the current profile or of a
    // listed profile (the application writes "saves\state" then).
    void SetChangeListener(std::function<void()> listener) { mChangeListener = std::move(listener); }

    // Takes the profiles and the current profile of `loaded` (read from a file)
    // in place of its own; the folder and the listener stay. No change is
    // reported.
    void ReplaceProfiles(CProfileManager& loaded);
    // Mends what a file read from outside may hold that the game never
    // writes, keeping every saved game with a player who can reach it:
    //  - an empty name (once held as the name box holds it) becomes the first
    //    player's name, string 98, unless a player has that name;
    //  - a name that an earlier profile has (or an empty one whose first
    //    player's name is taken) takes a number ("Ann 2", cut so that it
    //    fits the name box) that makes a name no other profile has;
    //  - a save-file number that an earlier profile has goes to 0: the saved
    //    game under it stays the earlier profile's, and the later profile,
    //    which has no saved game of its own, gets a free number when it
    //    next saves (PrepareSave), which writes the file of players then.
    // The same file is mended the same way at every read, so nothing need be
    // written back at once. Returns what was mended, for standard error, or
    // an empty text. No change is reported.
    std::string Mend();

    // The files of the saves folder that belong to a save-file number: the
    // number alone and the number with any extension ("2", "2.lua"; never
    // "20"), as file-system paths. Folders are left out.
    std::vector<std::string> FindSaveFiles(int number) const;

private:
    friend class CProfile;
    friend class boost::serialization::access;
    // The profiles by value, then the position of the current profile
    // (CoreArchive.cpp).
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    template <class Archive>
    void save(Archive& ar, unsigned version) const;
    template <class Archive>
    void load(Archive& ar, unsigned version);
    std::vector<std::shared_ptr<CProfile>>::const_iterator Find(const std::string& name) const;
    void Changed();

    // By position, so that the Players screen takes each in constant time.
    std::vector<std::shared_ptr<CProfile>> mProfiles;
    std::shared_ptr<CProfile> mCurrent;
    std::string mSavesFolder = "saves";
    std::function<void()> mChangeListener;
};

}  // namespace k7

