#include "framework/gui/widgets/CListWidget.h"

#include <algorithm>
#include <boost/algorithm/string/split.hpp>
#include <stdexcept>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CScrollWidget.h"
#include "framework/gui/widgets/ReportToParent.h"

namespace wv {
namespace gui {

const std::string CListWidget::kTypeId = "CListWidget";
const std::string CListWidget::kActionLineSelected = "line_selected";

namespace {
const Brisk::Color kDefaultColor(0, 0, 0, 255);
const Brisk::Color kWhite(255, 255, 255, 255);
constexpr int kHandCursor = 1;
}  // namespace

CListWidget::CListWidget() : colors(4, kDefaultColor) {}

CListWidget::CListWidget(const CLoader::CTemplate* t) : colors(4, kDefaultColor) { LoadFromTemplate(t); }

CListWidget::~CListWidget() = default;

const std::string& CListWidget::GetTypeId() const { return kTypeId; }

// ---- Measures

int CListWidget::LineSpacing() const {
    const Brisk::Font* f = font.GetFont();
    return f ? f->GetLineSpacing() : 0;
}

float CListWidget::ScrollWidth() const { return scroll ? scroll->GetRect().width : 0.0f; }

float CListWidget::LineWidth() const { return width - (insets.left + insets.right) - ScrollWidth(); }

float CListWidget::AreaHeight() const { return height - (insets.top + insets.bottom); }

float CListWidget::MaxOffset() const {
    return std::max(0.0f, float(LineSpacing()) * float(lines.size()) - AreaHeight());
}

// ---- Lines

void CListWidget::AddLine(const std::string& text) {
    if (!font.GetFont()) return;
    auto line = std::make_shared<CLabelWidget>(font, text, kLineFlags, "", 0);
    line->SetJustification(justification);
    line->Resize(LineWidth(), float(LineSpacing()));
    float top = 0.0f;
    if (!lines.empty()) {
        const Brisk::FRect last = lines.back()->GetRect();
        top = last.y + last.height;
    }
    line->MoveTo(0.0f, top);
    lines.push_back(line);
    UpdateScroll();
}

std::string CListWidget::GetLine(unsigned int index) const {
    if (index >= lines.size()) throw std::out_of_range("List line " + std::to_string(index) + " does not exist.");
    return lines[index]->GetText();
}

unsigned int CListWidget::FindLine(const std::string& text) const {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i]->GetText() == text) return unsigned(i);
    }
    return kNoLine;
}

void CListWidget::SetLine(unsigned int index, const std::string& text) {
    if (index < lines.size()) lines[index]->SetText(text);
}

void CListWidget::SelectLine(unsigned int index) {
    if (index >= lines.size()) return;
    selected = int(index);
    ApplyLineColours();
    ScrollIntoView(selected);
    ReportToParent(this, kActionLineSelected);
}

// Through the scroll bar, so that its thumb follows.
void CListWidget::ScrollIntoView(int index) {
    const int spacing = LineSpacing();
    if (!scroll || !scroll->IsVisible() || spacing <= 0) return;
    const float top = float(spacing) * float(index), foot = top + float(spacing);
    if (top < offset)
        scroll->SetValue(float(index));
    else if (foot > offset + AreaHeight())
        scroll->SetValue((foot - AreaHeight()) / float(spacing));
}

void CListWidget::ClearLines() {
    lines.clear();
    // Kept indices would name the lines added next: a line nobody chose would
    // show selected and be what a script acts on.
    selected = -1;
    hovered = -1;
    hoveredFlag = false;
    UpdateScroll();
}

void CListWidget::RemoveLine(unsigned int index) {
    if (index >= lines.size()) return;
    const int removed = int(index);
    lines.erase(lines.begin() + removed);
    const int count = int(lines.size());
    // The selected and hovered lines keep naming the same line, or none.
    if (hovered == removed)
        hovered = -1;
    else if (hovered > removed)
        --hovered;
    hoveredFlag = hovered >= 0;
    bool selectLast = false;
    if (selected > removed) {
        --selected;
    } else if (selected == removed && selected >= count) {
        selected = -1;
        selectLast = count > 0;
    }
    UpdateScroll();
    LayoutLines();
    ApplyLineColours();
    if (selectLast) SelectLine(unsigned(count - 1));
}

void CListWidget::SetJustification(justification::Justification j) {
    justification = j;
    for (const auto& line : lines) line->SetJustification(j);
}

