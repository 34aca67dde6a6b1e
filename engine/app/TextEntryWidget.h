#pragma once
// A one-line text entry for engine dialogs: a caret that Left, Right, Home
// and End move, typed characters inserted at it, Backspace and Delete. The
// whole text can be selected (as a dialog does on opening): typing then
// replaces it, Backspace or Delete clear it, a caret key ends the selection.
// Enter and Escape are reported to the dialog.
#include <functional>
#include <memory>
#include <string>

#include "engine/app/Widget.h"

namespace Brisk {

class Font;

class TextEntryWidget : public Widget {
public:
    static constexpr int kPadding = 3;

    TextEntryWidget();
    ~TextEntryWidget() override;

    const std::string& GetText() const { return mText; }
    // The caret goes to the end; the selection ends. Clipped to the maximum length.
    void SetText(const std::string& text);
    void SelectAll();
    bool IsAllSelected() const { return mAllSelected; }
    size_t GetCaret() const { return mCaret; }
    // Typing stops at this many characters.
    size_t mMaxLength = 1000;
    // The entry keeps a copy of the font ("Tahoma" 8 points until one is set).
    void SetEntryFont(Font* font);

    std::function<void()> mOnEnter;
    std::function<void()> mOnCancel;

    // ---- Widget operations
    bool AcceptsFocus() override { return true; }
    void Paint(Graphics* g) override;
    void OnChar(char character) override;
    void OnKeyPressed(int keyCode) override;

private:
    void EnsureFont();
    // Clears the text when all of it is selected; whether it did.
    bool DropSelection();

    std::string mText;
    size_t mCaret = 0;
    bool mAllSelected = false;
    // How far the text is moved left so that the caret stays in view.
    int mScrollX = 0;
    std::unique_ptr<Font> mFont;
};

}  // namespace Brisk
