#pragma once
// A vertical list of one-line texts on a back picture, with a scroll bar at
// its right that shows only when the lines do not all fit. The line under the
// pointer is highlighted; a press selects a line, which is drawn on a filled
// bar, and reports "line_selected" to the parent. The lines are labels kept,
// laid out, hit-tested and drawn by the list itself, not children.
//
// Indices are unsigned: "no line" is kNoLine (4294967295). The selected and
// hovered lines always name an existing line or none: removing a line before
// them moves them up with their line, and clearing the list resets both.
// Template keyword "list_widget".
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/gui/CFont.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/Justification.h"

namespace wv {
namespace gui {

class CImageWidget;
class CLabelWidget;
class CScrollWidget;

class CListWidget : public CWidgetComposition {
public:
    // Colour slots.
    enum Colors { text_normal = 0, text_selected = 1, text_over = 2, selection = 3 };
    static constexpr unsigned int kNoLine = 0xFFFFFFFFu;
    // Colour slots beyond this index are ignored (scripts pass any number).
    static constexpr int kMaxColorIndex = 63;
    // A line's label flags: single_line.
    static constexpr int kLineFlags = 4;

    // Empty, without back or scroll bar (for archives).
    CListWidget();
    explicit CListWidget(const CLoader::CTemplate* t);
    ~CListWidget() override;

    // The back and the scroll bar, then the lines clipped to the line area
    // (their own width: never onto the scroll bar).
    void Draw(Brisk::Graphics* g) override;
    const std::string& GetTypeId() const override;
    // The list becomes the scroll bar's width wider than asked: the back
    // takes the size, the scroll bar stands at its right.
    void Resize(float newWidth, float newHeight) override;
    void MouseMove(int px, int py) override;
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseUp(int px, int py, int button) override;
    void MouseWheel(int delta) override;
    // Keys "font", "insets", "color_text_normal", "color_text_selected",
    // "color_text_over", "color_selection", "back", "scroll_back",
    // "scroll_thumb", "scroll_top_button", "scroll_bottom_button",
    // "justification", "lines" (split at every blank), then the composition's keys.
    void LoadFromTemplate(const CLoader::CTemplate* t) override;
    // The scroll bar's "value_changed" scrolls the lines.
    void OnAction(const std::string& action, CBaseWidget* sender) override;

    // Appends a line; nothing while the list has no font. The line shows the
    // label's own colour until the next pointer event or selection colours
    // the lines.
    void AddLine(const std::string& text);
    unsigned int EnumLines() const { return unsigned(lines.size()); }
    // Throws std::out_of_range for an index past the end.
    std::string GetLine(unsigned int index) const;
    // Selects, scrolls the line wholly into view and reports; nothing for an
    // index past the end.
    void SelectLine(unsigned int index);
    // The first line whose text is exactly this; kNoLine when none.
    unsigned int FindLine(const std::string& text) const;
    // Nothing for an index past the end.
    void SetLine(unsigned int index, const std::string& text);
    unsigned int SelectedLine() const { return unsigned(selected); }
    unsigned int HoveredLine() const { return unsigned(hovered); }
    void SetJustification(justification::Justification j);
    justification::Justification GetJustification() const { return justification; }
    // The slots grow with black entries for an index past their end. Lines
    // take the colour at the next pointer event or selection.
    void SetColor(int index, const Brisk::Color& color);
    const std::vector<Brisk::Color>& GetColors() const { return colors; }
    void ClearLines();
    // Nothing for an index past the end. When the selected line goes, the
    // line after it is selected without a report, or the new last line with
    // one when there is no line after it.
    void RemoveLine(unsigned int index);

    // Every line's colour by its state: over, else selected, else normal.
    void ApplyLineColours();
    // Shows the scroll bar, sized to the lines, when they do not all fit: its
    // maximum is the number of lines, its page the lines the area holds
    // (a part of a line counted as such).
    void UpdateScroll();
    void LayoutLines();

    float GetOffset() const { return offset; }
    const CInsets& GetInsets() const { return insets; }
    const std::shared_ptr<CScrollWidget>& GetScroll() const { return scroll; }
    const std::shared_ptr<CImageWidget>& GetBack() const { return back; }
    const std::shared_ptr<CLabelWidget>& GetLineLabel(unsigned int index) const { return lines.at(index); }

    static const std::string kTypeId;
    static const std::string kActionLineSelected;

private:
    // The font's line spacing; 0 without a font.
    int LineSpacing() const;
    float ScrollWidth() const;
    float LineWidth() const;
    // The height of the line area, and the farthest the lines scroll: the
    // last line's foot at the foot of the area.
    float AreaHeight() const;
    float MaxOffset() const;
    void ScrollIntoView(int index);
    bool IsLine(int index) const { return index >= 0 && index < int(lines.size()); }
    // Whether a point in the parent's coordinates is over the line area
    // (inside the list, not over the scroll bar); `line` is the line hit
    // there, or -1.
    bool HitLines(int px, int py, int& line) const;
    // Hovering after a pointer event at the point.
    void TrackPointer(int px, int py, bool requestCursor);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::shared_ptr<CScrollWidget> scroll;
    std::shared_ptr<CImageWidget> back;
    CFont font;
    std::vector<std::shared_ptr<CLabelWidget>> lines;
    std::vector<Brisk::Color> colors;
    CInsets insets;
    // The pointer is over a line.
    bool hoveredFlag = false;
    justification::Justification justification = justification::Left;
    int selected = -1;
    int hovered = -1;
    // The scrolled distance in pixels.
    float offset = 0.0f;
};

}  // namespace gui
}  // namespace wv
