/*
 * Draws the amulet bar, a vertical bar whose coloured part rises as a displayed score moves toward
 * a target, with the current amulet fading in over grey and colour backs and an optional flash.
 * The tuning comes from the "amulet_place" constants section, and the most recently constructed
 * place stays current through a live reference. LoadFromTemplate sizes the bar and prepares the
 * backs, and SetAmulet prepares the amulet images and starts the reveal. Update advances the
 * reveal, the score and the flash by the elapsed milliseconds, and Draw splits each image at the
 * score line.
 */
#include "game/progress/CAmuletPlace.h"

#include <algorithm>

#include "engine/base/TruncToInt.h"
#include "engine/graphics/Graphics.h"
#include "framework/gui/CLiveRef.h"
#include "game/core/CConstantsStore.h"
#include "game/progress/ProgressPictures.h"

namespace k7 {

namespace {

AmuletPlaceTuning gTuning;

const CConstantsSectionRegistrar gAmuletPlaceSection("amulet_place", &LoadAmuletPlaceConstants);

// The current place, known dead once it is destroyed.
wv::gui::CLiveRef<CAmuletPlace> gCurrent(nullptr, {});

const Brisk::Color kOpaqueWhite(255, 255, 255, 255);

// The share of the reveal that float rounding may leave over.
constexpr float kRevealSlack = 1e-4f;

// Alphas outside 0..255 are clamped, so a computed 300 draws as 255 and a negative one as 0.
Brisk::Color White(int alpha) { return Brisk::Color(255, 255, 255, std::clamp(alpha, 0, 255)); }

}  // namespace

const AmuletPlaceTuning& GetAmuletPlaceTuning() { return gTuning; }

void LoadAmuletPlaceConstants(CConstantsStore::Group& group) {
    gTuning.scoreUpSpeed = float(CConstantsStore::ParseNumber(group["score_up_speed"]));
    gTuning.scoreDownSpeed = float(CConstantsStore::ParseNumber(group["score_down_speed"]));
    gTuning.showTime = float(CConstantsStore::ParseNumber(group["show_time"]));
}

const std::string CAmuletPlace::kTypeId = "CAmuletPlace";

// Id -1 is never a catalogue row, so a new place starts with an empty amulet. Each new place
// becomes the current one.
CAmuletPlace::CAmuletPlace() : CWidgetComposition("", 0), mAmulet(-1) {
    for (Brisk::DDImage* picture : {&mGreyAmulet, &mGreyBack, &mColourAmulet, &mColourBack}) MakeOffscreen(*picture);
    MakeCurrent();
}

CAmuletPlace::CAmuletPlace(const wv::gui::CLoader::CTemplate* t) : CAmuletPlace() { CAmuletPlace::LoadFromTemplate(t); }

CAmuletPlace::~CAmuletPlace() {
    // Only a place that is still current clears the reference, so destroying an older place leaves
    // a newer one current.
    if (gCurrent.IsAlive() && gCurrent.Get() == this) gCurrent = wv::gui::CLiveRef<CAmuletPlace>(nullptr, {});
}

void CAmuletPlace::MakeCurrent() { gCurrent = wv::gui::CLiveRef<CAmuletPlace>(this, GetLifetime()); }

CAmuletPlace* CAmuletPlace::GetCurrentPlace() { return gCurrent.IsAlive() ? gCurrent.Get() : nullptr; }

const std::string& CAmuletPlace::GetTypeId() const { return kTypeId; }

int CAmuletPlace::BarWidth() const { return std::max(Brisk::TruncToInt(mBarWidth), 0); }
int CAmuletPlace::BarHeight() const { return std::max(Brisk::TruncToInt(mBarHeight), 0); }

void CAmuletPlace::LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) {
    mHasAmulet = false;
    CWidgetComposition::LoadFromTemplate(t);
    if (!t) return;
    t->GetFloatValue("amuletx", mBarX);
    t->GetFloatValue("amulety", mBarY);
    t->GetFloatValue("amuletwidth", mBarWidth);
    t->GetFloatValue("amuletheight", mBarHeight);
    t->FindAttribute("backimage", mBackImageId);
    MakeBlank(mColourAmulet, BarWidth(), BarHeight());
    MakeBlank(mGreyAmulet, BarWidth(), BarHeight());
    PrepareBackImages();
}

