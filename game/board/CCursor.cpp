/*
 * Keeps at most one shape as a child and places it so its middle sits on the stored mouse point,
 * which mouse events and UpdateCoords refresh. HideShape starts a fade that UpdateF steps each
 * frame. ClearShape drops the shape and stops the fade.
 */
#include "game/board/CCursor.h"

#include <exception>

#include "engine/app/BriskAppBase.h"
#include "engine/app/WidgetManager.h"
#include "game/board/BoardMessage.h"
#include "game/board/CShape.h"
#include "game/board/FadeOut.h"

namespace k7 {

const std::string CCursor::kTypeId = "CCursor";

CCursor::CCursor() : CWidgetComposition("", 0) {}

CCursor::CCursor(const wv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) { LoadFromTemplate(t); }

CCursor::~CCursor() = default;

const std::string& CCursor::GetTypeId() const { return kTypeId; }

void CCursor::SetShape(const ShapePtr& shape) {
    // One shape at a time: the carried shape is never dropped for another.
    if (mShape) return;
    try {
        AddWidget(shape);
        // mShape is set only after AddWidget succeeds, so a failed add leaves the cursor empty.
        mShape = shape;
        CenterShape();
    } catch (const std::exception& e) {
        ShowBoardMessage(std::string("Error in SetShape: ") + e.what());
    }
}

void CCursor::ClearShape() {
    if (!mShape) return;
    try {
        RemoveWidget(mShape);
    } catch (const std::exception& e) {
        ShowBoardMessage(std::string("Error in ClearShape: ") + e.what());
    }
    // Reached even when RemoveWidget throws, so a failed removal still leaves mShape empty.
    mFadeLength = 0.0f;
    mShape.reset();
}

void CCursor::HideShape(float ms) {
    mFadeLeft = ms;
    mFadeLength = ms;
}

void CCursor::UpdateCoords() {
    Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
    Brisk::WidgetManager* manager = app ? app->GetWidgetManager() : nullptr;
    if (!manager) return;
    // The manager knows window coordinates; mouse events reach the cursor in
    // its parent's frame.
    Brisk::BriskVector2 origin;
    if (parent) origin = parent->GetAbsPos();
    StoreMouse(float(manager->GetLastPointerX()) - origin.x, float(manager->GetLastPointerY()) - origin.y);
}

void CCursor::StoreMouse(float px, float py) {
    mMouseX = px;
    mMouseY = py;
    CenterShape();
}

void CCursor::CenterShape() {
    if (!mShape) return;
    // The mouse point is in the parent's frame, the shape sits in ours.
    const Brisk::FRect r = mShape->GetRect();
    // Cursor at (100, 50), mouse at (300, 200), shape 40 x 20: the shape moves to (180, 140) in
    // the cursor's frame.
    mShape->MoveTo(mMouseX - x - r.width * 0.5f, mMouseY - y - r.height * 0.5f);
}

void CCursor::MouseMove(int px, int py) {
    StoreMouse(float(px), float(py));
    CWidgetComposition::MouseMove(px, py);
}

void CCursor::MouseDrag(int px, int py) {
    StoreMouse(float(px), float(py));
    CWidgetComposition::MouseDrag(px, py);
}

void CCursor::UpdateF(float elapsed) {
    CWidgetComposition::UpdateF(elapsed);
    // A fade length of zero means no fade is running (after HideShape(0) or ClearShape), so the
    // shape's colour is left alone.
    if (mFadeLength == 0.0f) return;
    const int alpha = StepFadeOut(mFadeLeft, mFadeLength, elapsed);
    if (mShape) mShape->GetImage().SetColor(FadeColor(alpha));
}

void CCursor::Draw(Brisk::Graphics* g) {
    if (disabled) return;
    CWidgetComposition::Draw(g);
}

}  // namespace k7
