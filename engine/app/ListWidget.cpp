/*
 * Holds text rows with a value each, a selected index (-1 for none) and the first row shown, and
 * paints the rows that fit whole into a sunken box, with a scroll bar when they do not all fit.
 * Mouse, wheel and key handlers all go through SetSelectedRow and ScrollTo, which clamp the
 * indices and invalidate. Choose passes only in-range rows to mOnChoose. The row height comes from
 * the font, which EnsureFont creates on first need, so even layout queries such as VisibleRows or
 * RowAt may create it.
 */
#include "engine/app/ListWidget.h"

#include <algorithm>

#include "engine/app/BriskAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SysFont.h"
#include "platform/WindowMessages.h"

namespace Brisk {

namespace vk = platform::vk;

ListWidget::ListWidget() = default;

ListWidget::~ListWidget() = default;

void ListWidget::AddRow(const std::string& text, int value) {
    mRows.push_back({text, value});
    Invalidate();
}

void ListWidget::SetSelectedRow(int row) {
    // Any out-of-range row, negative included, clears the selection. Scrolling then makes a
    // selected row above the view the first one shown, and one below it the last.
    mSelected = (row >= 0 && row < RowCount()) ? row : -1;
    // The selection stays in view.
    if (mSelected >= 0 && mSelected < mTop) ScrollTo(mSelected);
    else if (mSelected >= 0 && mSelected >= mTop + VisibleRows()) ScrollTo(mSelected - VisibleRows() + 1);
    Invalidate();
}

void ListWidget::ScrollTo(int topRow) {
    // The inner min keeps the last page full; the outer max gives 0 when fewer rows exist than
    // fit. With 25 rows and 10 visible, ScrollTo(20) sets the top to 15.
    mTop = std::max(0, std::min(topRow, RowCount() - VisibleRows()));
    Invalidate();
}

void ListWidget::EnsureFont() {
    if (!mFont) mFont = std::make_unique<SysFont>(gBriskApp.load(), "Tahoma", 8);
}

void ListWidget::SetListFont(Font* font) {
    // The list stores a duplicate, so the caller keeps its font. Null drops the font, and
    // EnsureFont brings back the default on next use.
    mFont.reset(font ? font->Duplicate() : nullptr);
    Invalidate();
}

int ListWidget::RowHeight() {
    EnsureFont();
    // At least 1, so the divisions by the row height never divide by zero.
    return std::max(1, mFont->GetHeight() + 2);
}

// For example, a height of 100 and a row height of 15 give (100 - 4) / 15 = 6 rows.
int ListWidget::VisibleRows() { return std::max(1, (mHeight - 2 * kPadding) / RowHeight()); }

int ListWidget::RowAt(int x, int y) {
    if (x < 0 || x >= mWidth - (HasScrollBar() ? kScrollBarWidth : 0) || y < kPadding) return -1;
    const int row = mTop + (y - kPadding) / RowHeight();
    // A row cut off below the last whole row counts as no row.
    if (row >= mTop + VisibleRows() || row >= RowCount()) return -1;
    return row;
}

void ListWidget::Choose(int row) {
    if (row < 0 || row >= RowCount()) return;
    if (mOnChoose) mOnChoose(row);
}

void ListWidget::MoveSelection(int by) {
    if (RowCount() == 0) return;
    // With no selection, any key step selects the top row. Otherwise the step stops at the first
    // or last row.
    SetSelectedRow(std::max(0, std::min(RowCount() - 1, (mSelected < 0 ? mTop : mSelected + by))));
}

void ListWidget::OnPress(int x, int y, int clickCode) {
    Widget::OnPress(x, y, clickCode);
    if (clickCode != 1 && clickCode != 2) return;
    if (HasScrollBar() && x >= mWidth - kScrollBarWidth) {
        // Above the thumb a page up, below it a page down.
        const int track = mHeight - 2 * kPadding;
        // HasScrollBar ensures RowCount is above 0. With a track of 96, 30 rows, 6 visible and top
        // 12, the thumb starts at 2 + 96 * 12 / 30 = 40 and is max(6, 19) = 19 high. Paint uses
        // the same formula, so the two must change together.
        const int thumbTop = kPadding + track * mTop / RowCount();
        const int thumbHeight = std::max(6, track * VisibleRows() / RowCount());
        if (y < thumbTop) ScrollTo(mTop - VisibleRows());
        else if (y >= thumbTop + thumbHeight) ScrollTo(mTop + VisibleRows());
        return;
    }
    const int row = RowAt(x, y);
    if (row < 0) return;
    SetSelectedRow(row);
    // Only code 2 chooses; code 1 only selects.
    if (clickCode == 2) Choose(row);
}

// A positive delta scrolls up, by three rows per notch; ScrollTo clamps the result.
void ListWidget::OnWheel(int delta) { ScrollTo(mTop - delta * kRowsPerNotch); }

void ListWidget::OnKeyPressed(int keyCode) {
    switch (keyCode) {
    case vk::kUp: MoveSelection(-1); break;
    case vk::kDown: MoveSelection(1); break;
    case vk::kPrior: MoveSelection(-VisibleRows()); break;
    case vk::kNext: MoveSelection(VisibleRows()); break;
    case vk::kReturn: Choose(mSelected); break;
    case vk::kEscape:
        if (mOnCancel) mOnCancel();
        break;
    default: break;
    }
}

void ListWidget::Paint(Graphics* g) {
    EnsureFont();
    const bool bar = HasScrollBar();
    const int textWidth = mWidth - (bar ? kScrollBarWidth : 0);
    // A sunken white box.
    g->SetColor(Color(255, 255, 255, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Color(132, 132, 132, 255));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);

    g->SaveState();
    // The clip keeps row text and the selection fill inside the border and out of the scroll bar.
    g->NarrowClip(1, 1, textWidth - 2, mHeight - 2);
    g->SetFont(mFont.get());
    const int rowHeight = RowHeight();
    const int last = std::min(RowCount(), mTop + VisibleRows());
    for (int row = mTop; row < last; ++row) {
        const int y = kPadding + (row - mTop) * rowHeight;
        if (row == mSelected) {
            g->SetColor(Color(0, 0, 128, 255));
            g->FillRect(1, y, textWidth - 2, rowHeight);
            g->SetColor(Color(255, 255, 255, 255));
        } else {
            g->SetColor(Color(0, 0, 0, 255));
        }
        g->DrawString(mRows[size_t(row)].text, kPadding + 2, y + 1 + mFont->GetAscent());
    }
    g->RestoreState();

    if (bar) {
        const int x = mWidth - kScrollBarWidth;
        const int track = mHeight - 2 * kPadding;
        g->SetColor(Color(212, 212, 212, 255));
        g->FillRect(x, 1, kScrollBarWidth - 1, mHeight - 2);
        g->SetColor(Color(132, 132, 132, 255));
        g->FillRect(x + 2, kPadding + track * mTop / RowCount(), kScrollBarWidth - 5,
                    std::max(6, track * VisibleRows() / RowCount()));
    }
}

}  // namespace Brisk
