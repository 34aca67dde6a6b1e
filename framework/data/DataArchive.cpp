// Archive layout of the data folder's classes (see engine/base/ArchiveReader.h).
#include <boost/serialization/string.hpp>

#include "engine/base/ArchiveReader.h"
#include "framework/data/CLocalString.h"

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
