#include "game/board/CPipeline.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "framework/lua/CallLuaFunction.h"
#include "framework/lua_api/WidgetHandles.h"
#include "game/board/CShape.h"
#include "game/board/FadeOut.h"
#include "game/core/CConstantsStore.h"

namespace k7 {

const std::string CPipeline::kTypeId = "CPipeline";

CPipeline::CPipeline() : CWidgetComposition("", 0) {}

CPipeline::CPipeline(const wv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    LoadFromTemplate(t);
    clip = true;
    CConstantsStore& constants = CConstantsStore::Instance();
    mOffset = std::atoi(constants.GetString("pipeline", "offset").c_str());
    mSpeed = float(CConstantsStore::ParseNumber(constants.GetString("pipeline", "speed")));
}

CPipeline::~CPipeline() = default;

const std::string& CPipeline::GetTypeId() const { return kTypeId; }

void CPipeline::AddShape(const ShapePtr& shape) {
    if (!shape) return;
    float newX = 0.0f;
    if (!mShapes.empty()) {
        const wv::gui::CBaseWidget& last = *mShapes.back();
        newX = last.GetRect().x + last.GetRect().width - float(mOffset);
    }
    // A shape never starts inside the visible strip.
    if (newX < width) newX = width;
    const float keptY = shape->GetRect().y;
    // Joining the children first: a shape that another widget still holds is
    // refused there, and the queue stays as it was.
    AddWidget(shape);
    mShapes.push_back(shape);
    shape->MoveTo(newX, keptY);
}

CPipeline::ShapePtr CPipeline::GetShape(unsigned int position) const {
    if (position >= mShapes.size()) return nullptr;
    return *std::next(mShapes.begin(), position);
}

int CPipeline::GetShapeNumber(const ShapePtr& shape) const {
    int position = 0;
    for (const ShapePtr& queued : mShapes) {
        if (queued == shape) return position;
        ++position;
    }
    return -1;
}

void CPipeline::RemoveShape(const ShapePtr& shape) {
    auto found = std::find(mShapes.begin(), mShapes.end(), shape);
    if (found == mShapes.end()) return;
    mShapes.erase(found);
    RemoveWidget(shape);
}

void CPipeline::RemoveShapeAt(int position) {
    if (position < 0 || position >= EnumShapes()) return;
    RemoveShape(GetShape(unsigned(position)));
}

void RemoveFirstShape(CPipeline* pipeline) {
    if (pipeline) pipeline->RemoveShapeAt(0);
}

void CPipeline::Clear() {
    for (const ShapePtr& shape : mShapes) RemoveWidget(shape);
    mShapes.clear();
    mFadeLength = 0.0f;
    mFadeLeft = 0.0f;
}

void CPipeline::HideShapes(float ms) {
    mFadeLength = ms;
    mFadeLeft = ms;
}

void CPipeline::UpdateF(float elapsed) {
    CWidgetComposition::UpdateF(elapsed);
    // An empty queue holds still, a running fade included.
    if (mShapes.empty()) return;
    MoveShapes(elapsed);
    if (mFadeLength > 0.0f) StepFade(elapsed);
}

void CPipeline::MoveShapes(float elapsed) {
    const float step = elapsed * mSpeed * 0.001f;
    // Each shape slides toward its stop, never past it and never back to the
    // right: the front one to 0, the one at position i to (its width − offset) × i.
    int position = 0;
    for (const ShapePtr& shape : mShapes) {
        const Brisk::FRect r = shape->GetRect();
        const float stop = position == 0 ? 0.0f : (r.width - float(mOffset)) * float(position);
        if (r.x > stop) shape->MoveTo(std::max(r.x - step, stop), r.y);
        ++position;
    }
}

void CPipeline::StepFade(float elapsed) {
    const int alpha = StepFadeOut(mFadeLeft, mFadeLength, elapsed);
    for (const ShapePtr& shape : mShapes) shape->GetImage().SetColor(FadeColor(alpha));
}

bool CPipeline::MouseDown(int px, int py, int button, int /*modifiers*/) {
    if (!Inside(float(px), float(py)) || button == 2) return false;
    const wv::gui::CIntVector local = ToLocalCoords(px, py);
    // Newer shapes are drawn over older ones: the press goes to the newest
    // shape under the point, the one the player sees there.
    ShapePtr picked;
    for (auto it = mShapes.rbegin(); it != mShapes.rend(); ++it) {
        if ((*it)->Inside(float(local.x), float(local.y))) {
            picked = *it;
            break;
        }
    }
    if (!picked || !mLua || !mLua->GetState()) return false;
    wv::lua::CallLuaFunction(mLua, "on_pickup_shape", wv::lua::WidgetToLua(mLua->GetState(), this), picked);
    return false;
}

}  // namespace k7
