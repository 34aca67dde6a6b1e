/*
 * Implements the scroll bar declared in the header. The constructors and LoadFromTemplate build
 * four children through SetBack and SetButton, then FitToParts sizes the bar. Resize stacks the
 * top button, the back and the bottom button, and UpdateThumb sizes and places the thumb. Button
 * presses, clicks on the back, thumb drags and the wheel all change the value through SetValue.
 * value, maximum and pageSize are shared state, and SetValue and SetPageSize limit against the
 * maximum, so the maximum has to be set first.
 */
#include "framework/gui/widgets/CScrollWidget.h"

#include <algorithm>
#include <cmath>

#include "framework/gui/CCursorManager.h"
#include "framework/gui/widgets/CButtonWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/ReportToParent.h"

namespace wv {
namespace gui {

const std::string CScrollWidget::kTypeId = "CScrollWidget";
const std::string CScrollWidget::kActionValueChanged = "value_changed";

namespace {

// OnAction and SetButton use these child ids to tell the bar's own buttons apart.
const std::string kThumbId = "thumb";
const std::string kTopId = "top";
const std::string kBottomId = "bottom";
const std::string kBackId = "back";

// NaN and negative values count as 0: a bar has no negative range or page,
// and either would give the thumb a negative height or put it outside the
// back; 0 is the empty bar.
float NotBelowZero(float v) { return std::isnan(v) || v < 0.0f ? 0.0f : v; }

}  // namespace

CScrollWidget::CScrollWidget() = default;

CScrollWidget::CScrollWidget(const CImage& backImage, const CImage& thumbImage, const CImage& topImage,
                             const CImage& bottomImage, const std::string& id_, unsigned int layer_)
    : CWidgetComposition(id_, layer_) {
    SetBack(backImage);
    SetButton(thumb, thumbImage, kThumbId);
    SetButton(topButton, topImage, kTopId);
    SetButton(bottomButton, bottomImage, kBottomId);
    FitToParts();
}

// A null template leaves the bar without children, just like the default constructor.
CScrollWidget::CScrollWidget(const CLoader::CTemplate* t) { LoadFromTemplate(t); }

CScrollWidget::~CScrollWidget() = default;

const std::string& CScrollWidget::GetTypeId() const { return kTypeId; }

void CScrollWidget::SetButton(std::shared_ptr<CButtonWidget>& slot, const CImage& image,
                              const std::string& childId) {
    // The old child is removed first, so loading a template again does not leave stale buttons in
    // the composition.
    if (slot) RemoveWidget(slot.get());
    slot = std::make_shared<CButtonWidget>(image, CFont(), "", childId, 0);
    // The pointer keeps its shape over the thumb.
    if (childId == kThumbId) slot->SetHandCursor(false);
    AddWidget(slot);
}

void CScrollWidget::SetBack(const CImage& image) {
    if (back) RemoveWidget(back.get());
    back = std::make_shared<CImageWidget>(image, kBackId, 0);
    AddWidget(back);
}

void CScrollWidget::FitToParts() {
    // The default or null-template bar has no parts, and every method that lays out parts returns
    // early in that case.
    if (!thumb || !topButton || !bottomButton || !back) return;
    const Brisk::FRect top = topButton->GetRect();
    const float middle = std::max(back->GetRect().height, thumb->GetRect().height);
    Resize(top.width, top.height + bottomButton->GetRect().height + middle);
}

float CScrollWidget::ThumbY(float forValue) const {
    const Brisk::FRect b = back->GetRect();
    // With nothing to scroll the thumb covers the whole back.
    if (maximum <= 0.0f) return b.y;
    // Example: with the back at y 16, height 100 and maximum 10, a value of 4 gives 4 / 10 * 100 +
    // 16 = 56.
    return forValue / maximum * b.height + b.y;
}

void CScrollWidget::UpdateThumb() {
    if (!thumb || !back) return;
    const float backHeight = back->GetRect().height;
    // Example: with a back 100 high, maximum 10 and page size 1, the thumb is ceil(10) = 10 high;
    // at the largest value 9 its top is at 106, so its bottom meets the back's bottom at 116.
    const float thumbHeight = maximum <= 0.0f ? backHeight : std::ceil(backHeight / maximum * pageSize);
    thumb->Resize(thumb->GetRect().width, thumbHeight);
    thumb->MoveTo(0.0f, ThumbY(value));
}

void CScrollWidget::SetValue(float newValue) {
    float v = std::isnan(newValue) ? 0.0f : newValue;
    // The lower bound is checked first; the upper bound maximum - pageSize is never negative
    // because the page size is kept within the maximum. Example: maximum 10 and page 1 turn 12
    // into 9.
    if (v < 0.0f)
        v = 0.0f;
    else if (v > maximum - pageSize)
        v = maximum - pageSize;
    value = v;
    if (thumb && back) thumb->MoveTo(0.0f, ThumbY(value));
    ReportToParent(this, kActionValueChanged);
}

void CScrollWidget::SetMaxValue(float newMaximum) {
    const float m = NotBelowZero(newMaximum);
    // Example: a value of 4 with maximum 10 becomes 8 with maximum 20; a maximum of 0 on either
    // side gives 0, which avoids a division by zero.
    value = (m == 0.0f || maximum == 0.0f) ? 0.0f : value * m / maximum;
    maximum = m;
    if (pageSize > m) pageSize = m;
}

void CScrollWidget::SetPageSize(float newPageSize) {
    pageSize = std::min(NotBelowZero(newPageSize), maximum);
    UpdateThumb();
}

void CScrollWidget::Resize(float newWidth, float newHeight) {
    CWidgetComposition::Resize(newWidth, newHeight);
    if (newWidth == 0.0f || !thumb || !topButton || !bottomButton || !back) return;
    for (CButtonWidget* button : {topButton.get(), bottomButton.get(), thumb.get()})
        button->Resize(newWidth, button->GetRect().height);
    const float topHeight = topButton->GetRect().height;
    // Example: a height of 132 with buttons 16 high gives a back 100 high at y 16 and the bottom
    // button at y 116.
    back->Resize(newWidth, newHeight - topHeight - bottomButton->GetRect().height);
    back->MoveTo(0.0f, topHeight);
    const Brisk::FRect b = back->GetRect();
    bottomButton->MoveTo(0.0f, b.y + b.height);
    UpdateThumb();
}

void CScrollWidget::OnAction(const std::string& action, CBaseWidget* sender) {
    if (!sender) return;
    if (action == "pressed") {
        // Top decreases the value and bottom increases it; SetValue clamps both results.
        if (sender->GetId() == kTopId) SetValue(value - 1.0f);
        if (sender->GetId() == kBottomId) SetValue(value + 1.0f);
    } else if (action == "down" && sender->GetId() == kThumbId) {
        int mx = 0, my = 0;
        CCursorManager::Instance().GetMousePosition(mx, my);
        // The offset comes from the thumb's absolute y and the pointer's position, so MouseDrag
        // can keep the grab point under the pointer.
        dragOffset = sender->GetAbsPos().y - float(my);
    }
}

void CScrollWidget::MouseDrag(int px, int py) {
    CWidgetComposition::MouseDrag(px, py);
    // Only the pressed thumb drags. The check on room skips the division when the thumb fills the
    // back.
    if (!thumb || !back || thumb->GetState() != CButtonWidget::pressed) return;
    const float room = back->GetRect().height - thumb->GetRect().height;
    if (std::fabs(room) < 0.01f) return;
    const CIntVector local = ToLocalCoords(px, py);
    // Example: back y 16, room 90, maximum 10 and page 1; a local y of 70 with an offset of -5
    // puts the thumb top at 65, which gives (65 - 16) * 9 / 90 = 4.9, and ThumbY(4.9) returns 65
    // again.
    SetValue((float(local.y) + dragOffset - back->GetRect().y) * (maximum - pageSize) / room);
}

bool CScrollWidget::MouseDown(int px, int py, int button, int modifiers) {
    CWidgetComposition::MouseDown(px, py, button, modifiers);
    if (button == 2 || !thumb || !back) return false;
    const CIntVector local = ToLocalCoords(px, py);
    const float lx = float(local.x), ly = float(local.y);
    // Only presses on the back beside the thumb page the value. Every path returns false, so the
    // bar never takes the press.
    if (!back->Inside(lx, ly) || thumb->Inside(lx, ly)) return false;
    // Below the thumb's top the value pages forward; above it, the value pages back.
    SetValue(ly >= thumb->GetRect().y ? value + pageSize : value - pageSize);
    return false;
}

void CScrollWidget::MouseWheel(int delta) {
    CWidgetComposition::MouseWheel(delta);
    int mx = 0, my = 0;
    CCursorManager::Instance().GetMousePosition(mx, my);
    const Brisk::BriskVector2 abs = GetAbsPos();
    // The pointer must be inside the bar's rectangle, edges included; a positive delta moves the
    // value toward 0.
    if (float(mx) >= abs.x && float(mx) <= abs.x + width && float(my) >= abs.y && float(my) <= abs.y + height)
        SetValue(value - float(delta));
}

void CScrollWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    if (!t) return;
    std::string imageId;
    t->FindAttribute("back", imageId);
    SetBack(CImage(imageId));
    imageId.clear();
    t->FindAttribute("thumb_image", imageId);
    SetButton(thumb, CImage(imageId), kThumbId);
    imageId.clear();
    t->FindAttribute("top_button", imageId);
    SetButton(topButton, CImage(imageId), kTopId);
    imageId.clear();
    t->FindAttribute("bottom_button", imageId);
    SetButton(bottomButton, CImage(imageId), kBottomId);

    float number = 10.0f;
    t->GetFloatValue("max_value", number);
    // The maximum comes first, because SetValue and SetPageSize limit against it.
    SetMaxValue(number);
    number = 0.0f;
    t->GetFloatValue("value", number);
    SetValue(number);
    number = 1.0f;
    t->GetFloatValue("page_size", number);
    SetPageSize(number);

    // The parts are sized before the composition's own keys are read.
    FitToParts();
    CWidgetComposition::LoadFromTemplate(t);
}

}  // namespace gui
}  // namespace wv