void CAmuletPlace::PrepareAmuletImages() {
    Brisk::Image* picture = FindProgressPicture(mAmulet.GetImage());
    if (!picture) return;
    for (Brisk::DDImage* image : {&mGreyAmulet, &mColourAmulet}) {
        MakeBlank(*image, BarWidth(), BarHeight());
        // The bar is far taller than wide; an amulet stretched to it would
        // no longer look like itself.
        PaintFitted(*image, picture, BarWidth(), BarHeight());
    }
    TurnGrey(mGreyAmulet);
}

void CAmuletPlace::PrepareBackImages() {
    // The backs are blanked first, so a missing back picture leaves them blank at the new bar
    // size.
    MakeBlank(mColourBack, BarWidth(), BarHeight());
    MakeBlank(mGreyBack, BarWidth(), BarHeight());
    Brisk::Image* picture = FindProgressPicture(mBackImageId);
    if (!picture) return;
    PaintStretched(mColourBack, picture, BarWidth(), BarHeight());
    PaintStretched(mGreyBack, picture, BarWidth(), BarHeight());
    TurnGrey(mGreyBack);
}

// ---- Score and amulet

void CAmuletPlace::AddScore(float amount) {
    // A counter that is still falling is first snapped to the target. The rate then reaches the
    // new target in scoreUpSpeed seconds: displayed 20, target 20 plus 60 and speed 2 give 30 per
    // second, so Update shows 50 after 1000 ms and 80 after 2000 ms.
    if (mDisplayed > mTarget) mDisplayed = mTarget;
    mTarget += amount;
    if (gTuning.scoreUpSpeed > 0.0f) {
        mUpRate = (mTarget - mDisplayed) / gTuning.scoreUpSpeed;
    } else {
        // No climbing time: the counter is there at once.
        mUpRate = 0.0f;
        if (mDisplayed < mTarget) mDisplayed = mTarget;
    }
}

void CAmuletPlace::ClearScore(bool instant) {
    mTarget = 0.0f;
    if (instant || !(gTuning.scoreDownSpeed > 0.0f)) {
        mDownRate = 0.0f;
        mDisplayed = 0.0f;
    } else {
        mDownRate = mDisplayed / gTuning.scoreDownSpeed;
    }
}

// Completion follows the displayed counter, not the target, so it comes only once the climb has
// caught up.
bool CAmuletPlace::IsCompleted() const { return mHasAmulet && float(mAmulet.GetScoreValue()) <= mDisplayed; }

float CAmuletPlace::GetCompletePercent() const { return ClampedFraction(mTarget, float(mAmulet.GetScoreValue())); }

void CAmuletPlace::SetAmulet(const CAmulet& amulet) {
    mHasAmulet = true;
    mAmulet = amulet;
    mRevealing = true;
    mRevealTimer = 0.0f;
    PrepareAmuletImages();
}

void CAmuletPlace::Flash(float ms) {
    mFlashDuration = ms;
    mFlashElapsed = 0.0f;
    mFlashing = true;
}

Brisk::FRect CAmuletPlace::GetAmuletBarRect() const {
    const float f = ClampedFraction(mDisplayed, float(mAmulet.GetScoreValue()));
    return Brisk::FRect(mBarX, mBarY + (1.0f - f) * mBarHeight, mBarWidth, f * mBarHeight);
}

// ---- Time

void CAmuletPlace::Update(float elapsed) {
    if (mRevealing) {
        // The timer runs up to showTime whatever that value is. With show time 2, a 16 ms frame
        // adds 0.032.
        mRevealTimer += gTuning.showTime * elapsed * 0.001f;
        // Steps that add up to the whole but for float rounding end it too,
        // so that the reveal takes one second whatever the show time is.
        if (!(mRevealTimer < gTuning.showTime * (1.0f - kRevealSlack))) mRevealing = false;
    }
    // The first branch clamps at the target, so at most one of climb and fall changes the counter
    // in a call.
    if (mDisplayed < mTarget) {
        mDisplayed += elapsed * mUpRate * 0.001f;
        if (mDisplayed > mTarget) mDisplayed = mTarget;
    }
    if (mDisplayed > mTarget) {
        mDisplayed -= elapsed * mDownRate * 0.001f;
        if (mDisplayed < mTarget) mDisplayed = mTarget;
    }
    if (mFlashing) {
        mFlashElapsed += elapsed;
        if (mFlashElapsed >= mFlashDuration) {
            mFlashElapsed = 0.0f;
            mFlashing = false;
        }
    }
    CWidgetComposition::Update(elapsed);
}

