/*
 * Keeps one label child and a colour per state, indexed like States. The mouse handlers move the
 * state between normal, over and pressed and show the matching colour through ShowColor; MouseUp
 * on the label after a press reports "pressed". PlaceLabel aligns the label horizontally by
 * justification and centres it vertically; Resize calls it after keeping the size at least the
 * label's.
 */
#include "framework/gui/widgets/CHyperlinkWidget.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/ReportToParent.h"
#include "framework/gui/widgets/WidgetOutlines.h"

namespace wv {
namespace gui {

const std::string CHyperlinkWidget::kTypeId = "CHyperlinkWidget";

namespace {
// Black fills new colour slots; white is the template's default for a missing colour key.
const Brisk::Color kBlack(0, 0, 0, 255);
const Brisk::Color kWhite(255, 255, 255, 255);
}  // namespace

CHyperlinkWidget::CHyperlinkWidget(const CFont& font, const std::string& text, const std::string& id_,
                                   unsigned int layer_)
    : CWidgetComposition(id_, layer_), colors(3, kBlack) {
    SetLabel(font, text);
    Resize(label->GetRect().width, label->GetRect().height);
    ShowColor(0);
}

CHyperlinkWidget::CHyperlinkWidget() : colors(3, kBlack) {}

CHyperlinkWidget::CHyperlinkWidget(const CLoader::CTemplate* t) : colors(3, kBlack) { LoadFromTemplate(t); }

CHyperlinkWidget::~CHyperlinkWidget() = default;

const std::string& CHyperlinkWidget::GetTypeId() const { return kTypeId; }

void CHyperlinkWidget::SetLabel(const CFont& font, const std::string& text) {
    // The old label is removed first, so only one label child exists.
    if (label) RemoveWidget(label.get());
    label = std::make_shared<CLabelWidget>(font, text, kLabelFlags, "", 0);
    AddWidget(label);
}

void CHyperlinkWidget::ShowColor(int index) {
    // An index outside the list changes nothing.
    if (label && index >= 0 && index < int(colors.size())) label->SetColor(colors[size_t(index)]);
}

void CHyperlinkWidget::SetColor(int index, const Brisk::Color& color) {
    if (index < 0 || index > kMaxColorIndex) return;
    // Example: index 5 with three colours grows the list to six; slots 3 and 4 are black.
    if (index >= int(colors.size())) colors.resize(size_t(index) + 1, kBlack);
    colors[size_t(index)] = color;
}

void CHyperlinkWidget::SetJustification(justification::Justification j) {
    justification = j;
    PlaceLabel();
}

void CHyperlinkWidget::PlaceLabel() {
    if (!label) return;
    const Brisk::FRect r = label->GetRect();
    float lx = 0.0f;
    // Example: width 100 and a label 40 wide: centre puts it at 30, right at 60.
    if (justification == justification::Center) lx = (width - r.width) * 0.5f;
    if (justification == justification::Right) lx = width - r.width;
    label->MoveTo(lx, (height - r.height) * 0.5f);
}

void CHyperlinkWidget::Resize(float newWidth, float newHeight) {
    if (label) {
        newWidth = std::max(newWidth, label->GetRect().width);
        newHeight = std::max(newHeight, label->GetRect().height);
    }
    CWidgetComposition::Resize(newWidth, newHeight);
    PlaceLabel();
}

bool CHyperlinkWidget::HitsLabel(int px, int py) const {
    // The point is in the parent's coordinates; subtracting x, y makes it the composition's own.
    return label && label->Inside(float(px) - x, float(py) - y);
}

void CHyperlinkWidget::MouseMove(int px, int py) {
    if (!label) return;
    mouseOver = HitsLabel(px, py);
    // Leaving the label resets even a pressed state; entering moves only normal to over, so a
    // press survives moving over the label.
    if (!mouseOver) {
        state = normal;
        ShowColor(0);
    } else if (state == normal) {
        state = over;
        ShowColor(1);
    }
    // Cursor 1 is set on every move over the label.
    if (mouseOver) CCursorManager::Instance().SetCursor(1, false);
}

void CHyperlinkWidget::MouseDrag(int px, int py) {
    if (!label) return;
    // While pressed the state stays pressed; only the colour shows whether the mouse is on the
    // label.
    if (state == pressed) {
        mouseOver = HitsLabel(px, py);
        ShowColor(mouseOver ? 2 : 1);
    } else {
        ShowColor(0);
    }
}

bool CHyperlinkWidget::MouseDown(int px, int py, int, int) {
    if (HitsLabel(px, py)) {
        mouseOver = true;
        state = pressed;
        ShowColor(2);
    }
    // Returns false whether or not the label was hit.
    return false;
}

void CHyperlinkWidget::MouseUp(int px, int py, int) {
    mouseOver = false;
    if (HitsLabel(px, py)) {
        const int before = state;
        state = over;
        ShowColor(1);
        // Only a press that started on the label reports; a release after a drag in from outside
        // just shows the over colour.
        if (before == pressed) ReportToParent(this, "pressed");
    } else {
        state = normal;
        ShowColor(0);
    }
}

void CHyperlinkWidget::Draw(Brisk::Graphics* g) {
    CWidgetComposition::Draw(g);
    // The outline is drawn over the children, only when the global switch is on.
    if (!g_ShowHyperlinkOutlines) return;
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    g->SetColor(Brisk::Color(0, 255, 0));
    g->DrawRect(TruncateToInt(x), TruncateToInt(y), TruncateToInt(width), TruncateToInt(height));
}

void CHyperlinkWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    std::string fontId, text;
    t->FindAttribute("font", fontId);
    t->FindAttribute("text", text);
    SetLabel(CFont(fontId), text);
    static const char* const kColorKeys[] = {"color_normal", "color_over", "color_pressed"};
    for (int i = 0; i < 3; ++i) {
        // A missing colour key sets white rather than keeping the old colour.
        Brisk::Color c = kWhite;
        t->GetColorValue(kColorKeys[i], c);
        SetColor(i, c);
    }
    justification = justification::Left;
    t->GetJustificationValue("justification", justification);
    PlaceLabel();
    // Shrinks to the label's size before the composition's keys are read.
    Resize(0.0f, 0.0f);
    CWidgetComposition::LoadFromTemplate(t);
    // Starts in the normal colour; the state itself is not reset.
    ShowColor(0);
}

}  // namespace gui
}  // namespace wv
