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

#include "engine/base/SavedGameBudget.h"
#include "engine/base/SavedGameLimits.h"
#include "framework/lua/CLuaRefSerializator.h"
#include "game/board/CShapeLoader.h"

#include <algorithm>
#include <cmath>

namespace k7 {

using boost::serialization::base_object;
using Brisk::RequireArchive;
using wv::gui::ArchiveIndex;
using wv::lua::CLuaRefSerializator;
using namespace Brisk::saved;

namespace {

// Far beyond any board: a stripe of 800 pixels holds about a dozen holes,
// and its picture has a cell for each.
constexpr size_t kMaxHoles = 1000;

// A shape id of the shapes catalogue (once it is read), or `also`: none (-1)
// or a fill shape's. Other numbers name nothing the board can draw.
void RequireShapeId(int id, int also, const char* what) {
    RequireIndex(id, -1, kMaxCount, what);
    if (id != -1 && id != also && CreateShapeLoader().IsLoaded()) RequireArchive(CreateShapeLoader().Knows(id), what);
}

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
    if constexpr (Archive::is_loading::value) {
        RequireShapeId(mShapeID, CFillShape::kShapeID, "a shape's id is not in the shapes catalogue");
        RequireMagnitude(mBonusScore, "a shape's bonus score is out of range");
        BudgetOf(ar).Charge(Budget::kPixels, uint64_t(ShapeImagePixelsToMake(mShapeID, mColor)));
        BuildImage();
    }
    ar & base_object<wv::gui::CWidgetComposition>(*this);
}

template <class Archive>
void CSwitchShape::serialize(Archive& ar, unsigned /*version*/) {
    ar & mIDs & mCurrent & mPeriod & mElapsed & mSwitching & base_object<CShape>(*this);
    if constexpr (Archive::is_loading::value) {
        RequireCount(mIDs.size(), "a switching shape has too many ids");
        for (int id : mIDs) RequireShapeId(id, -1, "a switching shape's id is not in the shapes catalogue");
        RequireIndex(mCurrent, 0, std::max<long long>(0, static_cast<long long>(mIDs.size()) - 1),
                     "a switching shape's current id is out of range");
        RequireTime(mPeriod, "a switching shape's period is out of range");
        RequireTime(mElapsed, "a switching shape's time is out of range");
    }
}

template <class Archive>
void CFillShape::serialize(Archive& ar, unsigned /*version*/) {
    ar & mColors & mCurrent & mPeriod & mElapsed & mCycling & mCarried & base_object<CShape>(*this);
    if constexpr (Archive::is_loading::value) {
        RequireCount(mColors.size(), "a fill shape has too many colours");
        RequireIndex(mCurrent, 0, std::max<long long>(0, static_cast<long long>(mColors.size()) - 1),
                     "a fill shape's current colour is out of range");
        RequireTime(mPeriod, "a fill shape's period is out of range");
        RequireTime(mElapsed, "a fill shape's time is out of range");
        BudgetOf(ar).Charge(Budget::kPixels, uint64_t(GemPixels()) * mColors.size());
        RestoreGemImages();
    }
}

template <class Archive>
void CPipeline::serialize(Archive& ar, unsigned /*version*/) {
    CLuaRefSerializator machine(mLua);
    ar & base_object<wv::gui::CWidgetComposition>(*this) & mOffset & mSpeed & mFadeLength & mFadeLeft & mShapes &
        machine;
    RequireNoEmpty(ar, mShapes, "a pipeline holds no shape");
    RequireChildren(ar, *this, mShapes, "a pipeline's shape is not its child");
    if constexpr (Archive::is_loading::value) {
        RequirePosition(float(mOffset), "a pipeline's offset is out of range");
        RequireSpeed(mSpeed, "a pipeline's speed is out of range");
        RequireTime(mFadeLength, "a pipeline's fade is out of range");
        RequireTime(mFadeLeft, "a pipeline's fade is out of range");
    }
}

template <class Archive>
void CCursor::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<wv::gui::CWidgetComposition>(*this) & mShape & mMouseX & mMouseY & mFadeLeft & mFadeLength;
    RequireChild(ar, *this, mShape, "the cursor's shape is not its child");
    if constexpr (Archive::is_loading::value) {
        RequirePosition(mMouseX, "the cursor's point is out of range");
        RequirePosition(mMouseY, "the cursor's point is out of range");
        RequireTime(mFadeLeft, "the cursor's fade is out of range");
        RequireTime(mFadeLength, "the cursor's fade is out of range");
    }
}

