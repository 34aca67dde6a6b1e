/*
 * Keeps a one-line text with a caret index and a whole-text selection flag, and paints it with
 * horizontal scrolling. Edits come through OnChar and OnKeyPressed, and each change of text, caret
 * or selection invalidates the widget. Paint recomputes the scroll from the caret's pixel position
 * before drawing. The font is made on the first paint unless SetEntryFont gave one.
 */
#include "engine/app/TextEntryWidget.h"

#include <algorithm>

#include "engine/app/BriskAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SysFont.h"
#include "platform/WindowMessages.h"

namespace Brisk {

namespace vk = platform::vk;

TextEntryWidget::TextEntryWidget() = default;

TextEntryWidget::~TextEntryWidget() = default;

void TextEntryWidget::SetText(const std::string& text) {
    // A longer text is cut rather than refused, and the caret then sits at its end.
    mText = text.substr(0, mMaxLength);
    mCaret = mText.size();
    mAllSelected = false;
    Invalidate();
}

void TextEntryWidget::SelectAll() {
    mAllSelected = true;
    mCaret = mText.size();
    Invalidate();
}

void TextEntryWidget::EnsureFont() {
    if (!mFont) mFont = std::make_unique<SysFont>(gBriskApp.load(), "Tahoma", 8);
}

void TextEntryWidget::SetEntryFont(Font* font) {
    // The copy is owned here and the caller keeps its font. Null drops the font, and the default
    // is made again at the next paint.
    mFont.reset(font ? font->Duplicate() : nullptr);
    Invalidate();
}

bool TextEntryWidget::DropSelection() {
    if (!mAllSelected) return false;
    mAllSelected = false;
    mText.clear();
    mCaret = 0;
    return true;
}

void TextEntryWidget::OnChar(char character) {
    // Control characters (Backspace, Enter, Escape, Tab) come as keys.
    const unsigned char c = static_cast<unsigned char>(character);
    // Bytes 0 to 31 and 127 are ignored; bytes 128 and above are inserted like any other.
    if (c < 32 || c == 127) return;
    DropSelection();
    // The selection is dropped before the length check, so typing still replaces a full selected
    // text: with a maximum of 3 and "abc" selected, "x" gives "x".
    if (mText.size() >= mMaxLength) return;
    mText.insert(mCaret, 1, character);
    ++mCaret;
    Invalidate();
}

void TextEntryWidget::OnKeyPressed(int keyCode) {
    switch (keyCode) {
    case vk::kBack:
        // The caret moves back before the erase, so the character to its left goes: "abc" with
        // caret 2 becomes "ac" with caret 1.
        if (!DropSelection() && mCaret > 0) mText.erase(--mCaret, 1);
        break;
    case vk::kDelete:
        if (!DropSelection() && mCaret < mText.size()) mText.erase(mCaret, 1);
        break;
    case vk::kLeft:
        // Leaving the selection puts the caret at its start.
        if (mAllSelected) mCaret = 0;
        else if (mCaret > 0) --mCaret;
        mAllSelected = false;
        break;
    case vk::kRight:
        // Leaving a selection to the right keeps the caret where SetText or SelectAll put it, at
        // the end.
        if (!mAllSelected && mCaret < mText.size()) ++mCaret;
        mAllSelected = false;
        break;
    case vk::kHome:
        mCaret = 0;
        mAllSelected = false;
        break;
    case vk::kEnd:
        mCaret = mText.size();
        mAllSelected = false;
        break;
    case vk::kReturn:
        // Enter, Escape and unknown keys return before Invalidate, since they change nothing here.
        if (mOnEnter) mOnEnter();
        return;
    case vk::kEscape:
        if (mOnCancel) mOnCancel();
        return;
    default: return;
    }
    Invalidate();
}

void TextEntryWidget::Paint(Graphics* g) {
    EnsureFont();
    g->SetColor(Color(255, 255, 255, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Color(132, 132, 132, 255));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);

    // The caret stays inside the box.
    const int inner = std::max(1, mWidth - 2 * kPadding);
    // The scroll moves just enough to keep the caret's pixel offset within the inner width. For
    // example, an inner width of 100 with the caret at 150 and scroll 0 gives a scroll of 51.
    const int caretX = mFont->StringWidth(mText.substr(0, mCaret));
    if (caretX - mScrollX > inner - 1) mScrollX = caretX - inner + 1;
    if (caretX < mScrollX) mScrollX = caretX;

    g->SaveState();
    // Clips inside the one-pixel border; RestoreState puts the earlier clip back.
    g->NarrowClip(1, 1, mWidth - 2, mHeight - 2);
    g->SetFont(mFont.get());
    // The text is centred vertically. DrawString is given the baseline, which is top plus ascent.
    const int top = (mHeight - mFont->GetHeight()) / 2;
    const int x = kPadding - mScrollX;
    // An empty selected text draws no highlight.
    if (mAllSelected && !mText.empty()) {
        g->SetColor(Color(0, 0, 128, 255));
        g->FillRect(x, top, mFont->StringWidth(mText), mFont->GetHeight());
        g->SetColor(Color(255, 255, 255, 255));
    } else {
        g->SetColor(Color(0, 0, 0, 255));
    }
    g->DrawString(mText, x, top + mFont->GetAscent());
    if (mHasFocus) {
        g->SetColor(Color(0, 0, 0, 255));
        // A one-pixel bar, drawn only while focused, at the same scrolled offset as the text.
        g->FillRect(x + caretX, top, 1, mFont->GetHeight());
    }
    g->RestoreState();
}

}  // namespace Brisk
