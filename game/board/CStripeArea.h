#pragma once
// The play field: a widget that holds the stripes as a stack. New stripes
// enter at or below the bottom edge and the stack rises toward the top; a
// stripe taken out leaves a gap that closes by itself. When play starts the
// stripes slide in sideways, when it ends they slide out to both sides and
// freeze. The area also pauses and resumes the scrolling (each resumption
// reverses the stripes' direction), flashes the free holes of one shape id
// and starts the grey effect of all stripes. What happens when is the
// scripts' decision; the area carries it out.
//
// Tuning values: constants section "stripes", "drop_speed" (a stripe falls
// onto the one below), "up_speed" (the stack rises), "start_speed" (slide
// speed at the start of deploying) and "end_speed" (at the start of
// leaving), all in pixels per second. Template keyword "stripe_area".
#include <deque>
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/core/ConstantsGroup.h"

namespace k7 {

class CStripe;

class CStripeArea : public wv::gui::CWidgetComposition {
public:
    enum State { kDeploying = 0, kLeaving = 1, kPlaying = 2, kPaused = 3, kIdle = 4 };
    // The flash id of a new area, and after StopFlash.
    static constexpr int kNoFlashYet = -10;
    static constexpr int kNoFlash = -1;
    using StripeQueue = std::deque<std::shared_ptr<CStripe>>;

    // An idle area without stripes, to be read back from a saved game.
    CStripeArea();
    // The template's children and keys, clipped to its rectangle.
    explicit CStripeArea(const wv::gui::CLoader::CTemplate* t);
    ~CStripeArea() override;

    // The stripes, then the flash timer and the state's motion.
    void UpdateF(float elapsed) override;
    // Passed to the children only when the point lies inside the area.
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseUp(int px, int py, int button) override;
    const std::string& GetTypeId() const override;

    int EnumStripes() const { return int(mStripes.size()); }
    // Index 0 is the newest and lowest stripe; null past the last.
    CStripe* GetStripe(unsigned int index) const;
    // -1 when the stripe is not in the area.
    int GetStripeNum(const CStripe* stripe) const;
    const StripeQueue& GetStripes() const { return mStripes; }
    // Puts the stripe at the bottom of the stack, at or below the bottom
    // edge, and runs it at once while playing. A stripe that has a parent
    // already (also one of this area) or a null one is refused with "Error in
    // InsertStripe: " and the reason, and nothing changes.
    void InsertStripe(const std::shared_ptr<CStripe>& stripe);
    // The same for a stripe that scripts hand over: the area shares the owner
    // the stripe already has; one without an owner is refused.
    void InsertStripe(CStripe* stripe);
    // Takes the stripe out; the gap closes by the stacking motion.
    void RemoveStripe(CStripe* stripe);
    // Takes every stripe out and stops the flashing; the state stays.
    void Clear();

    bool HasFreeHoles(int id, bool visibleOnly) const;
    int CountFreeHoles(int id) const;

    // Slides the stripes in (from any state); from idle with a sound.
    void StartPlay();
    // Slides the stripes out and freezes them; nothing when idle or leaving.
    void EndPlay();
    bool IsPlaying() const { return mState == kPlaying || mState == kPaused; }
    // Slows the stripes to a stop over `ramp` ms, keeps them stopped for
    // `duration` ms and speeds them up again (the other way). During a pause,
    // deploying or leaving only the duration grows.
    void Pause(float ramp, float duration);
    void Unpause();
    bool IsPaused() const { return mState == kPaused; }
    // While paused: the ms until the stripes go on by themselves (the ramp
    // to the stop, then the pause's duration).
    float GetPauseLeft() const { return mPauseRamp + mPauseDuration - mPauseTimer; }

    // Arms the flashing for `time` more ms; no hole flashes until ChangeFlashID.
    void FlashHoles(float time, float period, const Brisk::Color& a, const Brisk::Color& b);
    // While armed: the holes of the old id stop, the free holes of `id` flash.
    void ChangeFlashID(int id);
    void StopFlash(bool now);
    void PlayGrayscaleEffect(float ms);

    int GetState() const { return mState; }
    int GetFlashID() const { return mFlashID; }
    bool IsFlashing() const { return mFlashing; }
    float GetSlideInDistance() const { return mSlideIn; }
    float GetSlideOutDistance() const { return mSlideOut; }

    static const std::string kTypeId;  // "CStripeArea"

protected:
    // Plays a sound by resource name; an unknown name plays nothing.
    virtual void PlaySound(const std::string& name);

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    void Stack(float elapsed);
    void Deploy(float elapsed);
    void Leave(float elapsed);

    // Fields in the order the area keeps them.
    int mState = kIdle;
    float mPauseDuration = 0.0f;
    float mPauseRamp = 0.0f;
    float mPauseTimer = 0.0f;
    float mSlideIn = 0.0f;
    float mSlideOut = 0.0f;
    StripeQueue mStripes;
    bool mFlashing = false;
    float mFlashTimeLeft = 0.0f;
    int mFlashID = kNoFlashYet;
    float mFlashPeriod = 0.0f;
    Brisk::Color mFlashA = Brisk::Color(0, 0, 0, 255);
    Brisk::Color mFlashB = Brisk::Color(0, 0, 0, 255);
};

// The tuning values of section "stripes", in pixels per second.
struct StripeSpeeds {
    float drop = 0.0f;
    float up = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
};
const StripeSpeeds& GetStripeSpeeds();
// Reads the four speeds from the section (a missing key reads as 0).
void LoadStripeConstants(ConstantsGroup& group);

}  // namespace k7