void CListWidget::SetColor(int index, const Brisk::Color& color) {
    if (index < 0 || index > kMaxColorIndex) return;
    if (index >= int(colors.size())) colors.resize(size_t(index) + 1, kDefaultColor);
    colors[size_t(index)] = color;
}

void CListWidget::ApplyLineColours() {
    auto slot = [this](int i) {
        const size_t s = i == hovered ? text_over : i == selected ? text_selected : text_normal;
        return s < colors.size() ? colors[s] : kDefaultColor;
    };
    for (size_t i = 0; i < lines.size(); ++i) lines[i]->SetColor(slot(int(i)));
}

// ---- Layout

void CListWidget::UpdateScroll() {
    if (!scroll) return;
    const int spacing = LineSpacing();
    const float count = float(lines.size());
    const float visible = spacing > 0 ? (height - (insets.top + insets.bottom)) / float(spacing) : 0.0f;
    if (spacing <= 0 || count <= visible) {
        scroll->Disable(true);
        scroll->Hide(true);
        // All lines fit: none may stay scrolled out of view with no bar to
        // bring it back.
        if (offset != 0.0f || scroll->GetValue() != 0.0f) {
            scroll->SetValue(0.0f);
            offset = 0.0f;
        }
        return;
    }
    scroll->Hide(false);
    scroll->Disable(false);
    scroll->SetMaxValue(count);
    // The page is the lines in view, part of a line included: the bar's range
    // (maximum - page) is then exactly how far the lines scroll, so the thumb
    // reaches the foot of its trough just when the last line reaches the
    // foot of the area, however the lines got there.
    scroll->SetPageSize(visible);
    // The lines stay where they were, as far as the new range lets them, and
    // the thumb shows it.
    scroll->SetValue(offset / float(spacing));
}

void CListWidget::LayoutLines() {
    const int spacing = LineSpacing();
    if (spacing <= 0) return;
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i]->Resize(LineWidth(), float(spacing));
        lines[i]->MoveTo(0.0f, float(spacing) * float(i));
    }
}

void CListWidget::Resize(float newWidth, float newHeight) {
    const float scrollWidth = ScrollWidth();
    CWidgetComposition::Resize(newWidth + scrollWidth, newHeight);
    if (back) back->Resize(newWidth, newHeight);
    if (scroll) {
        scroll->Resize(scrollWidth, newHeight);
        scroll->MoveTo(back ? back->GetRect().width : newWidth, 0.0f);
    }
    LayoutLines();
    UpdateScroll();
}

void CListWidget::OnAction(const std::string& action, CBaseWidget* sender) {
    if (action != CScrollWidget::kActionValueChanged || !scroll || sender != scroll.get()) return;
    if (!font.GetFont()) return;
    // Never past the last line: the scroll bar steps in whole lines, which
    // the area need not hold a whole number of.
    offset = std::clamp(scroll->GetValue() * float(LineSpacing()), 0.0f, MaxOffset());
}

// ---- Input

bool CListWidget::HitLines(int px, int py, int& line) const {
    line = -1;
    if (!Inside(float(px), float(py))) return false;
    const CIntVector local = ToLocalCoords(px, py);
    if (float(local.x) > width - ScrollWidth()) return false;
    const float lx = float(local.x) - insets.left;
    const float ly = float(local.y) + offset - insets.top;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i]->Inside(lx, ly)) {
            line = int(i);
            break;
        }
    }
    return true;
}

// Every line takes its colour at every pointer event, also one outside the
// list: lines added since, and colours a script set since, show at the next
// move wherever the pointer is, not only once it comes over the list.
void CListWidget::TrackPointer(int px, int py, bool requestCursor) {
    int line = -1;
    HitLines(px, py, line);
    hovered = line;
    hoveredFlag = line >= 0;
    ApplyLineColours();
    if (hoveredFlag && requestCursor) CCursorManager::Instance().SetCursor(kHandCursor, false);
}

void CListWidget::MouseMove(int px, int py) {
    CWidgetComposition::MouseMove(px, py);
    TrackPointer(px, py, true);
}

void CListWidget::MouseUp(int px, int py, int button) {
    CWidgetComposition::MouseUp(px, py, button);
    TrackPointer(px, py, false);
}

