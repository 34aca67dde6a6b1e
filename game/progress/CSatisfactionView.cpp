/*
 * Drives a horizontal meter from one displayed value. Update advances the show or hide count, or
 * eases the displayed value toward the target, and then RefreshLayout places the slider by that
 * value, sets the glow's alpha and position, sets the red layer's flashing alpha and crops the
 * back, red and blue layers to end at the slider's middle. LoadFromTemplate creates the five
 * pictures, and RefreshLayout does nothing unless all five exist. Flash and glow each keep their
 * own timer, advanced every frame and reset while their level is not reached. Tuning comes from
 * one shared settings object filled by the constants loader.
 */
#include "game/progress/CSatisfactionView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/graphics/Graphics.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "game/core/CConstantsStore.h"

namespace k7 {

namespace {

using wv::gui::CImageWidget;
using wv::gui::TruncateToInt;

// Shared by every view and rewritten in place on each load, so the next frame uses the new values.
SatisfactionSettings gSatisfaction;

const CConstantsSectionRegistrar gSatisfactionSection("satisfaction", &LoadSatisfactionConstants);

// 2π to two decimals, turning a pulse fraction into an angle.
constexpr float kTwoPi = 6.283f;

// The position within a pulse of `period` ms at `time` ms, in whole
// milliseconds; a period under 1 ms stands still at 0.
int PulsePhase(float time, float period) {
    const int whole = TruncateToInt(period);
    // Both values are truncated to whole ms: period 250.7 at time 1100.9 gives 1100 % 250 = 100.
    return whole < 1 ? 0 : TruncateToInt(time) % whole;
}

Brisk::Color WhiteWithAlpha(int alpha) { return Brisk::Color(255, 255, 255, std::clamp(alpha, 0, 255)); }

}  // namespace

const SatisfactionSettings& GetSatisfactionSettings() { return gSatisfaction; }

void LoadSatisfactionConstants(CConstantsStore::Group& group) {
    gSatisfaction.changeSpeed = CConstantsStore::ParseFiniteFloat(group["satchangespeed"]);
    gSatisfaction.glowSatisfaction = CConstantsStore::ParseFiniteFloat(group["glowsatisfaction"]);
    gSatisfaction.flashSatisfaction = CConstantsStore::ParseFiniteFloat(group["flashsatisfaction"]);
    gSatisfaction.aFlashPeriod = CConstantsStore::ParseFiniteFloat(group["aflashperiod"]);
    gSatisfaction.bFlashPeriod = CConstantsStore::ParseFiniteFloat(group["bflashperiod"]);
    gSatisfaction.alphaVar = CConstantsStore::ParseFiniteFloat(group["alphavar"]);
    gSatisfaction.glowPeriod = CConstantsStore::ParseFiniteFloat(group["glow_period"]);
}

const char* const CSatisfactionView::kMissingPictures = "Cannot initialize panel or slider!";
const std::string CSatisfactionView::kTypeId = "CSatisfactionView";

CSatisfactionView::CSatisfactionView() : CWidgetComposition("", 0) {}

CSatisfactionView::CSatisfactionView(const wv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    // Loads the pictures first, so a template missing any of them makes construction fail here.
    CSatisfactionView::LoadFromTemplate(t);
    mTarget = 0.0f;
    if (!mBack || !mSlider || !mGlow || !mBlue || !mRed) throw std::runtime_error(kMissingPictures);
}

CSatisfactionView::~CSatisfactionView() = default;

const std::string& CSatisfactionView::GetTypeId() const { return kTypeId; }

void CSatisfactionView::LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) {
    CWidgetComposition::LoadFromTemplate(t);
    // A null template leaves the pictures as they were.
    if (!t) return;
    t->GetIntValue("left", mLeft);
    t->GetIntValue("right", mRight);
    // A reload replaces the pictures of the last one.
    for (ImagePtr* picture : {&mBack, &mSlider, &mGlow, &mBlue, &mRed}) {
        if (*picture) RemoveWidget(*picture);
        picture->reset();
    }
    const std::pair<const char*, ImagePtr*> keys[] = {{"back_image", &mBack},
                                                      {"slider_image", &mSlider},
                                                      {"glow_image", &mGlow},
                                                      {"blue_image", &mBlue},
                                                      {"red_image", &mRed}};
    for (const auto& [key, picture] : keys) {
        std::string imageId;
        // A missing key leaves that picture null, which makes RefreshLayout skip all layout.
        if (t->FindAttribute(key, imageId)) *picture = std::make_shared<CImageWidget>(imageId, "", 0);
    }
    // Red starts fully transparent; UpdateFlash sets its alpha from then on.
    if (mRed) mRed->GetImage().SetColor(Brisk::Color(0, 0, 0, 0));
    t->GetFloatValue("stripex", mStripeX);
    t->GetFloatValue("stripey", mStripeY);
    // A template with only some of the pictures adds none of them.
    if (!mBack || !mSlider || !mGlow || !mBlue || !mRed) return;
    for (const ImagePtr& picture : {mBack, mBlue, mRed, mSlider, mGlow}) AddWidget(picture);
    // Red and blue share one origin; Crop then trims their widths.
    mRed->MoveTo(mStripeX, mStripeY);
    mBlue->MoveTo(mStripeX, mStripeY);
}

