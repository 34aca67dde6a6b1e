// Archive layout of the board: for each class the fields a saved game holds,
// in their order, and what the class makes again after reading them. Shapes
// and holes write their base last; every other class writes it first.
// To add a field later: raise the class's version (BOOST_CLASS_VERSION in
// BoardArchive.h) to N and serialize the field only `if (version >= N)`,
// keeping its default for older files.
#include "game/board/BoardArchive.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/deque.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "framework/lua/CLuaRefSerializator.h"

#include <algorithm>

namespace k7 {

using boost::serialization::base_object;
using Brisk::RequireArchive;
using wv::gui::ArchiveIndex;
using wv::lua::CLuaRefSerializator;

namespace {

// Far beyond any board: a stripe of 800 pixels holds about a dozen holes.
constexpr size_t kMaxHoles = 1000;
constexpr float kMaxSnapshotSide = 8192.0f;

// Reading refuses a list that holds an empty pointer: the board walks its
// lists without checking.
template <class Archive, class List>
void RequireNoEmpty(Archive&, const List& list, const char* what) {
    if constexpr (Archive::is_loading::value)
        for (const auto& element : list) RequireArchive(element != nullptr, what);
}

// Reading refuses a widget held in a field that is not one of the holder's
// children: the board draws and updates those through its children, and a
// widget held elsewhere could close a loop.
template <class Archive, class Pointer>
void RequireChild(Archive&, const wv::gui::CWidgetComposition& holder, const Pointer& widget, const char* what) {
    if constexpr (Archive::is_loading::value) {
        if (!widget) return;
        const auto& children = holder.GetChildren();
        RequireArchive(std::find(children.begin(), children.end(), widget) != children.end(), what);
    }
}

template <class Archive, class List>
void RequireChildren(Archive& ar, const wv::gui::CWidgetComposition& holder, const List& list, const char* what) {
    if constexpr (Archive::is_loading::value)
        for (const auto& element : list) RequireChild(ar, holder, element, what);
}

}  // namespace

// The tinted picture is made again from id and colour before the base.
template <class Archive>
void CShape::serialize(Archive& ar, unsigned /*version*/) {
    ar & mColor & mShapeID & mImage & mBonusScore;
    if constexpr (Archive::is_loading::value) BuildImage();
    ar & base_object<wv::gui::CWidgetComposition>(*this);
}

template <class Archive>
void CSwitchShape::serialize(Archive& ar, unsigned /*version*/) {
    ar & mIDs & mCurrent & mPeriod & mElapsed & mSwitching & base_object<CShape>(*this);
}

template <class Archive>
void CFillShape::serialize(Archive& ar, unsigned /*version*/) {
    ar & mColors & mCurrent & mPeriod & mElapsed & mCycling & mCarried & base_object<CShape>(*this);
    if constexpr (Archive::is_loading::value) RestoreGemImages();
}

template <class Archive>
void CPipeline::serialize(Archive& ar, unsigned /*version*/) {
    CLuaRefSerializator machine(mLua);
    ar & base_object<wv::gui::CWidgetComposition>(*this) & mOffset & mSpeed & mFadeLength & mFadeLeft & mShapes &
        machine;
    RequireNoEmpty(ar, mShapes, "a pipeline holds no shape");
    RequireChildren(ar, *this, mShapes, "a pipeline's shape is not its child");
}

template <class Archive>
void CCursor::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<wv::gui::CWidgetComposition>(*this) & mShape & mMouseX & mMouseY & mFadeLeft & mFadeLength;
    RequireChild(ar, *this, mShape, "the cursor's shape is not its child");
}

template <class Archive>
void CDiscard::serialize(Archive& ar, unsigned /*version*/) {
    CLuaRefSerializator machine(mLua);
    ar & base_object<wv::gui::CWidgetComposition>(*this) & mDoor & mGlow & mShape & mTimeout & mReadyClock &
        mDoorTime & mDoorClock & mDoorImageId & mGlowImageId & mMouseOver & mGlowLevel & mDoorRest & machine;
    RequireChild(ar, *this, mDoor, "the discard's door is not its child");
    RequireChild(ar, *this, mGlow, "the discard's glow is not its child");
    RequireChild(ar, *this, mShape, "the discarded shape is not the discard's child");
}

