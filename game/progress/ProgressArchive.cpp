// Archive layout of the game's progress widgets: for each class, which fields
// go into a saved game and in which order, and what it makes again after
// reading them (the pictures are not archived). The steps for a new class are
// at the top of framework/gui/widgets/WidgetArchive.cpp.
// To add a field later: raise the class's version (BOOST_CLASS_VERSION in
// ProgressArchive.h) to N and serialize the field only `if (version >= N)`,
// keeping its default for older files.
#include "game/progress/ProgressArchive.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "engine/base/SavedGameBudget.h"
#include "engine/base/SavedGameLimits.h"
#include "engine/graphics/Image.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "game/progress/CSceneLoader.h"
#include "game/progress/ProgressPictures.h"

namespace k7 {

using boost::serialization::base_object;
using Brisk::RequireArchive;
using wv::gui::ArchiveArray;
using wv::gui::ArchiveIndex;
using wv::gui::CWidgetComposition;
using namespace Brisk::saved;

// ---- Shop button, amulets and gods

template <class Archive>
void CAmulet::serialize(Archive& ar, unsigned /*version*/) {
    ar & mPrice & mScoreValue & mCoinsValue & mName & mImage;
    if constexpr (Archive::is_loading::value) {
        for (int amount : {mPrice, mScoreValue, mCoinsValue}) RequireAmount(amount, "an amulet's value is out of range");
    }
}

template <class Archive>
void CShopButton::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this);
    ArchiveArray(ar, mStatePictures);
    ArchiveArray(ar, mFrontPictures);
    ArchiveIndex(ar, mState, kNormal, kNotRead, "a shop button state is out of range");
    ar & mOver & mFadeTime & mFadeDuration & mFrontImageId;
    if constexpr (Archive::is_loading::value) {
        RequireTime(mFadeTime, "a shop button's fade is out of range");
        RequireTime(mFadeDuration, "a shop button's fade is out of range");
        // The front picture in colour and in grey, of the size of the first.
        if (mFrontPictures[0] && mFrontPictures[1]) {
            const Brisk::FRect front = mFrontPictures[0]->GetRect();
            BudgetOf(ar).ChargePictures(front.width, front.height, 2);
            BudgetOf(ar).ChargeDrawn(front.width, front.height);
        }
        SetFrontImage(mFrontImageId);
    }
}

template <class Archive>
void CAmuletPlace::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this) & mAmulet & mTarget & mDisplayed & mBarX & mBarY & mBarWidth &
        mBarHeight & mHasAmulet & mBackImageId & mFlashing & mFlashDuration & mFlashElapsed & mRevealTimer &
        mRevealing & mSpareText & mUpRate & mDownRate;
    if constexpr (Archive::is_loading::value) {
        RequireMagnitude(mTarget, "an amulet place's score is out of range");
        RequireMagnitude(mDisplayed, "an amulet place's score is out of range");
        RequireMagnitude(mUpRate, "an amulet place's rate is out of range");
        RequireMagnitude(mDownRate, "an amulet place's rate is out of range");
        RequirePosition(mBarX, "an amulet bar is out of range");
        RequirePosition(mBarY, "an amulet bar is out of range");
        RequirePictureSide(mBarWidth, "an amulet bar is too large");
        RequirePictureSide(mBarHeight, "an amulet bar is too large");
        for (float time : {mFlashDuration, mFlashElapsed, mRevealTimer})
            RequireTime(time, "an amulet place's time is out of range");
        // The back and the amulet's picture, each in colour and in grey: the
        // amulet changes in play, so its pair counts whether it has a picture
        // yet or not. The back and the amulet's bar are drawn at each frame.
        BudgetOf(ar).ChargePictures(BarWidth(), BarHeight(), 4);
        BudgetOf(ar).ChargeDrawn(BarWidth(), BarHeight(), Budget::kPlain, 2);
        PrepareAmuletImages();
        PrepareBackImages();
    }
}

template <class Archive>
void CGlowGodWidget::serialize(Archive& ar, unsigned /*version*/) {
    ar & mGlow & base_object<CWidgetComposition>(*this);
}