// ---- Operations

void CSatisfactionView::ShowSatisfaction(float ms, float value) {
    mState = kShowing;
    mShowTime = ms;
    mTimer = 0.0f;
    // The count starts from 0 on the next Update; mStart holds the value it counts to.
    mStart = value;
}

void CSatisfactionView::HideSatisfaction(float ms) {
    mState = kHiding;
    mHideTime = ms;
    mTimer = 0.0f;
    // Hiding counts down from whatever is displayed now, even mid-count.
    mStart = mDisplayed;
}

void CSatisfactionView::SetSatisfaction(float value, bool instant) {
    mTarget = value;
    if (instant) {
        mDisplayed = value;
        RefreshLayout();
    }
    // Clamped after the instant assignment, so an out-of-range instant value is shown as given
    // and, in the shown state, the meter then moves to the clamped target.
    mTarget = std::clamp(mTarget, 0.0f, 100.0f);
}

// ---- Updating

void CSatisfactionView::Update(float elapsed) {
    CWidgetComposition::Update(elapsed);
    mFlashTimer += elapsed;
    // Both pulse timers run in every state; UpdateGlow and UpdateFlash reset or rescale them.
    mGlowTimer += elapsed;
    if (mState == kShowing || mState == kHiding) {
        mTimer += elapsed;
        if (mState == kShowing) {
            // Linear count: start 80 over 1000 ms gives 40 at 500 ms; with a show time of 0 the
            // count ends on the first update with time elapsed.
            if (mShowTime != 0.0f) mTarget = mStart / mShowTime * mTimer;
            mDisplayed = mTarget;
            if (mTimer > mShowTime) {
                // The count ends on the value it counted to, not a step past it.
                mTimer = 0.0f;
                mState = kShown;
                mTarget = mDisplayed = mStart;
            }
        } else {
            // Linear count-down: start 80 over 1000 ms gives 20 at 750 ms.
            if (mHideTime != 0.0f) mTarget = (mHideTime - mTimer) * mStart / mHideTime;
            mDisplayed = mTarget;
            if (mTimer > mHideTime) {
                mTimer = 0.0f;
                mState = kHidden;
                mTarget = mDisplayed = 0.0f;
            }
        }
    } else if (mState == kShown) {
        // Speed is per second and elapsed is in ms: 20 per second over 50 ms is a step of 1; a
        // negative speed gives no step, and the min and max keep it from passing the target.
        const float step = std::max(gSatisfaction.changeSpeed * elapsed * 0.001f, 0.0f);
        if (mDisplayed < mTarget)
            mDisplayed = std::min(mDisplayed + step, mTarget);
        else if (mDisplayed > mTarget)
            mDisplayed = std::max(mDisplayed - step, mTarget);
    }
    // Layout runs every frame in every state, hidden included.
    RefreshLayout();
}

void CSatisfactionView::RefreshLayout() {
    if (!mBack || !mSlider || !mGlow || !mBlue || !mRed) return;
    const float d = mDisplayed;
    UpdateGlow(d);

    const Brisk::FRect slider = mSlider->GetRect();
    // The slider's right edge runs from mLeft at 0 to mRight at 100: left 10, right 210, value 25
    // put it at 60.
    const float sliderX = float(mLeft) - slider.width + float(mRight - mLeft) * d * 0.01f;
    mSlider->MoveTo(sliderX, slider.y);
    const Brisk::FRect glow = mGlow->GetRect();
    // The glow is centred on the slider.
    mGlow->MoveTo(sliderX + slider.width * 0.5f - glow.width * 0.5f,
                  slider.y + slider.height * 0.5f - glow.height * 0.5f);

    UpdateFlash(d);
    // Crop runs after the slider has moved because it cuts at the slider's new middle.
    Crop();
}

