/*
 * Implements the check box and its caption. The box holds two picture children cut from one image,
 * and ShowState hides every one but the picture matching `checked`. A click on the box or on the
 * caption goes through SetCheckedAndReport, which flips the state and reports it. The caption
 * lives in the parent composition, so OnAddedTo, OnRemovedFrom and LoadFromTemplate move it in and
 * out of the parent, and MoveTo, SetLabelDistance and SetLabelPos place it again against the box's
 * rectangle. The caption keeps a raw back pointer, which the check box clears when it replaces the
 * caption or is destroyed.
 */
#include "framework/gui/widgets/CCheckboxWidget.h"

#include "framework/gui/CCursorManager.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/ReportToParent.h"

namespace wv {
namespace gui {

const std::string CCheckboxWidget::kTypeId = "CCheckboxWidget";
const std::string CCheckboxWidget::kActionChecked = "checked";

namespace {
// The caption sizes itself to its text on one line, so PlaceLabel can place it from its own
// rectangle.
constexpr int kLabelFlags = CLabelWidget::fit_size | CLabelWidget::single_line;
// The cursor id passed to the cursor manager while the pointer is over the box or the caption.
constexpr int kHandCursor = 1;
}  // namespace

// ---- Caption

CCheckboxWidget::CCheckboxLabel::CCheckboxLabel() { disabled = false; }

// Empty id and layer 0: AttachLabel later gives the caption the check box's layer.
CCheckboxWidget::CCheckboxLabel::CCheckboxLabel(CCheckboxWidget* owner_, const CFont& font, const std::string& text)
    : CLabelWidget(font, text, kLabelFlags, "", 0), owner(owner_) {
    disabled = false;
}

CCheckboxWidget::CCheckboxLabel::~CCheckboxLabel() = default;

void CCheckboxWidget::CCheckboxLabel::MouseMove(int px, int py) {
    pointerOver = Inside(float(px), float(py));
    if (pointerOver) CCursorManager::Instance().SetCursor(kHandCursor, false);
}

void CCheckboxWidget::CCheckboxLabel::MouseDrag(int px, int py) { MouseMove(px, py); }

bool CCheckboxWidget::CCheckboxLabel::MouseDown(int px, int py, int button, int) {
    // Only a left click inside the caption counts, and only while it still has an owner that is
    // enabled.
    if (button != 0 || !owner || !owner->IsEnabled() || !Inside(float(px), float(py))) return false;
    // The caption returns false even after a toggle, so the click is not marked as taken.
    owner->SetCheckedAndReport(!owner->checked);
    return false;
}

void CCheckboxWidget::CCheckboxLabel::MouseUp(int, int, int) {}

// ---- Check box

CCheckboxWidget::CCheckboxWidget() = default;

CCheckboxWidget::CCheckboxWidget(const CImage& image, const CFont& font, const std::string& labelText,
                                 const std::string& id_, unsigned int layer_)
    : CWidgetComposition(id_, layer_) {
    label = std::make_shared<CCheckboxLabel>(this, font, labelText);
    SetPicture(image);
    SetLabelDistance(kDefaultLabelDistance);
    SetLabelPos(pos_right);
    ShowState();
}

CCheckboxWidget::CCheckboxWidget(const CLoader::CTemplate* t) { LoadFromTemplate(t); }

CCheckboxWidget::~CCheckboxWidget() {
    // Without this the caption, which the parent may still hold, would keep a pointer to a
    // destroyed check box.
    if (label) label->owner = nullptr;
}

const std::string& CCheckboxWidget::GetTypeId() const { return kTypeId; }

void CCheckboxWidget::SetPicture(const CImage& image) {
    const CIntVector frame = image.GetImageSize();
    // The image holds two equal cells side by side: a 40 by 20 image gives a 20 by 20 box, with
    // the unchecked cell at x 0 and the checked cell at x 20.
    const int half = frame.x / 2;
    Resize(float(half), float(frame.y));
    for (int i = 0; i < 2; ++i) {
        std::shared_ptr<CImageWidget>& slot = images[size_t(i)];
        // A picture set before is taken out of the composition first, so a second call does not
        // leave stale children.
        if (slot) RemoveWidget(slot.get());
        CImage part(image);
        part.SetSourceRect(Brisk::Rect(i * half, 0, half, frame.y));
        slot = std::make_shared<CImageWidget>(part, "", 0);
        slot->Resize(float(half), float(frame.y));
        AddWidget(slot);
    }
}

void CCheckboxWidget::ShowState() {
    for (int i = 0; i < 2; ++i) {
        // Picture 0 is shown only when unchecked and picture 1 only when checked; the other is
        // hidden.
        if (images[size_t(i)]) images[size_t(i)]->Hide(i != int(checked));
    }
}

void CCheckboxWidget::Check(bool on) {
    checked = on;
    ShowState();
}

void CCheckboxWidget::SetCheckedAndReport(bool on) {
    Check(on);
    ReportToParent(this, kActionChecked);
}

void CCheckboxWidget::SetLabelColor(const Brisk::Color& color) {
    if (label) label->SetColor(color);
}

void CCheckboxWidget::SetLabelDistance(int distance) {
    labelDistance = distance;
    PlaceLabel();
}

void CCheckboxWidget::SetLabelPos(int position) {
    labelPosition = position;
    PlaceLabel();
}

void CCheckboxWidget::PlaceLabel() {
    if (!label) return;
    const Brisk::FRect l = label->GetRect();
    const float d = float(labelDistance);
    switch (labelPosition) {
        case pos_left:
            label->SetJustification(justification::Right);
            // Left: the caption's right edge ends `distance` before the box, and the caption is
            // centred vertically on the box.
            label->MoveTo(x - l.width - d, y + (height - l.height) * 0.5f);
            break;
        case pos_right:
            label->SetJustification(justification::Left);
            // Right, for example: a box at x 100 and 20 wide with distance 5 puts the caption at x
            // 125.
            label->MoveTo(x + width + d, y + (height - l.height) * 0.5f);
            break;
        case pos_top:
            label->SetJustification(justification::Center);
            label->MoveTo(x + (width - l.width) * 0.5f, y - d - l.height);
            break;
        // Bottom, and any value that is not a Positions member.
        default:
            label->SetJustification(justification::Center);
            label->MoveTo(x + (width - l.width) * 0.5f, y + height + d);
            break;
    }
}

void CCheckboxWidget::MoveTo(float newX, float newY) {
    // The caption is not a child, so moving the composition does not carry it along.
    CWidgetComposition::MoveTo(newX, newY);
    PlaceLabel();
}

void CCheckboxWidget::AttachLabel(CWidgetComposition* composition) {
    label->SetLayer(layer);
    composition->AddWidget(label);
}

void CCheckboxWidget::OnAddedTo(CWidgetComposition* composition) {
    CWidgetComposition::OnAddedTo(composition);
    if (label) AttachLabel(composition);
}

void CCheckboxWidget::OnRemovedFrom(CWidgetComposition* composition) {
    CWidgetComposition::OnRemovedFrom(composition);
    if (label) composition->RemoveWidget(label.get());
}

void CCheckboxWidget::OnHide(bool hidden) {
    if (label) label->Hide(hidden);
}

void CCheckboxWidget::MouseMove(int px, int py) {
    CWidgetComposition::MouseMove(px, py);
    pointerOver = Inside(float(px), float(py));
    // The hand cursor appears only while the box is enabled; the caption's own handler sets it
    // without that check.
    if (pointerOver && !disabled) CCursorManager::Instance().SetCursor(kHandCursor, false);
}

bool CCheckboxWidget::MouseDown(int px, int py, int button, int modifiers) {
    // The composition sees the click first; the box then toggles on a left click inside itself.
    CWidgetComposition::MouseDown(px, py, button, modifiers);
    if (button == 0 && Inside(float(px), float(py))) SetCheckedAndReport(!checked);
    return false;
}

void CCheckboxWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    std::string imageId;
    t->FindAttribute("image", imageId);
    SetPicture(CImage(imageId));
    ShowState();

    Brisk::Color color(255, 255, 255, 255);
    t->GetColorValue("label_color", color);
    std::string fontId, text;
    t->FindAttribute("label_font", fontId);
    t->FindAttribute("label_text", text);
    if (label) {
        // The old caption leaves the parent and loses its owner before a new one is made, so only
        // one caption reaches the check box.
        if (parent) parent->RemoveWidget(label.get());
        label->owner = nullptr;
    }
    // Font and text default to empty when their keys are missing; the colour defaults to opaque
    // white.
    label = std::make_shared<CCheckboxLabel>(this, CFont(fontId), text);
    label->SetColor(color);
    if (parent) AttachLabel(parent);

    labelDistance = kDefaultLabelDistance;
    t->GetIntValue("label_distance", labelDistance);
    PlaceLabel();
    std::string position;
    t->FindAttribute("label_pos", position);
    if (position == "left")
        labelPosition = pos_left;
    else if (position == "top")
        labelPosition = pos_top;
    else if (position == "bottom")
        labelPosition = pos_bottom;
    else
        labelPosition = pos_right;
    PlaceLabel();

    // The composition's keys are read last, after the pictures and the caption are set.
    CWidgetComposition::LoadFromTemplate(t);
}

}  // namespace gui
}  // namespace wv
