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

#include "framework/gui/widgets/CImageWidget.h"
#include "game/progress/CSceneLoader.h"

namespace k7 {

using boost::serialization::base_object;
using Brisk::RequireArchive;
using wv::gui::ArchiveArray;
using wv::gui::ArchiveIndex;
using wv::gui::CWidgetComposition;

// ---- Shop button, amulets and gods

template <class Archive>
void CAmulet::serialize(Archive& ar, unsigned /*version*/) {
    ar & mPrice & mScoreValue & mCoinsValue & mName & mImage;
}

template <class Archive>
void CShopButton::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this);
    ArchiveArray(ar, mStatePictures);
    ArchiveArray(ar, mFrontPictures);
    ArchiveIndex(ar, mState, kNormal, kNotRead, "a shop button state is out of range");
    ar & mOver & mFadeTime & mFadeDuration & mFrontImageId;
    if constexpr (Archive::is_loading::value) SetFrontImage(mFrontImageId);
}

template <class Archive>
void CAmuletPlace::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<CWidgetComposition>(*this) & mAmulet & mTarget & mDisplayed & mBarX & mBarY & mBarWidth &
        mBarHeight & mHasAmulet & mBackImageId & mFlashing & mFlashDuration & mFlashElapsed & mRevealTimer &
        mRevealing & mSpareText & mUpRate & mDownRate;
    if constexpr (Archive::is_loading::value) {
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
    if constexpr (Archive::is_loading::value) PrepareGodImages();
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
