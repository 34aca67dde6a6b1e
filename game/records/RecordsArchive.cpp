// Archive layout of the high-score records, as "saves\state" holds them
// (after the profiles): the URL, the local table, then the send queue. The
// exchange in progress and the two online tables are not kept.
// To add a field later: raise the class's version (BOOST_CLASS_VERSION in
// RecordsArchive.h) to N and serialize the field only `if (version >= N)`,
// keeping its default for older files.
#include "game/records/RecordsArchive.h"

#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "engine/base/ArchiveReader.h"
#include "game/core/PlayerText.h"

namespace k7 {

// Eight bytes, the low half first.
template <class Archive>
void serialize(Archive& ar, FileTime& time, unsigned /*version*/) {
    ar & time.low & time.high;
}

template <class Archive>
void serialize(Archive& ar, CRecords::Record& r, unsigned /*version*/) {
    ar & r.name & r.score & r.level & r.gems & r.satisfaction & r.generated & r.sended;
    if constexpr (Archive::is_loading::value) {
        // Held to what the game stores (PlayerText.h), as the name box holds
        // a name, an empty one included: one text the game would not have
        // written costs that text its excess, not the whole file.
        r.name = PlayerName(r.name);
        if (r.name.empty()) r.name = CRecords::DefaultRecord().name;
        r.level = HoldText(r.level, kMaxStoredTextBytes);
    }
}

template <class Archive>
void serialize(Archive& ar, CRecords::SendRecord& s, unsigned /*version*/) {
    ar & s.record & s.time;
}

// After reading, the owner tidies the queue (CRecords::ReplaceRecords).
template <class Archive>
void CRecords::serialize(Archive& ar, unsigned /*version*/) {
    ar & mUrl & mLocal & mQueue;
    // An address that SetUrl would not have taken is none: the game sets the
    // address from its settings as it starts anyway.
    if constexpr (Archive::is_loading::value)
        if (!IsHeldText(mUrl, kMaxUrlBytes)) mUrl.clear();
}

BRISK_ARCHIVE_MEMBER(CRecords);

}  // namespace k7

BOOST_CLASS_EXPORT_IMPLEMENT(k7::CRecords)
