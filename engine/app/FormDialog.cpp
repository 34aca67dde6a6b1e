/*
 * Places one body widget inside a modal dialog that has no pictures or lines. The body is appended
 * to and detached from the widget manager right after the dialog itself, and each reposition puts
 * it below the header and above the button row.
 */
#include "engine/app/FormDialog.h"

#include <algorithm>

#include "engine/app/WidgetManager.h"
#include "engine/graphics/Font.h"

namespace Brisk {

FormDialog::FormDialog(int dialogId, const std::string& header, const std::string& footer, int buttonMode,
                       std::unique_ptr<Widget> body, int bodyHeight)
    : Dialog(nullptr, nullptr, dialogId, true, header, "", footer, buttonMode),
      mBody(std::move(body)),
      mBodyHeight(bodyHeight) {}

FormDialog::~FormDialog() {
    if (mParent) mParent->DetachChild(this);
}

void FormDialog::OnManagerAttached(WidgetManager* manager) {
    Dialog::OnManagerAttached(manager);
    manager->AppendChild(mBody.get());
}

void FormDialog::OnManagerDetached(WidgetManager* manager) {
    Dialog::OnManagerDetached(manager);
    manager->DetachChild(mBody.get());
}

int FormDialog::PreferredHeight(int width) { return Dialog::PreferredHeight(width) + mBodyHeight + kBodyGap; }

void FormDialog::Reposition(int x, int y, int width, int height) {
    Dialog::Reposition(x, y, width, height);
    EnsureFonts();
    int top = y + mFrameInsetTop + mContentInsetTop;
    if (!mHeader.empty()) top += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding() + mSpaceAfterHeader;
    const int left = x + mContentInsetLeft + mFrameInsetLeft;
    const int bodyWidth = width - mContentInsetLeft - mFrameInsetLeft - mFrameInsetRight - mContentInsetRight;
    int bottom = y + height - mFrameInsetBottom - mContentInsetBottom;
    // A yes button stands for the button row: its height and one gap are kept free below the body.
    if (mYesButton) bottom -= mButtonHeight + kBodyGap;
    // Example: y 0, height 200, no header, frame insets 24, no content insets and buttons 30 high
    // give top 24 and bottom 200 - 24 - 30 - 8 = 138, so a body height of 0 becomes 114.
    const int bodyHeight = mBodyHeight > 0 ? mBodyHeight : bottom - top;
    mBody->Reposition(left, top, std::max(bodyWidth, 1), std::max(bodyHeight, 1));
}

}  // namespace Brisk