template <class Archive>
void CDiscard::serialize(Archive& ar, unsigned /*version*/) {
    CLuaRefSerializator machine(mLua);
    ar & base_object<wv::gui::CWidgetComposition>(*this) & mDoor & mGlow & mShape & mTimeout & mReadyClock &
        mDoorTime & mDoorClock & mDoorImageId & mGlowImageId & mMouseOver & mGlowLevel & mDoorRest & machine;
    RequireChild(ar, *this, mDoor, "the discard's door is not its child");
    RequireChild(ar, *this, mGlow, "the discard's glow is not its child");
    RequireChild(ar, *this, mShape, "the discarded shape is not the discard's child");
    if constexpr (Archive::is_loading::value) {
        for (float time : {mTimeout, mReadyClock, mDoorTime, mDoorClock, mGlowLevel})
            RequireTime(time, "a discard's time is out of range");
    }
}

// The picture is set again from the bonus table. While the bonus is
// enabled, its glow turns under it at each frame, pulsing up to the
// catalogue's largest scale, in the bonus's fading colour.
template <class Archive>
void CBonus::serialize(Archive& ar, unsigned /*version*/) {
    ar & base_object<wv::gui::CImageWidget>(*this) & mBonusID & mEnabled & mLifetime & mFadeIn & mFadeOut & mAge &
        mGlowAngle & mGlowSpeed & mGlowScale;
    if constexpr (Archive::is_loading::value) {
        for (float time : {mLifetime, mFadeIn, mFadeOut, mAge}) RequireTime(time, "a bonus's time is out of range");
        RequireMagnitude(mGlowAngle, "a bonus's glow angle is out of range");
        RequireMagnitude(mGlowSpeed, "a bonus's glow speed is out of range");
        RequireScale(mGlowScale, "a bonus's glow scale is out of range");
        if (mEnabled) {
            const BonusGlowSettings& glow = GetBonusGlowSettings();
            const double scale = std::max(std::fabs(double(glow.minScale)), std::fabs(double(glow.maxScale)));
            const wv::gui::CIntVector side = GetBonusGlowPictureSize();
            BudgetOf(ar).ChargeDrawn(side.x * scale, side.y * scale, Budget::kTurnedSeeThrough);
        }
        SetBonusImage();
    }
}

template <class Archive>
void CHole::serialize(Archive& ar, unsigned /*version*/) {
    CLuaRefSerializator machine(mLua);
    ar & mFilled & mBonus & mShapeID & mSpare;
    ArchiveIndex(ar, mInsertState, kNothingInserted, kPainted, "a hole's insert state is out of range");
    ar & mFlashTime & mFlashPeriod & mStopPending & mStopTime & mFlashMiddle & mFlashSwing & mShapeColor & mMarked &
        machine & base_object<wv::gui::CWidgetComposition>(*this);
    if constexpr (Archive::is_loading::value) {
        RequireShapeId(mShapeID, -1, "a hole's shape id is not in the shapes catalogue");
        for (float time : {mFlashTime, mFlashPeriod, mStopTime}) RequireTime(time, "a hole's flash is out of range");
    }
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
        RequirePictureSide(width, "a stripe is too large");
        RequirePictureSide(height, "a stripe is too large");
        RequireSpeed(float(mSpeed), "a stripe's speed is out of range");
        RequirePosition(mScrollOffset, "a stripe's scroll offset is out of range");
        for (float time : {mRampDuration, mRampTime, mGrayTime, mGrayDuration})
            RequireTime(time, "a stripe's time is out of range");
        Budget& budget = BudgetOf(ar);
        budget.Charge(Budget::kStripes, 1);
        const auto [pictureWidth, pictureHeight] = PictureSize();
        budget.ChargePictures(pictureWidth, pictureHeight);
        if (mGrayStarted) budget.ChargePictures(width, height, 2);
        // The picture is drawn across the stripe at every frame.
        budget.ChargeDrawn(width, height);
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
    if constexpr (Archive::is_loading::value) {
        RequireCount(mStripes.size(), "a stripe area holds too many stripes");
        for (float time : {mPauseDuration, mPauseRamp, mPauseTimer, mFlashTimeLeft, mFlashPeriod})
            RequireTime(time, "a stripe area's time is out of range");
        RequirePosition(mSlideIn, "a stripe area's slide is out of range");
        RequirePosition(mSlideOut, "a stripe area's slide is out of range");
        if (mFlashID != kNoFlashYet) RequireShapeId(mFlashID, -1, "a stripe area flashes no shape of the catalogue");
    }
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
