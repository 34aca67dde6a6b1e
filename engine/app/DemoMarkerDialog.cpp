/*
 * Fills the list with one row per entry, whose value is the entry's index, and turns a choice into
 * that index and the close result kChosen. Chosen maps the index back, checked against the entry
 * count.
 */
#include "engine/app/DemoMarkerDialog.h"

namespace Brisk {

DemoMarkerDialog::DemoMarkerDialog(std::vector<DemoMarkerEntry> entries)
    : FormDialog(kDialogId, "Marker List", "Close", BUTTONS_FOOTER, std::make_unique<ListWidget>(), 0),
      mEntries(std::move(entries)) {
    ListWidget* list = List();
    for (size_t i = 0; i < mEntries.size(); ++i) list->AddRow(mEntries[i].text, int(i));
    list->mOnChoose = [this](int row) {
        mChosen = List()->RowValue(row);
        Close(kChosen);
    };
    list->mOnCancel = [this] { Close(kNoButtonId); };
}

const DemoMarkerEntry* DemoMarkerDialog::Chosen() const {
    // Any other close result, or an index outside the entries, gives null.
    if (GetResult() != kChosen || mChosen < 0 || size_t(mChosen) >= mEntries.size()) return nullptr;
    return &mEntries[size_t(mChosen)];
}

}  // namespace Brisk
