#pragma once
// An engine dialog with one input widget (a list, a text entry) between its
// header and its buttons. The widget is a top-level widget in front of the
// dialog, like its buttons, and is laid out with them.
#include <memory>
#include <string>

#include "engine/app/Dialog.h"

namespace Brisk {

class FormDialog : public Dialog {
public:
    // A modal dialog without pictures and without body lines. The body is
    // `bodyHeight` pixels high, or reaches down to the buttons when 0.
    FormDialog(int dialogId, const std::string& header, const std::string& footer, int buttonMode,
               std::unique_ptr<Widget> body, int bodyHeight);
    // Leaves the tree while the body still exists.
    ~FormDialog() override;

    Widget* Body() const { return mBody.get(); }
    // Ends the wait with this result.
    void Close(int result) { SetResult(result); }

    void OnManagerAttached(WidgetManager* manager) override;
    void OnManagerDetached(WidgetManager* manager) override;
    using Dialog::Reposition;
    void Reposition(int x, int y, int width, int height) override;
    int PreferredHeight(int width) override;

    // Space between the body and what is above and below it.
    static constexpr int kBodyGap = 8;

private:
    std::unique_ptr<Widget> mBody;
    int mBodyHeight;
};

}  // namespace Brisk