// The picture is set again from the bonus table.
template <class Archive>
void CBonus::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<wv::gui::CImageWidget>(*this) & mBonusID & mEnabled & mLifetime & mFadeIn & mFadeOut & mAge &
        mGlowAngle & mGlowSpeed & mGlowScale;
    if constexpr (Archive::is_loading::value) SetBonusImage();
}

template <class Archive>
void CHole::serialize(Archive& ar, unsigned /*version*/) {
    CLuaRefSerializator machine(mLua);
    ar & mFilled & mBonus & mShapeID & mSpare;
    ArchiveIndex(ar, mInsertState, kNothingInserted, kPainted, "a hole's insert state is out of range");
    ar & mFlashTime & mFlashPeriod & mStopPending & mStopTime & mFlashMiddle & mFlashSwing & mShapeColor & mMarked &
        machine & base_object<wv::gui::CWidgetComposition>(*this);
}

// The picture is composed again (with new random parts) and the filled holes
// are painted into it; a started grey effect takes its snapshots again.
template <class Archive>
void CStripe::serialize(Archive& ar, unsigned /*version*/) {
    CLuaRefSerializator machine(mLua);
    ar & base_object<wv::gui::CWidgetComposition>(*this);
    ArchiveIndex(ar, mState, kSpeedingUp, kFrozen, "a stripe's state is out of range");
    ar & mSpeed & mHoles & mScrollOffset & machine & mRampDuration & mRampTime & mGrayTime & mGrayDuration &
        mGrayStarted & mGrayDone;
    RequireNoEmpty(ar, mHoles, "a stripe holds no hole");
    RequireChildren(ar, *this, mHoles, "a stripe's hole is not its child");
    if constexpr (Archive::is_loading::value) {
        // The picture has a cell per hole, the snapshots the stripe's size.
        RequireArchive(mHoles.size() <= kMaxHoles, "a stripe holds too many holes");
        RequireArchive(width >= 0.0f && width <= kMaxSnapshotSide && height >= 0.0f && height <= kMaxSnapshotSide,
                       "a stripe is too large");
        GenerateImage();
        if (mGrayStarted) TakeSnapshots();
    }
}

template <class Archive>
void CStripeArea::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<wv::gui::CWidgetComposition>(*this);
    ArchiveIndex(ar, mState, kDeploying, kIdle, "a stripe area's state is out of range");
    ar & mPauseDuration & mPauseRamp & mPauseTimer & mSlideIn & mSlideOut & mStripes & mFlashing & mFlashTimeLeft &
        mFlashID & mFlashPeriod & mFlashA & mFlashB;
    RequireNoEmpty(ar, mStripes, "a stripe area holds no stripe");
    RequireChildren(ar, *this, mStripes, "a stripe area's stripe is not its child");
}

BRISK_ARCHIVE_MEMBER(CShape);
BRISK_ARCHIVE_MEMBER(CSwitchShape);
BRISK_ARCHIVE_MEMBER(CFillShape);
BRISK_ARCHIVE_MEMBER(CPipeline);
BRISK_ARCHIVE_MEMBER(CCursor);
BRISK_ARCHIVE_MEMBER(CDiscard);
BRISK_ARCHIVE_MEMBER(CBonus);
BRISK_ARCHIVE_MEMBER(CHole);
BRISK_ARCHIVE_MEMBER(CStripe);
BRISK_ARCHIVE_MEMBER(CStripeArea);

}  // namespace k7

BOOST_CLASS_EXPORT_IMPLEMENT(k7::CShape)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CSwitchShape)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CFillShape)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CPipeline)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CCursor)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CDiscard)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CBonus)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CHole)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CStripe)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CStripeArea)
