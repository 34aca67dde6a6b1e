#pragma once
// The meter of the player's satisfaction (0..100): a bar filled up to a
// slider, a blue layer over the filled part, a red layer that flashes while
// satisfaction is low, the slider and an additive glow around it that
// brightens as satisfaction rises. Template keyword "satisfaction_view": keys
// "left" and "right" (the range of the slider's right edge), "stripex" and
// "stripey" (where the blue and red layers sit), and the pictures
// "back_image", "slider_image", "glow_image", "blue_image" and "red_image";
// a template without one of the five fails with std::runtime_error
// "Cannot initialize panel or slider!".
//
// States: 0 hidden, 1 showing (the value counts up from 0 to the shown
// value), 2 hiding (counts down to 0), 3 shown (the value moves to the target
// set by SetSatisfaction at a fixed speed). A count ends exactly at its end
// value.
//
// Tuning: constants group "satisfaction", copied whenever constants are loaded
// (a missing key reads 0): "satchangespeed" (per second), "glowsatisfaction",
// "flashsatisfaction", "aflashperiod" and "bflashperiod" (ms, the red flash
// period at "flashsatisfaction" and at 0), "alphavar" and "glow_period" (ms).
// A glow or flash period under 1 ms stands still at the pulse's start.
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/core/ConstantsGroup.h"

namespace wv {
namespace gui {
class CImageWidget;
}
}  // namespace wv

namespace k7 {

class CSatisfactionView : public wv::gui::CWidgetComposition {
public:
    using ImagePtr = std::shared_ptr<wv::gui::CImageWidget>;

    enum State : int { kHidden = 0, kShowing = 1, kHiding = 2, kShown = 3 };

    static const char* const kMissingPictures;  // "Cannot initialize panel or slider!"

    // A view to be read back from a saved game: no pictures.
    CSatisfactionView();
    explicit CSatisfactionView(const wv::gui::CLoader::CTemplate* t);
    ~CSatisfactionView() override;

    void Draw(Brisk::Graphics* g) override;
    void Update(float elapsed) override;
    const std::string& GetTypeId() const override;
    // The composition's keys, then the view's own; the five pictures (new
    // ones on every load) join the view in the order back, blue, red, slider,
    // glow.
    void LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) override;

    // Counts up from 0 to `value` over `ms` milliseconds.
    void ShowSatisfaction(float ms, float value);
    // Counts down from the shown value to 0 over `ms` milliseconds.
    void HideSatisfaction(float ms);
    // The value the meter moves to (kept within 0..100); `instant` shows the
    // value (as given) at once.
    void SetSatisfaction(float value, bool instant);

    int GetState() const { return mState; }
    float GetTarget() const { return mTarget; }
    float GetDisplayed() const { return mDisplayed; }
    float GetFlashPeriod() const { return mFlashPeriod; }
    float GetFlashTimer() const { return mFlashTimer; }
    float GetGlowTimer() const { return mGlowTimer; }
    const ImagePtr& GetBack() const { return mBack; }
    const ImagePtr& GetSlider() const { return mSlider; }
    const ImagePtr& GetGlow() const { return mGlow; }
    const ImagePtr& GetBlue() const { return mBlue; }
    const ImagePtr& GetRed() const { return mRed; }

    static const std::string kTypeId;  // "CSatisfactionView"

private:
    void RefreshLayout();
    void UpdateGlow(float d);
    void UpdateFlash(float d);
    void Crop();

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);

    float mShowTime = 0.0f;
    float mHideTime = 0.0f;
    float mTimer = 0.0f;
    int mState = kHidden;
    float mTarget = 0.0f;
    float mStart = 0.0f;
    float mDisplayed = 0.0f;
    int mLeft = 0;
    int mRight = 0;
    float mStripeX = 0.0f;
    float mStripeY = 0.0f;
    float mFlashTimer = 0.0f;
    float mFlashPeriod = 0.0f;
    float mGlowTimer = 0.0f;
    ImagePtr mBack;
    ImagePtr mSlider;
    ImagePtr mGlow;
    ImagePtr mBlue;
    ImagePtr mRed;
};

struct SatisfactionSettings {
    float changeSpeed = 0.0f;
    float glowSatisfaction = 0.0f;
    float flashSatisfaction = 0.0f;
    float aFlashPeriod = 0.0f;
    float bFlashPeriod = 0.0f;
    float alphaVar = 0.0f;
    float glowPeriod = 0.0f;
};

// The values every satisfaction view uses.
const SatisfactionSettings& GetSatisfactionSettings();
// The loader of constants group "satisfaction".
void LoadSatisfactionConstants(ConstantsGroup& group);

}  // namespace k7
