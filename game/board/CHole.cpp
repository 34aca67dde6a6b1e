#include "game/board/CHole.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/app/BriskAppBase.h"
#include "engine/base/TruncToInt.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ResourceManager.h"
#include "game/board/BoardMessage.h"
#include "game/board/CBonus.h"
#include "game/board/CShape.h"
#include "game/board/CShapeLoader.h"
#include "game/board/CStripe.h"

namespace k7 {

const std::string CHole::kTypeId = "CHole";

CHole::CHole() : CWidgetComposition("", 0) {}

CHole::CHole(int shapeId) : CWidgetComposition("", 0), mBonus(std::make_shared<CBonus>()), mShapeID(shapeId) {}

CHole::~CHole() = default;

const std::string& CHole::GetTypeId() const { return kTypeId; }

void CHole::MouseMove(int, int) {}

bool CHole::InsertShape(const std::shared_ptr<CShape>& shape) {
    if (mMarked) return false;
    if (!shape || shape->GetShapeID() == -1) return false;
    if (mFilled) return false;
    mFilled = true;
    mShapeColor = shape->GetShapeColor();
    mFlashTime = 0.0f;
    mFlashPeriod = 0.0f;
    mInsertState = kInserted;
    // Scripts may hang a hole into any composition: only a stripe paints it.
    if (auto* stripe = dynamic_cast<CStripe*>(parent)) stripe->PaintHoleIfPending(this);
    return true;
}

bool CHole::InsertShapeInMarked(const std::shared_ptr<CShape>& shape) {
    mMarked = false;
    return InsertShape(shape);
}

void CHole::SetBonus(const CBonus* bonus) {
    try {
        if (!bonus) throw std::invalid_argument("no bonus given");
        if (mBonus) RemoveWidget(mBonus.get());
        mBonus = std::make_shared<CBonus>(*bonus);
        AddWidget(mBonus);
        // Centred by integer halves of the picture's size: an odd size leaves
        // the odd pixel to the right and below.
        const wv::gui::CIntVector size = mBonus->GetImage().GetImageSize();
        mBonus->MoveTo(0.5f * width - float(size.x / 2), 0.5f * height - float(size.y / 2));
    } catch (const std::exception& error) {
        ShowBoardMessage(std::string("Cannot add widget to CHole!: ") + error.what());
    }
}

void CHole::Flash(float period, const Brisk::Color& a, const Brisk::Color& b) {
    if (mFlashPeriod != 0.0f || mFlashTime != 0.0f) return;
    if (!(period >= 1.0f)) return;
    mFlashPeriod = period;
    mFlashTime = 0.0f;
    mStopPending = false;
    // Integer halves round toward zero, so the swing may be negative.
    mFlashSwing = Brisk::Color((b.red - a.red) / 2, (b.green - a.green) / 2, (b.blue - a.blue) / 2,
                               (b.alpha - a.alpha) / 2);
    mFlashMiddle = Brisk::Color(a.red + mFlashSwing.red, a.green + mFlashSwing.green, a.blue + mFlashSwing.blue,
                                a.alpha + mFlashSwing.alpha);
}

void CHole::StopFlash(bool now) {
    if (now) {
        mFlashTime = 0.0f;
        mFlashPeriod = 0.0f;
        return;
    }
    mStopPending = true;
    mStopTime = mFlashTime;
}

void CHole::UpdateF(float elapsed) {
    CWidgetComposition::UpdateF(elapsed);
    if (mFlashPeriod == 0.0f) return;
    mFlashTime += elapsed;
    // Whole cycles as (1 / period) x time in single precision, truncated: at
    // an exact multiple of some periods the product falls just short, and
    // that cycle counts as complete one frame later.
    const float perMs = 1.0f / mFlashPeriod;
    if (mStopPending && Brisk::TruncToInt(perMs * mFlashTime) > Brisk::TruncToInt(perMs * mStopTime)) {
        mFlashTime = 0.0f;
        mFlashPeriod = 0.0f;
        mStopPending = false;
    }
}

Brisk::Color CHole::GetFlashColor() const {
    const int period = Brisk::TruncToInt(mFlashPeriod);
    const int phase = period > 0 ? Brisk::TruncToInt(mFlashTime) % period : 0;
    // The cosine stays in double: with it the colour at the middle of a cycle
    // is one step short of `b` in every channel that moves (the truncation of
    // f x swing), the same on every machine.
    const double f = -std::cos(double(phase) / double(mFlashPeriod) * double(kTurn));
    auto channel = [f](int swing, int middle) { return std::clamp(Brisk::TruncToInt(f * swing) + middle, 0, 255); };
    return Brisk::Color(channel(mFlashSwing.red, mFlashMiddle.red), channel(mFlashSwing.green, mFlashMiddle.green),
                        channel(mFlashSwing.blue, mFlashMiddle.blue), channel(mFlashSwing.alpha, mFlashMiddle.alpha));
}

void CHole::Draw(Brisk::Graphics* g) {
    if (mFlashPeriod != 0.0f) {
        g->SaveState();
        Brisk::GraphicsStateGuard restore(g);
        const Brisk::Color color = GetFlashColor();
        const std::string mask = ShapeLoader_GetMaskImage(mShapeID);
        Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
        Brisk::Image* image = (!mask.empty() && app && app->mResourceManager) ? app->mResourceManager->GetImage(mask)
                                                                               : nullptr;
        if (image) {
            g->SetColor(color);
            g->SetTintImages(true);
            g->DrawImageAtFloat(image, x, y);
        }
    }
    CWidgetComposition::Draw(g);
}

}  // namespace k7
