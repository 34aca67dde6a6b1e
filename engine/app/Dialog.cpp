/*
 * A framed dialog widget with a header, wrapped lines, a footer and up to two buttons. The
 * constructor picks the button labels from the button mode and gives the dialog its own copy of
 * the default colours, and SetColorAt forwards the two button-label colours to the buttons. The
 * buttons are not children of the dialog: they join and leave the widget manager with it in
 * OnManagerAttached and OnManagerDetached, and LayoutButtons places them on each Reposition. A
 * click with code 1 drags the dialog, and WaitForResult runs the application's loop until
 * ButtonDepress stores a result.
 */
#include "engine/app/Dialog.h"

#include <algorithm>

#include "engine/app/BriskAppBase.h"
#include "engine/app/WidgetManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/SysFont.h"

namespace Brisk {

const char* const Dialog::kYesLabel = "YES";
const char* const Dialog::kNoLabel = "NO";
const char* const Dialog::kOkLabel = "OK";
const char* const Dialog::kCancelLabel = "CANCEL";

namespace {

// The rows follow the colour slots in order. DefaultColor falls back to opaque black outside the
// table.
const int kDefaultColors[Dialog::NUM_COLORS][3] = {
    {255, 255, 255},  // header
    {255, 255, 0},    // lines
    {255, 255, 255},  // footer
    {255, 255, 255},  // button label
    {255, 255, 255},  // button label while hovered
    {80, 80, 80},     // background
    {255, 255, 255},  // outline
};

// Without a frame picture a button has the light grey default look: its
// labels are black.
const Color kPlainButtonLabel(0, 0, 0, 255);

// How far a dragged dialog may leave the screen, and how far inside it the
// grab point stays.
constexpr int kDragOverhang = 8;

}  // namespace

Color Dialog::DefaultColor(int index) {
    if (index < 0 || index >= NUM_COLORS) return Color(0, 0, 0, 255);
    const int* row = kDefaultColors[index];
    return Color(row[0], row[1], row[2], 255);
}

Dialog::Dialog(Image* frameImage, Image* buttonFrameImage, int dialogId, bool modal, const std::string& header,
               const std::string& lines, const std::string& footer, int buttonMode)
    : mDialogListener(gBriskApp.load()),
      mFrameImage(frameImage),
      mHeader(header),
      mLines(lines),
      mFooter(footer),
      mButtonMode(buttonMode),
      mButtonHeight(buttonFrameImage ? buttonFrameImage->GetHeight() : 24),
      mId(dialogId),
      mIsModal(modal) {
    SetSeeThrough(true);
    SetNotOpaque(true);
    const char* yes = nullptr;
    const char* no = nullptr;
    if (buttonMode == BUTTONS_YES_NO) {
        yes = kYesLabel;
        no = kNoLabel;
    } else if (buttonMode == BUTTONS_OK_CANCEL) {
        yes = kOkLabel;
        no = kCancelLabel;
    }
    // Footer mode has one button labelled with the footer text, yes/no and OK/cancel have two, and
    // any other mode has none.
    if (yes || buttonMode == BUTTONS_FOOTER) {
        mYesButton = std::make_unique<DialogButton>(buttonFrameImage, kYesButtonId, this);
        mYesButton->mLabel = yes ? yes : footer;
    }
    if (no) {
        mNoButton = std::make_unique<DialogButton>(buttonFrameImage, kNoButtonId, this);
        mNoButton->mLabel = no;
    }
    // Every dialog starts from its own copy of the defaults, so that one
    // dialog's choice never changes the next one's.
    for (int i = 0; i < NUM_COLORS; ++i) {
        const bool buttonLabel = i == COLOR_BUTTON_TEXT || i == COLOR_BUTTON_TEXT_HILITE;
        // This runs after the buttons exist, so SetColorAt passes the label colours on to them.
        SetColorAt(i, buttonLabel && !buttonFrameImage ? kPlainButtonLabel : DefaultColor(i));
    }
}

Dialog::~Dialog() {
    // Leaving the tree takes the buttons out of it as well.
    if (mParent) mParent->DetachChild(this);
}

void Dialog::OnManagerAttached(WidgetManager* manager) {
    Widget::OnManagerAttached(manager);
    if (mYesButton) manager->AppendChild(mYesButton.get());
    if (mNoButton) manager->AppendChild(mNoButton.get());
}

void Dialog::OnManagerDetached(WidgetManager* manager) {
    Widget::OnManagerDetached(manager);
    if (mYesButton) manager->DetachChild(mYesButton.get());
    if (mNoButton) manager->DetachChild(mNoButton.get());
}

void Dialog::SetColorAt(int index, const Color& color) {
    Widget::SetColorAt(index, color);
    // Dialog index COLOR_BUTTON_TEXT goes to button slot 0 and the hovered colour to slot 1. Other
    // indices stay on the dialog only.
    const int buttonSlot = index == COLOR_BUTTON_TEXT ? 0 : index == COLOR_BUTTON_TEXT_HILITE ? 1 : -1;
    if (buttonSlot < 0) return;
    if (mYesButton) mYesButton->SetColorAt(buttonSlot, color);
    if (mNoButton) mNoButton->SetColorAt(buttonSlot, color);
}

void Dialog::EnsureFonts() {
    BriskAppBase* app = gBriskApp.load();
    // Fonts are made on first use, since Paint and PreferredHeight both need them; a font set to
    // null is made again here.
    if (!mHeaderFont) mHeaderFont = std::make_unique<SysFont>(app, "SansSerif", 14);
    if (!mLinesFont) mLinesFont = std::make_unique<SysFont>(app, "SansSerif", 12);
}

void Dialog::SetButtonFont(Font* font) {
    if (mYesButton) mYesButton->SetButtonFont(font);
    if (mNoButton) mNoButton->SetButtonFont(font);
}

// A duplicate is kept, so the caller's font stays with the caller. Null falls back to the default
// at the next EnsureFonts.
void Dialog::SetHeaderFont(Font* font) { mHeaderFont.reset(font ? font->Duplicate() : nullptr); }

void Dialog::SetLinesFont(Font* font) { mLinesFont.reset(font ? font->Duplicate() : nullptr); }

void Dialog::Paint(Graphics* g) {
    EnsureFonts();
    const int w = mWidth, h = mHeight;
    const Rect background(mContentInsetLeft, mContentInsetTop, w - mContentInsetLeft - mContentInsetRight,
                          h - mContentInsetTop - mContentInsetBottom);
    if (mFrameImage) {
        g->DrawImageFramed(background, mFrameImage);
    } else {
        g->SetColor(ColorAtOr(COLOR_OUTLINE, DefaultColor(COLOR_OUTLINE)));
        // Without a frame picture there is an outline 12 pixels in, the background inside it, and
        // two half-transparent black strips along the right and bottom edges.
        g->DrawRect(12, 12, w - 25, h - 25);
        g->SetColor(ColorAtOr(COLOR_BKG, DefaultColor(COLOR_BKG)));
        g->FillRect(13, 13, w - 26, h - 26);
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(w - 12, 24, 12, h - 36);
        g->FillRect(24, h - 12, w - 24, 12);
    }

    Font* header = mHeaderFont.get();
    Font* lines = mLinesFont.get();
    int y = mFrameInsetTop + mContentInsetTop;
    if (!mHeader.empty()) {
        // The header baseline is its ascent minus its padding, below the top insets. Afterwards y
        // moves to the header's bottom plus mSpaceAfterHeader.
        y += header->GetAscent() - header->GetAscentPadding();
        g->SetFont(header);
        g->SetColor(ColorAt(COLOR_HEADER));
        DrawCenteredLine(g, y, mHeader);
        y += header->GetHeight() - header->GetAscent() + mSpaceAfterHeader;
    }
    g->SetFont(lines);
    g->SetColor(ColorAt(COLOR_LINES));
    const Rect linesRect(mContentInsetLeft + mFrameInsetLeft + 2, y,
                         w - mFrameInsetRight - mContentInsetLeft - mFrameInsetLeft - mContentInsetRight - 4, 0);
    y += DrawWrappedText(g, linesRect, mLines, lines->GetLineSpacing() + mExtraLineSpacing, mLinesAlignment);
    // In footer mode the footer is the button label, so it is not drawn as text.
    if (!mFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
        y += header->GetLineSpacing() + 8;
        g->SetFont(header);
        g->SetColor(ColorAt(COLOR_FOOTER));
        DrawCenteredLine(g, y, mFooter);
    }
}

int Dialog::PreferredHeight(int width) {
    EnsureFonts();
    Font* header = mHeaderFont.get();
    // Follows Paint's order, and 8 pixels go between parts only when one came before. Example: a
    // header and buttons with no lines or footer give insets + header height − padding + 8 +
    // button height + 8, which is 40 more than the header alone with 24-high buttons.
    int h = mFrameInsetTop + mFrameInsetBottom + mContentInsetTop + mContentInsetBottom;
    bool before = false;
    if (!mHeader.empty()) {
        h += header->GetHeight() - header->GetAscentPadding();
        before = true;
    }
    if (!mLines.empty()) {
        if (!mHeader.empty()) h += mSpaceAfterHeader;
        Graphics measure;
        measure.SetFont(mLinesFont.get());
        const int textWidth =
            width - mFrameInsetRight - mFrameInsetLeft - mContentInsetRight - mContentInsetLeft - 4;
        h += WrappedTextHeight(&measure, textWidth, mLines);
        before = true;
    }
    if (!mFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
        if (before) h += 8;
        h += header->GetLineSpacing();
        before = true;
    }
    if (mYesButton) {
        if (before) h += 8;
        h += mButtonHeight + 8;
    }
    return h;
}

void Dialog::Reposition(int x, int y, int width, int height) {
    Widget::Reposition(x, y, width, height);
    LayoutButtons();
}

void Dialog::LayoutButtons() {
    if (!mYesButton) return;
    const int bottom = mY + mHeight - mFrameInsetBottom - mContentInsetBottom - mButtonHeight;
    const int left = mX + mContentInsetLeft + mFrameInsetLeft;
    if (mNoButton) {
        // Two buttons share the width equally. With all insets 0, width 300, side margin 10 and
        // spacing 10, each is (300 − 20 − 10) / 2 = 135 wide, with yes at x + 10 and no at x +
        // 155.
        const int buttonWidth = (mWidth - mContentInsetLeft - mContentInsetRight - mFrameInsetLeft -
                                 mFrameInsetRight - 2 * mButtonSideMargin - mButtonSpacing) /
                                2;
        const int yesX = left + mButtonSideMargin;
        mYesButton->Reposition(yesX, bottom, buttonWidth, mButtonHeight);
        mNoButton->Reposition(yesX + buttonWidth + mButtonSpacing, bottom, buttonWidth, mButtonHeight);
    } else {
        mYesButton->Reposition(left, bottom,
                               mWidth - mFrameInsetRight - mContentInsetRight - mContentInsetLeft - mFrameInsetLeft,
                               mButtonHeight);
    }
}

void Dialog::OnPress(int x, int y, int clickCode) {
    // Click code 1 starts a drag: the cursor kind becomes 2 and the press point becomes the grab
    // point. The widget still gets the press.
    if (clickCode == 1) {
        if (mManager && mManager->GetHost()) mManager->GetHost()->SetCursorKind(2);
        mDragging = true;
        mDragAnchorX = x;
        mDragAnchorY = y;
    }
    Widget::OnPress(x, y, clickCode);
}

void Dialog::OnReleaseAt(int /*x*/, int /*y*/) {
    if (!mDragging) return;
    if (mManager && mManager->GetHost()) mManager->GetHost()->SetCursorKind(0);
    mDragging = false;
}

namespace {

// Limits a dragged position to -8 .. screen - size + 8. The lower limit is
// applied last, so a dialog larger than the screen keeps its top left edge
// in view instead of jumping between the limits.
int LimitDragPosition(int position, int size, int screen) {
    // Example with an 800-wide screen: a 300-wide dialog may lie at -8..508. A 900-wide one gets
    // min -92, then max -8, so its left edge stays at -8.
    position = std::min(position, screen - size + kDragOverhang);
    return std::max(position, -kDragOverhang);
}

// Keeps the grab point 8 pixels inside the dialog (the upper limit last, so
// that it never lies beyond the dialog's far edge).
int LimitAnchor(int anchor, int size) {
    // Example: a 100-wide dialog keeps its grab point within 8..91.
    if (anchor <= kDragOverhang - 1) anchor = kDragOverhang;
    if (anchor > size - kDragOverhang - 1) anchor = size - kDragOverhang - 1;
    return anchor;
}

}  // namespace

void Dialog::OnPointerDrag(int x, int y) {
    if (!mDragging || !mManager) return;
    // The position moves by the pointer's offset from the grab point and is then limited to the
    // screen.
    const int newX = LimitDragPosition(mX + x - mDragAnchorX, mWidth, mManager->GetScreenWidth());
    const int newY = LimitDragPosition(mY + y - mDragAnchorY, mHeight, mManager->GetScreenHeight());
    // The grab point is taken again where the pointer lies relative to the limited position, so
    // after a held-back move the next offset counts from there.
    mDragAnchorX = LimitAnchor(x + mX - newX, mWidth);
    mDragAnchorY = LimitAnchor(y + mY - newY, mHeight);
    MoveTo(newX, newY);
}

int Dialog::WaitForResult(bool killWhenDone) {
    BriskAppBase* app = gBriskApp.load();
    if (app) {
        bool updated = false;
        // Loop passes run until a button stores a result, the dialog leaves its manager, or a pass
        // returns false. With no application it returns the current result at once.
        while (mManager && mResult == kNoResult && app->RunLoopPass(updated)) {
        }
    }
    const int result = mResult;
    // Only this dialog goes: another one may have taken its id meanwhile.
    if (killWhenDone && app && app->FindDialog(mId) == this) app->RemoveDialog(mId);
    return result;
}

void Dialog::ButtonPress(int id) {
    if (id != kYesButtonId && id != kNoButtonId) return;
    // A press only notifies; the result is set on release, in ButtonDepress.
    if (mDialogListener) mDialogListener->DialogButtonPress(mId, id);
}

void Dialog::ButtonDepress(int id) {
    if (id != kYesButtonId && id != kNoButtonId) return;
    // Storing the result ends a running WaitForResult after its current pass.
    mResult = id;
    if (mDialogListener) mDialogListener->DialogButtonDepress(mId, id);
}

}  // namespace Brisk
