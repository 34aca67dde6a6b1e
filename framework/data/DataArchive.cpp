// Archive layout of the data folder's classes (see engine/base/ArchiveReader.h).
// To add a field later: raise the class's version in DataArchive.h to N and
// serialize the field only `if (version >= N)`, keeping its default for
// older files.
#include "framework/data/DataArchive.h"

#include <boost/serialization/string.hpp>

#include "engine/base/ArchiveReader.h"
#include "engine/base/SavedGameBudget.h"
#include "framework/data/CStringTable.h"

namespace wv {
namespace gui {

// The source; reading expands it again through the string table. Both texts
// count in the saved game's budget, the expansion before it is made.
template <class Archive>
void CLocalString::serialize(Archive& ar, unsigned /*version*/) {
    ar & source_;
    if constexpr (Archive::is_loading::value) {
        using Brisk::saved::Budget;
        Budget& budget = Brisk::saved::BudgetOf(ar);
        budget.ChargeText(source_.size());
        budget.ChargeText(CStringTable::Instance().FormattedLength(source_));
        Update();
    }
}

BRISK_ARCHIVE_MEMBER(CLocalString);

}  // namespace gui
}  // namespace wv
