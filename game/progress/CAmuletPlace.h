#pragma once
// The amulet bar: the picture of the amulet being earned, scaled evenly to
// the bar's width (or height) and centred in it over the back picture
// (stretched to the bar), grey above a line and in colour below it; the line rises with an
// animated score counter towards the amulet's score value. A new amulet fades
// in over one second; Flash gives a short additive pulse. Template keyword
// "amulet_place": keys "amuletx", "amulety", "amuletwidth", "amuletheight"
// (the bar in the widget's own coordinates) and "backimage" (the picture
// behind the bar).
//
// Tuning, constants group "amulet_place", copied by the group's loader
// whenever constants are loaded (0 before that): "score_up_speed" (seconds the
// counter takes to climb to a raised target), "score_down_speed" (seconds it
// takes to fall to zero after a slow clear), "show_time" (the reveal's scale;
// any positive value reveals in one second). A time of 0 or less makes that
// change happen at once.
//
// The most recently made amulet place that still exists is the current one:
// the particles that fly a shape into the bar aim at it.
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/TRect.h"
#include "engine/graphics/DDImage.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/core/ConstantsGroup.h"
#include "game/progress/CAmulet.h"

namespace k7 {

class CAmuletPlace : public wv::gui::CWidgetComposition {
public:
    // A place to be read back from a saved game.
    CAmuletPlace();
    explicit CAmuletPlace(const wv::gui::CLoader::CTemplate* t);
    ~CAmuletPlace() override;

    // The children, then the bar over them.
    void Draw(Brisk::Graphics* g) override;
    // The reveal, the counter and the flash, then the children.
    void Update(float elapsed) override;
    void LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) override;
    const std::string& GetTypeId() const override;

    // Raises the target by `amount` (a counter above the target first drops to it).
    void AddScore(float amount);
    // Target 0: at once when `instant`, else the counter falls to it.
    void ClearScore(bool instant);
    float GetScore() const { return mDisplayed; }
    float GetTargetScore() const { return mTarget; }
    // An amulet is set and the counter has reached its score value.
    bool IsCompleted() const;
    // The target's fraction 0..1 of the amulet's score value (a score value
    // of 0 gives 1 once the target is above 0, else 0).
    float GetCompletePercent() const;
    // Takes a copy of the amulet and starts its reveal.
    void SetAmulet(const CAmulet& amulet);
    // The amulet, or null when none is set.
    const CAmulet* GetAmulet() const { return mHasAmulet ? &mAmulet : nullptr; }
    // The copy, the counter and the pictures stay.
    void ClearAmulet() { mHasAmulet = false; }
    bool IsValidAmulet() const { return mHasAmulet; }
    // The amulet's picture id, empty when none is set.
    std::string GetAmuletImage() const { return mHasAmulet ? mAmulet.GetImage() : std::string(); }
    // An additive pulse of `ms` milliseconds (peaking halfway).
    void Flash(float ms);
    // The filled part of the bar in the widget's coordinates.
    Brisk::FRect GetAmuletBarRect() const;

    bool IsRevealing() const { return mRevealing; }
    bool IsFlashing() const { return mFlashing; }
    Brisk::DDImage& GetGreyAmuletImage() { return mGreyAmulet; }
    Brisk::DDImage& GetColourAmuletImage() { return mColourAmulet; }
    Brisk::DDImage& GetGreyBackImage() { return mGreyBack; }
    Brisk::DDImage& GetColourBackImage() { return mColourBack; }

    // The current amulet place, or null when none exists.
    static CAmuletPlace* GetCurrentPlace();

    static const std::string kTypeId;  // "CAmuletPlace"

private:
    void MakeCurrent();
    void PrepareAmuletImages();
    void PrepareBackImages();
    int BarWidth() const;
    int BarHeight() const;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);

    bool mFlashing = false;
    float mFlashDuration = 0.0f;
    float mFlashElapsed = 0.0f;
    float mUpRate = 0.0f;
    float mDownRate = 0.0f;
    float mRevealTimer = 0.0f;
    bool mRevealing = false;
    CAmulet mAmulet;
    float mTarget = 0.0f;
    float mDisplayed = 0.0f;
    std::string mSpareText;  // kept for the saved-game layout only
    float mBarX = 0.0f;
    float mBarY = 0.0f;
    float mBarWidth = 0.0f;
    float mBarHeight = 0.0f;
    bool mHasAmulet = false;
    std::string mBackImageId;
    Brisk::DDImage mGreyAmulet;
    Brisk::DDImage mGreyBack;
    Brisk::DDImage mColourAmulet;
    Brisk::DDImage mColourBack;
};

struct AmuletPlaceTuning {
    float scoreUpSpeed = 0.0f;
    float scoreDownSpeed = 0.0f;
    float showTime = 0.0f;
};
const AmuletPlaceTuning& GetAmuletPlaceTuning();
// The loader of constants group "amulet_place" (a missing key reads as 0).
void LoadAmuletPlaceConstants(ConstantsGroup& group);

}  // namespace k7
