/*
 * Builds the "Jump To Time" OK/Cancel form around a text entry capped at 999 characters,
 * pre-filled with the given text and fully selected, where Enter closes it as OK and cancelling
 * closes it as Cancel.
 */
#include "engine/app/DemoJumpDialog.h"

#include "engine/app/DemoControls.h"

namespace Brisk {

DemoJumpDialog::DemoJumpDialog(const std::string& text)
    : FormDialog(kDialogId, "Jump To Time", "", BUTTONS_OK_CANCEL, std::make_unique<TextEntryWidget>(),
                 kEntryHeight) {
    mYesButton->mLabel = "Ok";
    mNoButton->mLabel = "Cancel";
    TextEntryWidget* entry = Entry();
    entry->mMaxLength = DemoControls::kMaxShownJumpText;
    entry->SetText(text);
    entry->SelectAll();
    entry->mOnEnter = [this] { Close(kYesButtonId); };
    entry->mOnCancel = [this] { Close(kNoButtonId); };
}

}  // namespace Brisk
