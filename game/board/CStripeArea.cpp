/*
 * Runs the play field's stack of stripes as a deque of shared pointers, where index 0 is the
 * newest and lowest stripe and back() is the oldest and highest. Insert, remove and clear keep the
 * widget children and the deque in step. StartPlay, EndPlay, Pause and Unpause only set the state
 * and its timers. UpdateF then calls Deploy, Leave or Stack each frame to do the moving, and it
 * counts down the flash that FlashHoles arms and ChangeFlashID aims at one id. The speeds come
 * from the "stripes" constants section, which is read into one shared static.
 */
#include "game/board/CStripeArea.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/base/TruncToInt.h"
#include "game/board/BoardMessage.h"
#include "game/board/BoardSound.h"
#include "game/board/CStripe.h"
#include "game/board/WidgetOwner.h"
#include "game/core/CConstantsStore.h"

namespace k7 {

const std::string CStripeArea::kTypeId = "CStripeArea";

namespace {

// A function-local static is built on first use, so it already exists if the registrar below
// triggers a load during static initialisation.
StripeSpeeds& Speeds() {
    static StripeSpeeds speeds;
    return speeds;
}

CConstantsSectionRegistrar gStripeSection("stripes", &LoadStripeConstants);

}  // namespace

const StripeSpeeds& GetStripeSpeeds() { return Speeds(); }

void LoadStripeConstants(CConstantsStore::Group& group) {
    StripeSpeeds& speeds = Speeds();
    speeds.drop = float(CConstantsStore::ParseNumber(group["drop_speed"]));
    speeds.up = float(CConstantsStore::ParseNumber(group["up_speed"]));
    speeds.start = float(CConstantsStore::ParseNumber(group["start_speed"]));
    speeds.end = float(CConstantsStore::ParseNumber(group["end_speed"]));
}

CStripeArea::CStripeArea() : CWidgetComposition("", 0) {}

CStripeArea::CStripeArea(const wv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    CWidgetComposition::LoadFromTemplate(t);
    // Only the template constructor turns clipping on.
    clip = true;
}

CStripeArea::~CStripeArea() = default;

const std::string& CStripeArea::GetTypeId() const { return kTypeId; }

void CStripeArea::PlaySound(const std::string& name) { PlayBoardSound(name); }

// ---- Stripes

CStripe* CStripeArea::GetStripe(unsigned int index) const {
    // An unsigned index cannot be negative, so a single bound check covers every bad index.
    return index < mStripes.size() ? mStripes[index].get() : nullptr;
}

int CStripeArea::GetStripeNum(const CStripe* stripe) const {
    // Matches by pointer identity, not by value.
    for (size_t i = 0; i < mStripes.size(); ++i)
        if (mStripes[i].get() == stripe) return int(i);
    return -1;
}

void CStripeArea::InsertStripe(const std::shared_ptr<CStripe>& stripe) {
    try {
        if (!stripe) throw std::invalid_argument("no stripe given");
        if (GetStripeNum(stripe.get()) >= 0) throw std::logic_error("the stripe is in this area already");
        // The new stripe starts at or below the bottom edge, and never above
        // the bottom of the previous newest stripe.
        float top = 0.0f;
        if (!mStripes.empty()) {
            const Brisk::FRect front = mStripes.front()->GetRect();
            // The bottom edge of the newest stripe, with its y truncated. For example, y 410.7 and
            // height 40 give 450; in an area 480 high that is raised to 480, while y 470.2 gives
            // 510, which stays.
            top = float(Brisk::TruncToInt(front.y)) + front.height;
        }
        if (top <= height) top = height;
        // Refused stripes (one with a parent) leave nothing behind.
        AddWidget(stripe);
        stripe->MoveTo(stripe->GetRect().x, top);
        // Pushed to the front, so the new stripe becomes index 0, the lowest one.
        mStripes.push_front(stripe);
        // In the other states the stripe waits; Deploy starts every stripe once they arrive.
        if (mState == kPlaying) stripe->SetRunning();
    } catch (const std::exception& error) {
        // Validation errors and any throw from AddWidget or MoveTo end up here as a board message
        // and are never rethrown.
        ShowBoardMessage(std::string("Error in InsertStripe: ") + error.what());
    }
}

void CStripeArea::InsertStripe(CStripe* stripe) {
    // Gives null for a null stripe. The check below then lets that through, and the shared
    // overload refuses it with "no stripe given".
    std::shared_ptr<CStripe> shared = SharedOwnerOf(stripe);
    if (stripe && !shared) {
        ShowBoardMessage("Error in InsertStripe: the stripe has no owner");
        return;
    }
    InsertStripe(shared);
}

void CStripeArea::RemoveStripe(CStripe* stripe) {
    const int index = GetStripeNum(stripe);
    if (index < 0) return;
    try {
        RemoveWidget(stripe);
    } catch (const std::exception& error) {
        ShowBoardMessage(std::string("Error in RemoveStripe: ") + error.what());
    }
    // Erased even when RemoveWidget threw, so the deque always drops the stripe.
    mStripes.erase(mStripes.begin() + index);
}

void CStripeArea::Clear() {
    for (const std::shared_ptr<CStripe>& stripe : mStripes) RemoveWidget(stripe.get());
    mStripes.clear();
    // This runs after the deque is emptied, so it only resets the flash fields.
    StopFlash(true);
}

bool CStripeArea::HasFreeHoles(int id, bool visibleOnly) const {
    // Stops at the first match; an empty area gives false.
    return std::any_of(mStripes.begin(), mStripes.end(),
                       [&](const std::shared_ptr<CStripe>& s) { return s->HasFreeHoleOfID(id, visibleOnly); });
}

int CStripeArea::CountFreeHoles(int id) const {
    int count = 0;
    for (const std::shared_ptr<CStripe>& s : mStripes) count += s->CountFreeHolesOfID(id);
    return count;
}

// ---- Play and pauses

void CStripeArea::StartPlay() {
    // Only a start from idle plays the arrival sound; a restart from another state is silent.
    if (mState == kIdle) PlaySound("sound_stripe_arrive");
    mState = kDeploying;
    mSlideIn = 0.0f;
}

void CStripeArea::EndPlay() {
    // From playing or paused the pause timers are cleared, so a pause cannot carry into the
    // leaving slide.
    if (mState == kIdle || mState == kLeaving) return;
    mPauseDuration = 0.0f;
    mPauseRamp = 0.0f;
    mPauseTimer = 0.0f;
    PlaySound("sound_stripe_deploy");
    // A zero distance tells Leave to freeze the stripes on its first frame.
    mSlideOut = 0.0f;
    mState = kLeaving;
}

void CStripeArea::Pause(float ramp, float duration) {
    // A pause that is already running, or a slide, only gets longer; the ramp and the timer stay
    // as they are.
    if (mState == kDeploying || mState == kLeaving || mState == kPaused) {
        mPauseDuration += duration;
        return;
    }
    mPauseRamp = ramp;
    mState = kPaused;
    mPauseDuration = duration;
    // A new pause always lasts its full ramp and duration.
    mPauseTimer = 0.0f;
    // From playing or idle, each stripe starts slowing to a stop over `ramp` ms.
    for (const std::shared_ptr<CStripe>& s : mStripes) s->StartSlowDown(ramp);
}

void CStripeArea::Unpause() {
    mState = kPlaying;
    mPauseTimer = 0.0f;
    // Resumes over the stored ramp from any state, even one that was never paused.
    for (const std::shared_ptr<CStripe>& s : mStripes) s->StartSpeedUp(mPauseRamp);
}

// ---- Flashing and grey

void CStripeArea::FlashHoles(float time, float period, const Brisk::Color& a, const Brisk::Color& b) {
    // The time adds to what is left, while the period and colours are replaced. No stripe is told
    // anything until ChangeFlashID.
    mFlashTimeLeft += time;
    mFlashPeriod = period;
    mFlashA = a;
    mFlashB = b;
    mFlashing = true;
}

void CStripeArea::ChangeFlashID(int id) {
    if (!mFlashing) return;
    // The old id stops at once (the first time this is kNoFlashYet), and then the free holes of
    // the new id start.
    for (const std::shared_ptr<CStripe>& s : mStripes) s->StopFlashOfID(mFlashID, true);
    mFlashID = id;
    for (const std::shared_ptr<CStripe>& s : mStripes) s->FlashHolesOfID(id, mFlashPeriod, mFlashA, mFlashB);
}

void CStripeArea::StopFlash(bool now) {
    for (const std::shared_ptr<CStripe>& s : mStripes) s->StopFlashOfID(mFlashID, now);
    mFlashing = false;
    mFlashTimeLeft = 0.0f;
    // After a stop the id is kNoFlash, not the kNoFlashYet of a new area.
    mFlashID = kNoFlash;
}

void CStripeArea::PlayGrayscaleEffect(float ms) {
    PlaySound("sound_stripe_gray");
    for (const std::shared_ptr<CStripe>& s : mStripes) s->StartGrayEffect(ms);
}

// ---- Motion

void CStripeArea::Deploy(float elapsed) {
    // The oldest stripe's speed drives the slide. UpdateF calls this only when the deque is not
    // empty.
    const CStripe& back = *mStripes.back();
    const float s = float(std::abs(back.GetSpeed()));
    const float w = width;
    // The slide begins at the start speed and eases toward the stripes' own
    // speed. An area without width has nothing to slide across.
    if (w > 0.0f)
        mSlideIn += (s + std::fabs(GetStripeSpeeds().start - s) * (w - mSlideIn) / w) * elapsed * 0.001f;
    else
        mSlideIn = 0.0f;
    // The oldest stripe's height spaces every row, so row k sits at height − (k+1)·h. With height
    // 480 and h 40, that gives 440, 400 and so on.
    const float h = back.GetRect().height;
    bool arrived = w <= 0.0f;
    int k = 0;
    for (const std::shared_ptr<CStripe>& stripe : mStripes) {
        // Stripes that scroll right come in from the left (−800 at distance 0 when w is 800), and
        // the others come in from the right.
        const float sx = stripe->GetSpeed() >= 0 ? mSlideIn - w : w - mSlideIn;
        stripe->MoveTo(sx, height - float(k + 1) * h);
        // The slide ends once the distance reaches the width of any stripe.
        if (mSlideIn >= stripe->GetRect().width) arrived = true;
        ++k;
    }
    if (arrived) {
        mState = kPlaying;
        for (const std::shared_ptr<CStripe>& stripe : mStripes) stripe->SetRunning();
    }
}

void CStripeArea::Leave(float elapsed) {
    // Only the first frame freezes the stripes.
    if (mSlideOut == 0.0f)
        for (const std::shared_ptr<CStripe>& stripe : mStripes) stripe->Freeze();
    const float s = float(std::abs(mStripes.back()->GetSpeed()));
    const float w = width;
    // The slide begins at the end speed and accelerates sharply toward the
    // end; it has ended once the distance reaches the width, before the
    // divisor could reach 0.
    if (w > 0.0f && mSlideOut < w)
        mSlideOut += (s + std::fabs(GetStripeSpeeds().end - s) * w / (w - mSlideOut)) * elapsed * 0.001f;
    int k = 0;
    for (const std::shared_ptr<CStripe>& stripe : mStripes) {
        // Even indices slide right and odd ones slide left, each keeping its height.
        stripe->MoveTo(k % 2 == 0 ? mSlideOut : -mSlideOut, stripe->GetRect().y);
        ++k;
    }
    // An area with no width ends here on its first frame.
    if (mSlideOut >= w) mState = kIdle;
}

void CStripeArea::Stack(float elapsed) {
    const StripeSpeeds& speeds = GetStripeSpeeds();
    // Speeds are in px/s and elapsed is in ms: drop 300 over 20 ms moves 6 px.
    const float drop = speeds.drop * elapsed * 0.001f;
    const float up = speeds.up * elapsed * 0.001f;
    const size_t count = mStripes.size();
    try {
        // Falling, from the bottom pair upward: a stripe with room below it
        // falls onto the next lower one.
        for (size_t i = 0; i + 1 < count; ++i) {
            const Brisk::FRect a = mStripes[i]->GetRect();
            const Brisk::FRect b = mStripes[i + 1]->GetRect();
            const float bBottom = b.y + b.height;
            if (bBottom < a.y) {
                // A fall that would overshoot snaps to a.y − a.height. For example, with a.y 400
                // and heights of 40, b.y 340 falls to 346, while b.y 358 snaps to 360.
                const float newY = bBottom + drop > a.y ? a.y - a.height : b.y + drop;
                mStripes[i + 1]->MoveTo(b.x, newY);
            }
        }
        // The top of the stack rises, up to the area's top edge.
        const Brisk::FRect top = mStripes.back()->GetRect();
        // Clamped at y 0, which is the area's top edge.
        mStripes.back()->MoveTo(top.x, std::max(0.0f, top.y - up));
        // Rising, from the top pair downward: a stripe with room above it
        // closes up under the next higher one.
        for (size_t n = count - 1; n >= 1; --n) {
            const Brisk::FRect c = mStripes[n]->GetRect();
            const Brisk::FRect d = mStripes[n - 1]->GetRect();
            const float cBottom = c.y + c.height;
            // Rises by up but never past the bottom of the stripe above. With a bottom at 140 and
            // up 4, d.y 150 becomes 146 and d.y 142 becomes 140.
            if (cBottom < d.y) mStripes[n - 1]->MoveTo(d.x, cBottom > d.y - up ? cBottom : d.y - up);
        }
    } catch (const std::exception&) {
        // A failed move is left for the next frame.
    }
}

void CStripeArea::UpdateF(float elapsed) {
    CWidgetComposition::UpdateF(elapsed);
    if (mFlashing) {
        // The flash counts down even while the area has no stripes.
        mFlashTimeLeft -= elapsed;
        if (mFlashTimeLeft < 0.0f) StopFlash(true);
    }
    // Each motion helper dereferences back(), so at least one stripe is required.
    if (mStripes.empty()) return;
    // These are separate ifs, not an else chain: a deploy that arrives moves on to Stack in the
    // same frame.
    if (mState == kDeploying) Deploy(elapsed);
    if (mState == kLeaving) Leave(elapsed);
    if (mState == kPlaying) Stack(elapsed);
    if (mState == kPaused) {
        Stack(elapsed);
        mPauseTimer += elapsed;
        // The pause ends after ramp plus duration. With ramp 500 and duration 2000, it ends once
        // the timer passes 2500 ms.
        if (mPauseTimer > mPauseRamp + mPauseDuration) {
            mState = kPlaying;
            mPauseTimer = 0.0f;
            for (const std::shared_ptr<CStripe>& s : mStripes) s->StartSpeedUp(mPauseRamp);
        }
    }
}

// ---- Input

bool CStripeArea::MouseDown(int px, int py, int button, int modifiers) {
    // A click outside returns false without reaching any child.
    if (!Inside(float(px), float(py))) return false;
    return CWidgetComposition::MouseDown(px, py, button, modifiers);
}

void CStripeArea::MouseUp(int px, int py, int button) {
    if (Inside(float(px), float(py))) CWidgetComposition::MouseUp(px, py, button);
}

}  // namespace k7
