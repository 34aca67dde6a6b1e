// Archive layout of the progress widgets: which fields go into a saved game,
// in which order, and what each class does after reading them.
#include "game/progress/ProgressArchive.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "game/progress/CSceneLoader.h"

namespace k7 {

using boost::serialization::base_object;
using Brisk::RequireArchive;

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

BRISK_ARCHIVE_MEMBER(CLifeScene);
BRISK_ARCHIVE_MEMBER(CSatisfactionView);

}  // namespace k7

BOOST_CLASS_EXPORT_IMPLEMENT(k7::CLifeScene)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CSatisfactionView)
