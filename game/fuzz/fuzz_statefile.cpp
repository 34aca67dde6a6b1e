// libFuzzer target: the reader of "saves\state" on arbitrary bytes. It is fed
// the archive itself, past the file's own header and checksum, which would
// stop almost every changed input before the reader: one object (class
// version 1) holding the profile manager and then the high-score records, as
// StateFile.cpp writes it. What was read replaces a manager's profiles and a
// table's records and is mended as the game's start does; a file it accepts
// is written again, and that must read back with nothing left to mend.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

// The container headers of this Boost lack this include of their own.
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "engine/base/ArchiveReader.h"
#include "game/core/CoreArchive.h"
#include "game/fuzz/FuzzGameData.h"
#include "game/records/RecordsArchive.h"

namespace {

struct StateContents {
    k7::CProfileManager& profiles;
    k7::CRecords& records;

    template <class Archive>
    void serialize(Archive& ar, unsigned version) {
        ar & profiles;
        if (version >= 1) ar & records;
    }
};

}  // namespace

BOOST_CLASS_VERSION(StateContents, 1)

namespace {

bool Read(const std::string& bytes, k7::CProfileManager& profiles, k7::CRecords& records) {
    try {
        std::istringstream in(bytes);
        Brisk::ArchiveReader ar(in);
        try {
            StateContents contents{profiles, records};
            ar >> contents;
        } catch (...) {
            ar.DeleteUnownedObjects();
            throw;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzzgame::SetUpGameData()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    k7::CProfileManager readProfiles;
    k7::CRecords readRecords;
    if (!Read(std::string(reinterpret_cast<const char*>(data), size), readProfiles, readRecords)) return 0;
    k7::CProfileManager profiles;
    k7::CRecords records;
    profiles.ReplaceProfiles(readProfiles);
    profiles.Mend();
    records.ReplaceRecords(readRecords);

    std::ostringstream out;
    {
        Brisk::ArchiveWriter ar(out);
        StateContents contents{profiles, records};
        ar << contents;
    }
    k7::CProfileManager againProfiles;
    k7::CRecords againRecords;
    if (!Read(out.str(), againProfiles, againRecords)) __builtin_trap();
    // Mended once, the players need no more mending.
    if (!againProfiles.Mend().empty()) __builtin_trap();
    return 0;
}
