/*
 * Builds a discard widget from a template, with glow and door pictures as children, and advances
 * millisecond clocks in Update. A readiness clock is compared with the template timeout. A door
 * clock drives one slide-shut-and-open cycle per discard or Pause. A glow level ramps up while the
 * mouse is over the discard. DiscardShape puts the shape under the door and restarts the door
 * clock; the shape is removed once the door reaches its halfway point.
 */
#include "game/board/CDiscard.h"

#include <exception>
#include <stdexcept>

#include "engine/graphics/Graphics.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/lua/CallLuaFunction.h"
#include "game/board/BoardMessage.h"
#include "game/board/BoardSound.h"
#include "game/board/CShape.h"
#include "game/board/FadeOut.h"
#include "game/core/CConstantsStore.h"

namespace k7 {

namespace {

// Used until the "discard" constants group is loaded; after that its loader overwrites it.
float gGlowTime = 100.0f;

const CConstantsSectionRegistrar gDiscardSection("discard", &LoadDiscardConstants);

}  // namespace

float GetDiscardGlowTime() { return gGlowTime; }

void LoadDiscardConstants(CConstantsStore::Group& group) {
    gGlowTime = float(CConstantsStore::ParseNumber(group["glow_time"]));
}

const std::string CDiscard::kTypeId = "CDiscard";

CDiscard::CDiscard() : CWidgetComposition("", 0) {}

CDiscard::CDiscard(const wv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) { CDiscard::LoadFromTemplate(t); }

CDiscard::~CDiscard() = default;

const std::string& CDiscard::GetTypeId() const { return kTypeId; }

void CDiscard::LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) {
    if (!t) return;
    try {
        CWidgetComposition::LoadFromTemplate(t);
        t->GetFloatValue("timeout", mTimeout);
        // Starting level with the timeout keeps IsReady false until a further positive step
        // arrives.
        mReadyClock = mTimeout;
        mDoorTime = float(CConstantsStore::ParseNumber(CConstantsStore::Instance().GetString("discard", "door_time")));
        t->FindAttribute("image", mDoorImageId);
        t->FindAttribute("image_glow", mGlowImageId);
        // Past door_time the door is idle, so nothing moves until a shape is discarded or Pause
        // runs.
        mDoorClock = mDoorTime + 1.0f;
        BuildPictures();
    } catch (const std::exception& e) {
        ShowBoardMessage(e.what());
    }
}

void CDiscard::BuildPictures() {
    // A reload replaces the pictures of the last loading.
    if (mGlow) RemoveWidget(mGlow);
    if (mDoor) RemoveWidget(mDoor);
    mGlow.reset();
    mDoor.reset();

    auto glow = std::make_shared<wv::gui::CImageWidget>(mGlowImageId, "", kGlowLayer);
    glow->GetImage().SetColor(FadeColor(0));  // out until the mouse comes over
    AddWidget(glow);
    mGlow = glow;
    auto door = std::make_shared<wv::gui::CImageWidget>(mDoorImageId, "", kDoorLayer);
    AddWidget(door);
    mDoor = door;
    mDoorRest = door->GetRect();
    // The door starts raised by its own height, outside the clip, so the opening shows.
    door->MoveTo(mDoorRest.x, mDoorRest.y - mDoorRest.height);
    Resize(mDoorRest.width, mDoorRest.height);
}

void CDiscard::Draw(Brisk::Graphics* g) {
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    g->NarrowClip(wv::gui::TruncateToInt(x + mDoorRest.x), wv::gui::TruncateToInt(y + mDoorRest.y),
                  wv::gui::TruncateToInt(mDoorRest.width), wv::gui::TruncateToInt(mDoorRest.height));
    CWidgetComposition::Draw(g);
}

void CDiscard::Update(float elapsed) {
    CWidgetComposition::Update(elapsed);
    mReadyClock += elapsed;
    mDoorClock += elapsed;
    UpdateGlow(elapsed);
    UpdateDoor();
}

