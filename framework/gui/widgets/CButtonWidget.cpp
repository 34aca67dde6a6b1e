/*
 * Implements a push button from per-state images, a single-line label centred inside the insets,
 * and mouse handlers that move it between the normal, over, pressed and disabled states. The
 * images come either from one strip cut into quarter-width cells or from one image per state.
 * SetState is the one place that shows a state's picture and colours the label. The handlers
 * report "over", "down", "pressed" and "disabled" to the parent. The pressed state, set on a press
 * inside the button, decides whether a later release inside reports "pressed".
 */
#include "framework/gui/widgets/CButtonWidget.h"

#include <boost/algorithm/string/split.hpp>
#include <vector>

#include "framework/gui/CCursorManager.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/ReportToParent.h"

namespace wv {
namespace gui {

const std::string CButtonWidget::kTypeId = "CButtonWidget";

namespace {
constexpr int kLabelFlags = CLabelWidget::fit_size | CLabelWidget::single_line;
}

CButtonWidget::CButtonWidget(const CImage& image, const CFont& font, const std::string& text, const std::string& id_,
                             unsigned int layer_)
    : CWidgetComposition(id_, layer_) {
    // Every state's label colour is black until the template or SetLabelColor changes it.
    labelColors.fill(Brisk::Color(0, 0, 0, 255));
    CutImage(image);
    SetLabel(font, text);
    // A 200-pixel-wide strip gives a 50-pixel-wide button at the strip's full height.
    Resize(float(image.GetImageSize().x / 4), float(image.GetImageSize().y));
    SetState(normal);
}

CButtonWidget::CButtonWidget() { labelColors.fill(Brisk::Color(0, 0, 0, 255)); }

CButtonWidget::CButtonWidget(const CLoader::CTemplate* t) {
    labelColors.fill(Brisk::Color(0, 0, 0, 255));
    LoadFromTemplate(t);
}

CButtonWidget::~CButtonWidget() = default;

const std::string& CButtonWidget::GetTypeId() const { return kTypeId; }

void CButtonWidget::SetStateImage(int forState, const std::shared_ptr<CImageWidget>& image) {
    // The old picture is removed from the children before it is replaced, so cutting again leaves
    // no stale widgets. The new one starts hidden until SetState shows it.
    std::shared_ptr<CImageWidget>& slot = images[size_t(forState)];
    if (slot) RemoveWidget(slot.get());
    slot = image;
    slot->GetImage().AddFlags(CImage::box_image);
    slot->Hide(true);
    AddWidget(slot);
}

void CButtonWidget::CutImage(const CImage& image) {
    const CIntVector frame = image.GetImageSize();
    // Integer division: a 203-wide strip gives 50-pixel cells, and the last 3 pixels go unused.
    const int cell = frame.x / 4;
    for (int i = 0; i < state_count; ++i) {
        CImage part(image);
        part.SetSourceRect(Brisk::Rect(i * cell, 0, cell, frame.y));
        part.Resize(cell, frame.y);
        SetStateImage(i, std::make_shared<CImageWidget>(part, "", 0));
    }
}

void CButtonWidget::SetLabel(const CFont& font, const std::string& text) {
    if (label) RemoveWidget(label.get());
    label = std::make_shared<CLabelWidget>(font, text, kLabelFlags, "", 0);
    label->SetJustification(justification::Center);
    AddWidget(label);
}

void CButtonWidget::ShowPicture(int forState) {
    for (int i = 0; i < state_count; ++i) {
        // Empty slots are skipped, so only the picture for forState shows.
        if (images[size_t(i)]) images[size_t(i)]->Hide(i != forState);
    }
}

void CButtonWidget::SetState(int newState) {
    // Out-of-range states are ignored and the current state is kept.
    if (newState < 0 || newState >= state_count) return;
    ShowPicture(newState);
    if (label) label->SetColor(labelColors[size_t(newState)]);
    state = newState;
}

void CButtonWidget::SetLabelColor(int forState, const Brisk::Color& color) {
    if (forState < 0 || forState >= state_count) return;
    labelColors[size_t(forState)] = color;
    // Reapplying the current state makes a colour change to that state show at once.
    SetState(state);
}

void CButtonWidget::Resize(float newWidth, float newHeight) {
    CWidgetComposition::Resize(newWidth, newHeight);
    // The label gets the room inside the insets, while the pictures get the full size.
    if (label) label->Resize(newWidth - insets.left - insets.right, newHeight - insets.top - insets.bottom);
    for (const auto& image : images) {
        if (image) image->Resize(newWidth, newHeight);
    }
}

void CButtonWidget::OnHide(bool) {}

void CButtonWidget::SetText(const std::string& text, int expand) {
    if (!label) return;
    // expand_none drops fit_size so the label keeps the size it is given; the other modes let it
    // fit the text.
    if (expand == expand_none)
        label->RemFlags(CLabelWidget::fit_size);
    else
        label->AddFlags(CLabelWidget::fit_size);
    label->SetText(text);
    const float roomWidth = width - insets.left - insets.right;
    label->Resize(roomWidth, height - insets.top - insets.bottom);
    const float labelWidth = label->GetRect().width;
    // It grows only when the label is wider than the room. Example: width 100 with insets 10 and
    // 10 gives room 80. A label of 120 makes the width 140, a gain of 40. Centre mode moves x left
    // by 20, left mode by 40, and right mode keeps x.
    if (expand == expand_none || labelWidth <= roomWidth) return;
    const float before = width;
    // The button's own height plus both vertical insets: the label, resized
    // to the room inside the insets, then keeps the button's height.
    Resize(labelWidth + insets.left + insets.right, height + insets.top + insets.bottom);
    const float gain = width - before;
    if (expand == expand_center)
        MoveTo(x - gain * 0.5f, y);
    else if (expand != expand_right)
        MoveTo(x - gain, y);
}

void CButtonWidget::MouseMove(int px, int py) {
    const bool wasOver = mouseOver;
    mouseOver = false;
    // A disabled button only clears mouseOver.
    if (state == disabled) return;
    mouseOver = Inside(float(px), float(py));
    // "over" is reported only on entering, not on every move inside.
    if (mouseOver && !wasOver) ReportToParent(this, "over");
    if (!mouseOver)
        SetState(normal);
    else if (state == normal)
        SetState(over);
    if (mouseOver && handCursor) CCursorManager::Instance().SetCursor(1, false);
}

void CButtonWidget::MouseDrag(int px, int py) {
    mouseOver = false;
    if (state == disabled) return;
    // Dragging off a pressed button only swaps the picture; the state stays pressed so the release
    // decides.
    if (state == pressed) {
        mouseOver = Inside(float(px), float(py));
        ShowPicture(mouseOver ? pressed : over);
    } else {
        ShowPicture(normal);
    }
}

bool CButtonWidget::MouseDown(int px, int py, int, int) {
    mouseOver = false;
    if (!Inside(float(px), float(py))) return false;
    if (state == disabled) {
        ReportToParent(this, "disabled");
        return false;
    }
    mouseOver = true;
    SetState(pressed);
    ReportToParent(this, "down");
    // Returns false even after taking the press.
    return false;
}

void CButtonWidget::MouseUp(int px, int py, int) {
    if (state == disabled) return;
    if (!Inside(float(px), float(py))) {
        mouseOver = false;
        SetState(normal);
        return;
    }
    // Reports "over" when the cursor came back without a move event in between.
    if (!mouseOver) ReportToParent(this, "over");
    const int before = state;
    mouseOver = true;
    SetState(over);
    // "pressed" needs a press that began on this button and a release inside it. Clearing
    // mouseOver makes the next move report "over" again.
    if (before == pressed) {
        mouseOver = false;
        ReportToParent(this, "pressed");
    }
}

void CButtonWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    std::string imageText;
    t->FindAttribute("image", imageText);
    std::vector<std::string> parts;
    // Splits on single spaces. Exactly state_count names give one image per state, and any other
    // count treats the whole text as one strip.
    boost::algorithm::split(parts, imageText, [](char c) { return c == ' '; });
    if (parts.size() == size_t(state_count)) {
        for (int i = 0; i < state_count; ++i)
            SetStateImage(i, std::make_shared<CImageWidget>(parts[size_t(i)], "", 0));
    } else {
        CutImage(CImage(imageText));
    }

