#pragma once
// A list of text rows for engine dialogs: a click selects a row, a double
// click or Enter chooses it, Escape cancels. Rows that do not fit scroll
// vertically with the wheel, the arrow and page keys, or a click on the
// scroll bar at the right edge (above or below its thumb: a page up or down).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Widget.h"

namespace Brisk {

class Font;

class ListWidget : public Widget {
public:
    static constexpr int kScrollBarWidth = 14;
    static constexpr int kPadding = 2;
    static constexpr int kRowsPerNotch = 3;

    ListWidget();
    ~ListWidget() override;

    void AddRow(const std::string& text, int value);
    int RowCount() const { return int(mRows.size()); }
    const std::string& RowText(int row) const { return mRows[size_t(row)].text; }
    int RowValue(int row) const { return mRows[size_t(row)].value; }

    // -1 when none is selected.
    int GetSelectedRow() const { return mSelected; }
    void SetSelectedRow(int row);
    // The first row shown; kept so that the last page is full.
    int GetTopRow() const { return mTop; }
    void ScrollTo(int topRow);
    int RowHeight();
    // Rows that fit whole.
    int VisibleRows();
    bool HasScrollBar() { return RowCount() > VisibleRows(); }
    // The row under a local point; -1 when there is none.
    int RowAt(int x, int y);
    // The list keeps a copy of the font ("Tahoma" 8 points until one is set).
    void SetListFont(Font* font);

    // A row was chosen; Escape was pressed.
    std::function<void(int row)> mOnChoose;
    std::function<void()> mOnCancel;

    // ---- Widget operations
    bool AcceptsFocus() override { return true; }
    void Paint(Graphics* g) override;
    void OnPress(int x, int y, int clickCode) override;
    void OnWheel(int delta) override;
    void OnKeyPressed(int keyCode) override;

private:
    struct Row {
        std::string text;
        int value;
    };
    void EnsureFont();
    void Choose(int row);
    void MoveSelection(int by);

    std::vector<Row> mRows;
    int mSelected = -1;
    int mTop = 0;
    std::unique_ptr<Font> mFont;
};

}  // namespace Brisk