void CSatisfactionView::UpdateGlow(float d) {
    const SatisfactionSettings& s = gSatisfaction;
    int alpha = 0;
    if (d < s.glowSatisfaction) {
        // Below the glow level the glow is invisible and its pulse restarts.
        mGlowTimer = 0.0f;
    } else {
        const float range = 100.0f - s.glowSatisfaction;
        // At or above a glow level of 100 the glow is at its full level.
        const float level = range > 0.0f ? (d - s.glowSatisfaction) / range : 1.0f;
        const int phase = PulsePhase(mGlowTimer, s.glowPeriod);
        const float turn = phase == 0 ? 0.0f : float(phase) / s.glowPeriod;
        // The pulse swings by alphaVar around a base set by level: alphaVar 30, level 0.5 and turn
        // 0 give 30 + 97.5 − 30 = 97.
        alpha = TruncateToInt(s.alphaVar + (255.0f - 2.0f * s.alphaVar) * level -
                              std::cos(turn * kTwoPi) * s.alphaVar);
    }
    mGlow->GetImage().SetColor(WhiteWithAlpha(alpha));
}

void CSatisfactionView::UpdateFlash(float d) {
    if (mState == kShowing || mState == kHiding) {
        // While counting, the red layer stays hidden; in the hidden state its last colour is kept.
        mRed->GetImage().SetColor(WhiteWithAlpha(0));
        return;
    }
    if (mState != kShown) return;
    const SatisfactionSettings& s = gSatisfaction;
    if (d > s.flashSatisfaction) {
        // Above the flash level there is no flash and the timer restarts.
        mFlashTimer = 0.0f;
        mRed->GetImage().SetColor(WhiteWithAlpha(0));
        return;
    }
    // The period is chosen again only at the end of a pulse, or when none is set, so it never
    // jumps mid-flash.
    if (mFlashTimer >= mFlashPeriod || mFlashPeriod == 0.0f) {
        mFlashTimer = float(PulsePhase(mFlashTimer, mFlashPeriod));
        // With no flash level the period is the one at satisfaction 0.
        const float newPeriod = s.flashSatisfaction != 0.0f
                                    ? (s.aFlashPeriod - s.bFlashPeriod) / s.flashSatisfaction * d + s.bFlashPeriod
                                    : s.bFlashPeriod;
        // The time carried over keeps its fraction of the pulse: 50 ms into an old 400 ms pulse
        // becomes 25 ms of a new 200 ms one.
        if (mFlashPeriod != 0.0f) mFlashTimer *= newPeriod / mFlashPeriod;
        mFlashPeriod = newPeriod;
    }
    const int phase = PulsePhase(mFlashTimer, mFlashPeriod);
    const float turn = phase == 0 ? 0.0f : float(phase) / mFlashPeriod;
    // Alpha follows the cosine from 255 at the pulse start down to about 1 halfway through.
    mRed->GetImage().SetColor(WhiteWithAlpha(TruncateToInt(std::cos(turn * kTwoPi) * 127.0f + 128.0f)));
}

void CSatisfactionView::Crop() {
    const Brisk::FRect back = mBack->GetRect();
    const Brisk::FRect slider = mSlider->GetRect();
    // The back's position in the view also serves as the source origin within each layer's
    // picture.
    const int sourceX = TruncateToInt(back.x);
    const int sourceY = TruncateToInt(back.y);
    // The cut is the slider's middle in view coordinates, never below 0.
    const int cut = std::max(TruncateToInt(slider.x + slider.width * 0.5f), 0);
    const int backHeight = TruncateToInt(back.height);
    for (const ImagePtr& layer : {mBack, mRed, mBlue}) {
        // Within the layer's picture: a slider short of the left end or a
        // layer narrower than the bar never reads outside it.
        const wv::gui::CIntVector picture = layer->GetImage().GetImageSize();
        const int x0 = std::clamp(sourceX, 0, std::max(picture.x, 0));
        const int y0 = std::clamp(sourceY, 0, std::max(picture.y, 0));
        const int w = std::min(cut, picture.x - x0);
        const int h = std::clamp(backHeight, 0, picture.y - y0);
        layer->GetImage().SetSourceRect(Brisk::Rect(x0, y0, w, h));
        layer->Resize(float(w), float(h));
    }
}

// ---- Drawing

void CSatisfactionView::Draw(Brisk::Graphics* g) {
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    g->TranslateF(x, y);
    // The pictures are drawn here directly, relative to the view's position, with the glow last.
    for (const ImagePtr& picture : {mBack, mBlue, mRed, mSlider}) {
        if (picture) picture->Draw(g);
    }
    if (mGlow) {
        // Only the glow is drawn in mode 1; mode 0 is set again afterwards so later drawing does
        // not inherit it.
        g->SetDrawMode(1);
        mGlow->Draw(g);
        g->SetDrawMode(0);
    }
}

}  // namespace k7
