// Archive layout of the data folder's classes (see engine/base/ArchiveReader.h).
// To add a field later: raise the class's version in DataArchive.h to N and
// serialize the field only `if (version >= N)`, keeping its default for
// older files.
#include "framework/data/DataArchive.h"

#include <boost/serialization/string.hpp>

#include "engine/base/ArchiveReader.h"

namespace wv {
namespace gui {

// The source; reading expands it again through the string table.
template <class Archive>
void CLocalString::serialize(Archive& ar, unsigned /*version*/) {
    ar & source_;
    if constexpr (Archive::is_loading::value) Update();
}

BRISK_ARCHIVE_MEMBER(CLocalString);

}  // namespace gui
}  // namespace wv
