#include "game/app/StateFile.h"

#include <cstdio>

#include "game/core/ArchiveFile.h"
#include "game/core/CoreArchive.h"

// The container headers of this Boost lack this include of their own.
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "game/core/CProfileManager.h"
#include "game/core/DamagedFile.h"
#include "game/records/RecordsArchive.h"

namespace k7 {

const char* const kStateFile = "saves\\state";

// What the file holds, in order; one place for writing and reading. The
// version is written into the file: when a part is added, the version goes
// up and files of the lower version are still read (without that part).
struct StateFileContents {
    CProfileManager& profiles;
    CRecords& records;
    bool hasRecords = true;  // files of version 0 have none

    template <class Archive>
    void serialize(Archive& ar, unsigned version) {
        ar & profiles;
        hasRecords = version >= 1;
        if (hasRecords) ar & records;
    }
};

}  // namespace k7

BOOST_CLASS_VERSION(k7::StateFileContents, 1)

namespace k7 {

bool SaveStateFile(const std::string& file, std::string* error) {
    return WriteArchiveFile(
        file,
        [](Brisk::ArchiveWriter& ar) {
            StateFileContents contents{CProfileManager::Instance(), CRecords::Instance()};
            ar << contents;
        },
        error);
}

StateFileLoad LoadStateFile(const std::string& file) {
    const std::string path = platform::FilePath(file);
    platform::RemoveStaleTemporaryFiles(path);
    CProfileManager profiles;
    CRecords records;
    bool hasRecords = false;
    std::string error;
    FileFault fault = FileFault::Damaged;
    const ArchiveReadResult result = ReadArchiveFile(
        file, kMaxStateFileBytes,
        [&](Brisk::ArchiveReader& ar) {
            StateFileContents contents{profiles, records};
            ar >> contents;
            hasRecords = contents.hasRecords;
        },
        &error, nullptr, &fault);
    if (result == ArchiveReadResult::Missing) return StateFileLoad::Missing;
    if (result == ArchiveReadResult::Read) {
        CProfileManager::Instance().ReplaceProfiles(profiles);
        const std::string mended = CProfileManager::Instance().Mend();
        if (!mended.empty()) std::fprintf(stderr, "%s: %s.\n", path.c_str(), mended.c_str());
        if (hasRecords) CRecords::Instance().ReplaceRecords(records);
        return StateFileLoad::Loaded;
    }
    ReportDamagedFile("The file of players and high scores", path, error, fault,
                      "the game starts without players and high scores");
    return StateFileLoad::SetAside;
}

}  // namespace k7
