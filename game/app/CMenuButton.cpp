#include "game/app/CMenuButton.h"

namespace k7 {

const std::string CMenuButton::kTypeId = "CMenuButton";

namespace {
constexpr int kLeftButton = 0;
}

CMenuButton::CMenuButton() = default;

CMenuButton::CMenuButton(const wv::gui::CLoader::CTemplate* t) { CMenuButton::LoadFromTemplate(t); }

CMenuButton::~CMenuButton() = default;

const std::string& CMenuButton::GetTypeId() const { return kTypeId; }

void CMenuButton::Update(float elapsed) {
    // Hidden, the button is not there to be aimed at: its moment starts
    // again when it shows.
    if (!IsVisible())
        mShownTime = 0.0f;
    else if (mShownTime < mPressDelay)
        mShownTime += elapsed;
    CButtonWidget::Update(elapsed);
}

bool CMenuButton::MouseDown(int px, int py, int button, int modifiers) {
    if (button != kLeftButton || !TakesPresses()) return false;
    return CButtonWidget::MouseDown(px, py, button, modifiers);
}

void CMenuButton::MouseUp(int px, int py, int button) {
    // Only the left button's release ends a press of the left button.
    if (button != kLeftButton) return;
    CButtonWidget::MouseUp(px, py, button);
}

void CMenuButton::OnAddedTo(wv::gui::CWidgetComposition* composition) {
    CButtonWidget::OnAddedTo(composition);
    mShownTime = 0.0f;
}

void CMenuButton::LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) {
    if (!t) return;
    CButtonWidget::LoadFromTemplate(t);
    float delay = 0.0f;
    if (t->GetFloatValue("press_delay", delay)) mPressDelay = delay > 0.0f ? delay : 0.0f;
}

}  // namespace k7
