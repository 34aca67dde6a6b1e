#pragma once
// The god of the current scene above a sky picture, showing the player's
// standing: the god fades in and out, is drawn in colour while satisfaction
// is high, turns grey as it falls and flashes with the warning sound
// "sound_danger" when it is low; the sky pans with satisfaction, and
// Highlight lights the place up for a moment. Template keyword "god_place":
// key "skyimage" (the sky picture). The place clips what it draws.
//
// Tuning, constants group "god_place", copied by the group's loader whenever
// constants are loaded (0 and opaque black before that): "dark" (satisfaction
// from which the sky is panned fully), "gray" (from which the god is in full
// colour), "flash" (below which it flashes), "aflashperiod" and
// "bflashperiod" (the warning's period in ms at "flash" and at 0; never
// shorter than kMinWarningPeriod), "satchangespeed" (satisfaction per second),
// "highlight_color" (alpha red green blue).
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "engine/graphics/DDImage.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/core/ConstantsGroup.h"

namespace wv {
namespace gui {
class CImageWidget;
}
}  // namespace wv

namespace k7 {

class CGodPlace : public wv::gui::CWidgetComposition {
public:
    enum State { kHidden = 0, kShowing = 1, kHiding = 2, kShown = 3 };

    // A place to be read back from a saved game: no sky.
    CGodPlace();
    explicit CGodPlace(const wv::gui::CLoader::CTemplate* t);
    ~CGodPlace() override;

    void Draw(Brisk::Graphics* g) override;
    void Update(float elapsed) override;
    void LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) override;
    const std::string& GetTypeId() const override;

    // Fades the god with that picture in over `ms` (0 or less: at once).
    void ShowGod(const std::string& godImageId, float ms);
    // Fades the god out over `ms` (0 or less: at once); nothing while no god
    // was ever shown.
    void HideGod(float ms);
    void StartLevel() { mLevelEnded = false; }
    // No more warnings; the warning period under way plays out.
    void EndLevel();
    // Lights the place up: brightest after half of `seconds`, gone after all.
    void Highlight(float seconds);
    // The target satisfaction, clamped to 0..100.
    void SetSatisfaction(float satisfaction);

    int GetState() const { return mState; }
    float GetTargetSatisfaction() const { return mTarget; }
    float GetDisplayedSatisfaction() const { return mDisplayed; }
    float GetFlashTime() const { return mFlashTime; }
    float GetFlashPeriod() const { return mFlashPeriod; }
    bool IsLevelEnded() const { return mLevelEnded; }
    const std::string& GetGodImageId() const { return mGodImageId; }
    const std::shared_ptr<wv::gui::CImageWidget>& GetSky() const { return mSky; }
    Brisk::DDImage& GetColourGodImage() { return mColourGod; }
    Brisk::DDImage& GetGreyGodImage() { return mGreyGod; }

    static const std::string kTypeId;  // "CGodPlace"
    // The shortest warning period, in milliseconds: missing or broken
    // period constants never make the warning sound every update.
    static constexpr float kMinWarningPeriod = 100.0f;

protected:
    // Plays a sound by resource name (tests listen here).
    virtual void PlaySound(const std::string& name);

private:
    void PrepareGodImages();
    void SetSkyAlpha(int alpha);
    void PanSky(float x);
    void HideNow();
    void UpdateShown(float elapsed);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);

    int mState = kHidden;
    bool mLevelEnded = false;
    float mTarget = 0.0f;
    float mDisplayed = 0.0f;
    float mShowTime = 0.0f;
    float mHideTime = 0.0f;
    float mHighlightDuration = 0.0f;
    float mHighlightElapsed = 0.0f;
    float mFlashTime = 0.0f;
    float mFlashPeriod = 0.0f;
    float mTimer = 0.0f;
    std::string mGodImageId;
    Brisk::DDImage mColourGod;
    Brisk::DDImage mGreyGod;
    std::shared_ptr<wv::gui::CImageWidget> mSky;
};

struct GodPlaceTuning {
    float dark = 0.0f;
    float gray = 0.0f;
    float flash = 0.0f;
    float aFlashPeriod = 0.0f;
    float bFlashPeriod = 0.0f;
    float satChangeSpeed = 0.0f;
    Brisk::Color highlightColor = Brisk::Color(0, 0, 0, 255);
};
const GodPlaceTuning& GetGodPlaceTuning();
// The loader of constants group "god_place" (a missing key reads as 0, the
// colour as opaque black).
void LoadGodPlaceConstants(ConstantsGroup& group);

}  // namespace k7
