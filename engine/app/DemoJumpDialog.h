#pragma once
// The jump box of a playing demo: "Jump To Time", a text entry with the time
// before the end ("1:30"), its text selected, and "Ok" and "Cancel". Enter
// is "Ok", Escape "Cancel".
#include <string>

#include "engine/app/FormDialog.h"
#include "engine/app/TextEntryWidget.h"

namespace Brisk {

class DemoJumpDialog : public FormDialog {
public:
    static constexpr int kDialogId = 0x7F01;
    static constexpr int kWidth = 300;
    static constexpr int kEntryHeight = 22;

    explicit DemoJumpDialog(const std::string& text);

    TextEntryWidget* Entry() const { return static_cast<TextEntryWidget*>(Body()); }
    bool Accepted() const { return GetResult() == kYesButtonId; }
};

}  // namespace Brisk