template <class Archive>
void CGodPlace::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this);
    ArchiveIndex(ar, mState, kHidden, kShown, "a god place state is out of range");
    ar & mTarget & mDisplayed & mShowTime & mHideTime & mFlashTime & mTimer & mHighlightDuration &
        mHighlightElapsed & mSky & mGodImageId & mFlashPeriod & mLevelEnded;
    if constexpr (Archive::is_loading::value) {
        RequireMagnitude(mTarget, "a god's satisfaction is out of range");
        RequireMagnitude(mDisplayed, "a god's satisfaction is out of range");
        for (float time :
             {mShowTime, mHideTime, mFlashTime, mTimer, mHighlightDuration, mHighlightElapsed, mFlashPeriod})
            RequireTime(time, "a god's time is out of range");
        // The god in colour and in grey.
        if (const Brisk::Image* god = FindProgressPicture(mGodImageId)) {
            BudgetOf(ar).ChargePictures(god->GetWidth(), god->GetHeight(), 2);
            BudgetOf(ar).ChargeDrawn(god->GetWidth(), god->GetHeight());
        }
        PrepareGodImages();
    }
}

// ---- Life scenes and the satisfaction view

// The scene is saved by its id and found again in the scene loader (none when
// the id is unknown or the scenes cannot be read).
template <class Archive>
void CLifeScene::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<wv::gui::CWidgetComposition>(*this) & mFloors;
    std::string sceneId = mScene ? mScene->id : std::string();
    ar & sceneId & mCached & mMeltingPiece & mMeltCount & mState & mTimer & mDark & mOverlay;
    if constexpr (Archive::is_loading::value) {
        RequireArchive(mState <= kDarkening, "a life scene state is out of range");
        RequireCount(mFloors.size(), "a life scene has too many floors");
        RequireIndex(mMeltCount, 0, kMaxCount, "a life scene's melted floors are out of range");
        RequireTime(mTimer, "a life scene's time is out of range");
        Budget& budget = BudgetOf(ar);
        budget.Charge(Budget::kScenes, 1);
        if (mCached) {
            // The snapshot is drawn in the scene's place at every frame.
            budget.ChargePictures(width, height);
            budget.ChargeDrawn(width, height);
        }
        mScene = nullptr;
        if (!sceneId.empty()) {
            try {
                mScene = CSceneLoader::Instance().GetScene(sceneId);
            } catch (const char*) {
                // The scene file cannot be read: the scene stays unset.
            }
        }
        TakeFloorImages();
        if (mCached) CacheImage(true);
    }
}

template <class Archive>
void CSatisfactionView::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<wv::gui::CWidgetComposition>(*this) & mTarget & mDisplayed & mStart & mLeft & mRight &
        mStripeX & mStripeY & mFlashTimer & mFlashPeriod & mGlowTimer & mBack & mSlider & mGlow & mBlue & mRed &
        mShowTime & mHideTime & mTimer;
    wv::gui::ArchiveIndex(ar, mState, kHidden, kShown, "a satisfaction view state is out of range");
    if constexpr (Archive::is_loading::value) {
        for (float amount : {mTarget, mDisplayed, mStart})
            RequireMagnitude(amount, "a satisfaction view's value is out of range");
        for (float position : {float(mLeft), float(mRight), mStripeX, mStripeY})
            RequirePosition(position, "a satisfaction view's slider is out of range");
        for (float time : {mFlashTimer, mFlashPeriod, mGlowTimer, mShowTime, mHideTime, mTimer})
            RequireTime(time, "a satisfaction view's time is out of range");
    }
}

BRISK_ARCHIVE_MEMBER(CAmulet);
BRISK_ARCHIVE_MEMBER(CShopButton);
BRISK_ARCHIVE_MEMBER(CAmuletPlace);
BRISK_ARCHIVE_MEMBER(CGlowGodWidget);
BRISK_ARCHIVE_MEMBER(CGodPlace);
BRISK_ARCHIVE_MEMBER(CLifeScene);
BRISK_ARCHIVE_MEMBER(CSatisfactionView);

}  // namespace k7

BOOST_CLASS_EXPORT_IMPLEMENT(k7::CAmulet)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CShopButton)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CAmuletPlace)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CGlowGodWidget)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CGodPlace)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CLifeScene)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CSatisfactionView)
