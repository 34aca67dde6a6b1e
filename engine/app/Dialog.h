#pragma once
// The engine's message dialog: a header line, word-wrapped lines, a footer
// line and zero, one or two buttons. The dialog can be dragged by its body;
// its buttons are top-level widgets in front of it, laid out at its bottom.
// It reports its buttons to a DialogListener (the application by default)
// and keeps the id of the button whose release closed it.
#include <climits>
#include <memory>
#include <string>

#include "engine/app/ButtonListener.h"
#include "engine/app/DialogButton.h"
#include "engine/app/Widget.h"

namespace Brisk {

class Font;
class Image;

class Dialog : public Widget, public ButtonListener {
public:
    // The result while no button has closed the dialog.
    static constexpr int kNoResult = INT_MAX;
    static constexpr int kYesButtonId = 1000;
    static constexpr int kNoButtonId = 1001;
    // Button modes.
    enum { BUTTONS_NONE = 0, BUTTONS_YES_NO = 1, BUTTONS_OK_CANCEL = 2, BUTTONS_FOOTER = 3 };
    // Colour slots.
    enum {
        COLOR_HEADER = 0,
        COLOR_LINES = 1,
        COLOR_FOOTER = 2,
        COLOR_BUTTON_TEXT = 3,
        COLOR_BUTTON_TEXT_HILITE = 4,
        COLOR_BKG = 5,
        COLOR_OUTLINE = 6,
        NUM_COLORS = 7,
    };
    // The four button labels.
    static const char* const kYesLabel;
    static const char* const kNoLabel;
    static const char* const kOkLabel;
    static const char* const kCancelLabel;

    // The pictures (may be null) are not owned. Mode 1 has "YES" and "NO"
    // buttons, mode 2 "OK" and "CANCEL", mode 3 one button labelled with the
    // footer (which is then not drawn as a line); other modes have none.
    Dialog(Image* frameImage, Image* buttonFrameImage, int dialogId, bool modal, const std::string& header,
           const std::string& lines, const std::string& footer, int buttonMode);
    // Takes the dialog and its buttons out of the tree; deletes the buttons and fonts.
    ~Dialog() override;

    // ---- Widget operations
    void OnManagerAttached(WidgetManager* manager) override;
    void OnManagerDetached(WidgetManager* manager) override;
    void Paint(Graphics* g) override;
    // Colours 3 and 4 are also the label colours 0 and 1 of both buttons.
    void SetColorAt(int index, const Color& color) override;
    using Widget::Reposition;
    void Reposition(int x, int y, int width, int height) override;
    void OnPress(int x, int y, int clickCode) override;
    void OnReleaseAt(int x, int y) override;
    void OnPointerDrag(int x, int y) override;

    // ---- Added operations
    virtual void SetButtonFont(Font* font);
    // The dialog keeps copies of the fonts (older ones are deleted).
    virtual void SetHeaderFont(Font* font);
    virtual void SetLinesFont(Font* font);
    // The height the dialog needs at this width.
    virtual int PreferredHeight(int width);
    virtual bool IsModal() const { return mIsModal; }
    // Runs the application's loop one pass at a time until a button closed
    // the dialog, the dialog left the widget tree or the loop ends; then,
    // when asked, removes the dialog through the application. The result.
    virtual int WaitForResult(bool killWhenDone);

    // ---- What the buttons report
    using ButtonListener::ButtonPress;
    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;

    int GetDialogId() const { return mId; }
    int GetResult() const { return mResult; }
    void SetResult(int result) { mResult = result; }
    DialogButton* YesButton() const { return mYesButton.get(); }
    DialogButton* NoButton() const { return mNoButton.get(); }
    bool IsDragging() const { return mDragging; }
    int DragAnchorX() const { return mDragAnchorX; }
    int DragAnchorY() const { return mDragAnchorY; }
    // The default colour of a slot.
    static Color DefaultColor(int index);

    DialogListener* mDialogListener;
    Image* mFrameImage;
    std::string mHeader;
    std::string mLines;
    std::string mFooter;
    int mButtonMode;
    int mLinesAlignment = 0;
    int mExtraLineSpacing = 0;
    int mButtonHeight;
    int mContentInsetLeft = 0;
    int mContentInsetTop = 0;
    int mContentInsetRight = 0;
    int mContentInsetBottom = 0;
    int mFrameInsetLeft = 24;
    int mFrameInsetTop = 24;
    int mFrameInsetRight = 24;
    int mFrameInsetBottom = 24;
    int mSpaceAfterHeader = 10;
    int mButtonSpacing = 8;
    int mButtonSideMargin = 0;

protected:
    void EnsureFonts();
    void LayoutButtons();

    std::unique_ptr<DialogButton> mYesButton;
    std::unique_ptr<DialogButton> mNoButton;
    std::unique_ptr<Font> mHeaderFont;
    std::unique_ptr<Font> mLinesFont;
    bool mDragging = false;
    int mDragAnchorX = 0;
    int mDragAnchorY = 0;
    int mId;
    bool mIsModal;
    int mResult = kNoResult;
};

}  // namespace Brisk
