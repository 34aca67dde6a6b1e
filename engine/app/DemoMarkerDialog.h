#pragma once
// The marker list of a playing demo: "Marker List", one row per marker still
// ahead ("name (hh:mm:ss)", the time from the marker to the end). A double
// click or Enter on a row chooses it and closes the dialog; "Close" and
// Escape close it without a choice.
#include <vector>

#include "engine/app/DemoControls.h"
#include "engine/app/FormDialog.h"
#include "engine/app/ListWidget.h"

namespace Brisk {

class DemoMarkerDialog : public FormDialog {
public:
    static constexpr int kDialogId = 0x7F00;
    // The result when a row was chosen.
    static constexpr int kChosen = 1;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 325;

    explicit DemoMarkerDialog(std::vector<DemoMarkerEntry> entries);

    ListWidget* List() const { return static_cast<ListWidget*>(Body()); }
    // The chosen entry; null while none is.
    const DemoMarkerEntry* Chosen() const;

private:
    std::vector<DemoMarkerEntry> mEntries;
    int mChosen = -1;
};

}  // namespace Brisk