bool CListWidget::MouseDown(int px, int py, int button, int modifiers) {
    CWidgetComposition::MouseDown(px, py, button, modifiers);
    int line = -1;
    if (HitLines(px, py, line)) {
        if (line >= 0) SelectLine(unsigned(line));
    } else {
        hovered = -1;
        hoveredFlag = false;
    }
    ApplyLineColours();
    return false;
}

void CListWidget::MouseWheel(int delta) {
    CWidgetComposition::MouseWheel(delta);
    // With every line in view there is nothing to scroll: the hidden bar may
    // still hold the range of a longer list and would scroll lines out of
    // view with no bar shown to bring them back.
    if (!scroll || !scroll->IsEnabled()) return;
    int mx = 0, my = 0;
    CCursorManager::Instance().GetMousePosition(mx, my);
    const Brisk::BriskVector2 abs = GetAbsPos();
    if (float(mx) >= abs.x && float(mx) <= abs.x + width - ScrollWidth() && float(my) >= abs.y &&
        float(my) <= abs.y + height) {
        scroll->SetValue(scroll->GetValue() - float(delta));
        // The lines moved under a pointer that stayed: the line now under it
        // lights, not the one that was.
        TrackPointer(TruncateToInt(float(mx) - abs.x + x), TruncateToInt(float(my) - abs.y + y), true);
    }
}

// ---- Drawing

void CListWidget::Draw(Brisk::Graphics* g) {
    CWidgetComposition::Draw(g);
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    // The lines' own width: a text too long for its line never runs onto
    // the scroll bar at the right of the back.
    g->NarrowClip(TruncateToInt(x + insets.left), TruncateToInt(y + insets.top), TruncateToInt(LineWidth()),
                  TruncateToInt(height - (insets.bottom + insets.top)));
    g->TranslateF(x + insets.left, y + insets.top - offset);
    if (IsLine(selected)) {
        g->SaveState();
        Brisk::GraphicsStateGuard restoreColor(g);
        g->SetColor(size_t(selection) < colors.size() ? colors[selection] : kDefaultColor);
        const Brisk::FRect r = lines[size_t(selected)]->GetRect();
        g->FillRect(TruncateToInt(r.x), TruncateToInt(r.y), TruncateToInt(r.width), TruncateToInt(r.height));
    }
    // Only the lines in view: a list of thousands (the players) would
    // otherwise lay out every line's text at every frame.
    const float top = offset, foot = offset + AreaHeight();
    for (const auto& line : lines) {
        const Brisk::FRect r = line->GetRect();
        if (r.y + r.height > top && r.y < foot) line->Draw(g);
    }
}

// ---- Template

void CListWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    if (scroll) RemoveWidget(scroll.get());
    if (back) RemoveWidget(back.get());

    std::string text;
    t->FindAttribute("font", text);
    font.SetFont(text);
    t->GetInsetsValue("insets", insets);
    static const char* const kColorKeys[] = {"color_text_normal", "color_text_selected", "color_text_over",
                                             "color_selection"};
    for (int i = 0; i < 4; ++i) {
        Brisk::Color c = kWhite;
        t->GetColorValue(kColorKeys[i], c);
        SetColor(i, c);
    }

    text.clear();
    t->FindAttribute("back", text);
    back = std::make_shared<CImageWidget>(CImage(text), "", 0);
    back->GetImage().AddFlags(CImage::box_image);
    std::string scrollImages[4];
    static const char* const kScrollKeys[] = {"scroll_back", "scroll_thumb", "scroll_top_button",
                                              "scroll_bottom_button"};
    for (int i = 0; i < 4; ++i) t->FindAttribute(kScrollKeys[i], scrollImages[i]);
    scroll = std::make_shared<CScrollWidget>(CImage(scrollImages[0]), CImage(scrollImages[1]),
                                             CImage(scrollImages[2]), CImage(scrollImages[3]), "", 0);

    justification::Justification j = justification::Left;
    t->GetJustificationValue("justification", j);
    SetJustification(j);
    if (t->FindAttribute("lines", text)) {
        std::vector<std::string> parts;
        boost::algorithm::split(parts, text, [](char c) { return c == ' '; });
        for (const std::string& part : parts) AddLine(part);
    }

    AddWidget(back);
    AddWidget(scroll);
    scroll->Hide(true);
    scroll->Disable(true);
    const Brisk::FRect b = back->GetRect();
    Resize(b.width, b.height);
    CWidgetComposition::LoadFromTemplate(t);
}

}  // namespace gui
}  // namespace wv