// ---- Drawing

void CAmuletPlace::Draw(Brisk::Graphics* g) {
    // The children are drawn under the bar, and the guard restores the saved graphics state on
    // every return below.
    CWidgetComposition::Draw(g);
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    g->Translate(Brisk::TruncToInt(x), Brisk::TruncToInt(y));

    const int bx = Brisk::TruncToInt(mBarX), by = Brisk::TruncToInt(mBarY);
    const int bw = BarWidth(), bh = BarHeight();
    const int scoreValue = mAmulet.GetScoreValue();
    const float p = scoreValue != 0 ? mDisplayed / float(scoreValue) : 0.0f;

    // Without an amulet the whole back is drawn first: grey while the counter is at zero, in
    // colour after that.
    if (!mHasAmulet) g->DrawImage(p == 0.0f ? &mGreyBack : &mColourBack, bx, by, Brisk::Rect(0, 0, bw, bh));
    // A full counter, a negative one or NaN draws no split bar.
    if (!(p >= 0.0f && p < 1.0f)) return;

    // With p at 0.25 and a bar 200 high, split is 150. The grey top takes source rows 0 to 149,
    // and the colour bottom starts at source row 150 and is 49 rows tall.
    const int split = Brisk::TruncToInt((1.0f - p) * mBarHeight);
    const Brisk::Rect top(0, 0, bw, std::max(split, 0));
    const Brisk::Rect bottom(0, split, bw, std::max(Brisk::TruncToInt(p * mBarHeight - 1.0f), 0));
    // The marker line is clipped to the bar: its last column is the bar's
    // last (a line includes its end point), and an empty counter would put
    // it on the row below the bar, so then it is not drawn (nor on a bar
    // without width).
    const int line = Brisk::TruncToInt((1.0f - p) * mBarHeight + mBarY);
    const int lineEnd = bx + bw - 1;
    const bool lineOnBar = bw > 0 && line < by + bh;

    if (mHasAmulet) {
        if (mRevealing) g->SetTintImages(true);
        // The amulet images fade in with the reveal, while the backs under them stay opaque.
        const int a = Brisk::TruncToInt(TimelineFraction(mRevealTimer, gTuning.showTime) * 255.0f);
        g->SetColor(kOpaqueWhite);
        g->DrawImage(&mGreyBack, bx, by, top);
        g->SetColor(White(a));
        g->DrawImage(&mGreyAmulet, bx, by, top);
        g->SetColor(kOpaqueWhite);
        g->DrawImage(&mColourBack, bx, line, bottom);
        g->SetColor(White(a));
        g->DrawImage(&mColourAmulet, bx, line, bottom);
        g->SetColor(kOpaqueWhite);
        if (lineOnBar) g->DrawLine(bx, line, lineEnd, line);
        g->SetTintImages(false);
    } else {
        g->DrawImage(&mGreyBack, bx, by, top);
        g->DrawImage(&mColourBack, bx, line, bottom);
        g->SetColor(kOpaqueWhite);
        if (lineOnBar) g->DrawLine(bx, line, lineEnd, line);
    }

    if (mFlashing && mHasAmulet && mFlashDuration > 0.0f) {
        const float d = mFlashDuration, t = mFlashElapsed;
        // The alpha rises over the first half of the flash and falls over the second. With d at
        // 400 and t at 100, v is 100 and the alpha is 31.
        const float v = d * 0.5f > t ? t : d - t;
        g->SetTintImages(true);
        g->SetDrawMode(1);
        g->SetColor(White(Brisk::TruncToInt(v / d * 127.5f)));
        for (int pass = 0; pass < 2; ++pass) {
            g->DrawImage(&mColourBack, bx, by);
            g->DrawImage(&mColourAmulet, bx, by);
        }
    }
}

}  // namespace k7