    std::string fontId, text;
    t->FindAttribute("label_font", fontId);
    t->FindAttribute("label_text", text);
    SetLabel(CFont(fontId), text);
    // The button takes the size of the first state's picture.
    const Brisk::FRect first = images[0]->GetRect();
    Resize(first.width, first.height);

    // Moving the label and resizing again fits the label to the room inside the insets.
    if (t->GetInsetsValue("insets", insets)) {
        label->MoveTo(insets.left, insets.top);
        Resize(width, height);
    }

    // The composition's keys are read after the pictures and label exist.
    CWidgetComposition::LoadFromTemplate(t);

    std::string fit;
    // "1" acts as expand_right, and any other value is ignored. The text is label_text from the
    // template.
    if (t->FindAttribute("fit_text", fit)) {
        if (fit == "expand_left")
            SetText(text, expand_left);
        else if (fit == "expand_center")
            SetText(text, expand_center);
        else if (fit == "expand_right" || fit == "1")
            SetText(text, expand_right);
    }

    Brisk::Color color(255, 255, 255, 255);
    t->GetColorValue("label_color", color);
    // The states from normal through pressed share one colour, white unless "label_color" is
    // given.
    for (int i = normal; i <= pressed; ++i) SetLabelColor(i, color);
    t->GetColorValue("label_color_disabled", color);
    SetLabelColor(disabled, color);

    std::string stateText;
    t->FindAttribute("state", stateText);
    // Any value other than "disabled", or none, leaves the button normal.
    SetState(stateText == "disabled" ? disabled : normal);
}

}  // namespace gui
}  // namespace wv