void CDiscard::UpdateGlow(float elapsed) {
    int alpha = 0;
    if (gGlowTime > 0.0f) {
        mGlowLevel += mMouseOver ? elapsed : -elapsed;
        if (mGlowLevel < 0.0f) mGlowLevel = 0.0f;
        if (mGlowLevel > gGlowTime) mGlowLevel = gGlowTime;
        // Glow time 100, level 40: alpha 102; from level 100 up, the full 255.
        alpha = mGlowLevel >= gGlowTime ? 255 : wv::gui::TruncateToInt(mGlowLevel / gGlowTime * 255.0f);
    } else {
        // No ramp: the glow follows the mouse at once.
        mGlowLevel = 0.0f;
        alpha = mMouseOver ? 255 : 0;
    }
    if (mGlow) mGlow->GetImage().SetColor(FadeColor(alpha));
}

void CDiscard::UpdateDoor() {
    // A door time of 0 would make half zero in the divisions below, so it stops the door here.
    if (!mDoor || mDoorClock > mDoorTime || mDoorTime == 0.0f) return;
    const float half = mDoorTime * 0.5f;
    const float h = mDoorRest.height;
    float doorY;
    // Door time 400, height 80, rest y 0: clock 100 gives y -40 (closing), clock 200 gives 0
    // (shut), clock 300 gives -40 and clock 400 gives -80 (open).
    if (mDoorClock < half) {
        // Sliding down over the opening.
        doorY = mDoorRest.y - h + h * mDoorClock / half;
    } else {
        // Shut: the shape is gone; sliding back up.
        DropShape();
        doorY = mDoorRest.y - (mDoorClock - half) * h / half;
    }
    mDoor->MoveTo(mDoorRest.x, doorY);
}

void CDiscard::DropShape() {
    if (!mShape) return;
    RemoveWidget(mShape);
    mShape.reset();
}

void CDiscard::DiscardShape(const ShapePtr& shape) {
    if (!mDoor || !shape) return;
    const wv::gui::CWidgetComposition* holder = shape->GetParent();
    // Checked before any state changes, so a refused shape leaves the door and the shown shape as
    // they were.
    if (holder && holder != this) {
        throw std::runtime_error("DiscardShape: the shape still belongs to \"" + holder->GetId() +
                                 "\" (the cursor?); take it off there first.");
    }
    mDoorClock = 0.0f;
    DropShape();
    mShape = shape;
    // One layer under the door, so the closing door covers the shape; with the door at kDoorLayer
    // 4, that is layer 3.
    shape->SetLayer(mDoor->GetLayer() - 1);
    AddWidget(shape);
    const Brisk::FRect r = shape->GetRect();
    shape->MoveTo(width * 0.5f - r.width * 0.5f, height * 0.5f - r.height * 0.5f);
}

void CDiscard::Pause() {
    mReadyClock = 0.0f;
    mDoorClock = 0.0f;
}

void CDiscard::MouseMove(int px, int py) {
    CWidgetComposition::MouseMove(px, py);
    const bool wasOver = mMouseOver;
    mMouseOver = Inside(float(px), float(py));
    if (mMouseOver && !wasOver) PlayBoardSound("sound_discard_over");
}

void CDiscard::CallLua(const char* function, int px, int py, int button) {
    // Button 2 and points outside the discard are ignored, as are calls made before SetLua.
    if (!Inside(float(px), float(py)) || button == 2 || !mLua) return;
    wv::lua::CallLuaFunction(mLua, function);
}

bool CDiscard::MouseDown(int px, int py, int button, int /*modifiers*/) {
    CallLua("on_discard_mouse_down", px, py, button);
    // Returning false leaves the press unclaimed.
    return false;
}

void CDiscard::MouseUp(int px, int py, int button) { CallLua("on_discard_mouse_up", px, py, button); }

}  // namespace k7
