// Every archived class of the game writes its fields in the order of its
// layout below (the framework's classes in framework/graphics/tests/
// ArchiveLayout.h): an object with a value of its own in every field is
// written and read back through the layout. Widgets write their base first,
// except shapes and holes, which write it last.
#include <gtest/gtest.h>

#include "framework/graphics/tests/ArchiveLayout.h"
#include "game/app/AppArchive.h"
#include "game/progress/ProgressArchive.h"
#include "game/progress/CSceneLoader.h"
#include "game/records/RecordsArchive.h"

using archivelayout::LayoutArchive;
using wv::gui::CImageWidget;
using wv::gui::CWidgetComposition;

namespace k7 {
// Eight bytes, the low half first.
inline void serialize(LayoutArchive& ar, FileTime& time, unsigned) { ar.Field(time.low).Field(time.high); }
// A record's fields go in this order, ending with the sent flag; the layout test compares the
// written bytes against exactly this sequence, so any reorder here or in the reader breaks it.
inline void serialize(LayoutArchive& ar, CRecords::Record& r, unsigned) {
    ar.Field(r.name).Field(r.score).Field(r.level).Field(r.gems).Field(r.satisfaction).Field(r.generated);
    ar.Field(r.sended);
}
// The record goes through the serialize function above it, then the time through FileTime's, so a
// send record is a full record followed by eight bytes.
inline void serialize(LayoutArchive& ar, CRecords::SendRecord& s, unsigned) { ar.Field(s.record).Field(s.time); }
}  // namespace k7

// ---- screen states, players, profiles, records

ARCHIVE_LAYOUT(k7::CAppState) { ar.Base<wv::gui::CLuaWindow>(t).Field(t.mPauseCounter); }
// The main menu adds no field of its own, so its layout is exactly CAppState's: the window base,
// then the pause counter.
ARCHIVE_LAYOUT(k7::CMainMenu) { ar.Base<k7::CAppState>(t); }
// The player is written right after the state, and its fields follow CPlayer's layout below.
ARCHIVE_LAYOUT(k7::CGame) { ar.Base<k7::CAppState>(t).Field(t.mPlayer); }
ARCHIVE_LAYOUT(k7::CLuaLayerWidget) { ar.Base<wv::gui::CBaseWidget>(t); }
// The press delay is the float that SavedGameChecksTest sets out of range. It sits after the whole
// button base.
ARCHIVE_LAYOUT(k7::CMenuButton) { ar.Base<wv::gui::CButtonWidget>(t).Field(t.mPressDelay); }
// The player has no base and is written in place, so it starts directly with the lives.
ARCHIVE_LAYOUT(k7::CPlayer) {
    ar.Field(t.mLives).Field(t.mLevel).Field(t.mGlobalScore).Field(t.mCoins).Field(t.mGiftCounts);
    ar.Field(t.mBoughtAmulets).Field(t.mLastAddedAmulet).Field(t.mOverallSatisfaction).Field(t.mOverallCoins);
}
ARCHIVE_LAYOUT(k7::CProfile) {
    ar.Field(t.mName).Field(t.mSaveFileNum).Field(t.mHintsEnabled).Field(t.mGodImages);
}
// The profiles by value (their count, then each), then the place of the
// current one in the list (-1 for none).
ARCHIVE_LAYOUT(k7::CProfileManager) {
    // When ar.Giving() holds, the count is fixed at 2 and nothing is taken from the archive.
    // Otherwise the count comes from the archive.
    boost::serialization::collection_size_type count(ar.Giving() ? 2 : 0);
    if (!ar.Giving()) ar >> count;
    // Clearing first makes the list hold exactly `count` profiles, so the index taken below counts
    // from the first of the new ones and not from any that were there before.
    t.mProfiles.clear();
    for (size_t i = 0; i < count; ++i) {
        // Each profile is made by the layout archive and then passes through CProfile's layout.
        t.mProfiles.push_back(LayoutArchive::Make<k7::CProfile>());
        ar.Field(*t.mProfiles.back());
    }
    // When giving, the current index is 1, the second of the two profiles. Otherwise it is
    // replaced by the value in the archive, and -1 stays if that is what is stored.
    int32_t current = ar.Giving() ? 1 : -1;
    if (!ar.Giving()) ar.Field(current);
    // The index is bounds-checked before std::next walks the list. With count 2, index 1 gives the
    // second profile, while -1 or 2 gives nullptr instead of stepping past the end.
    t.mCurrent = current >= 0 && size_t(current) < count ? *std::next(t.mProfiles.begin(), current) : nullptr;
}
// The queue holds send records, each a record plus its time, through the serialize functions at
// the top.
ARCHIVE_LAYOUT(k7::CRecords) { ar.Field(t.mUrl).Field(t.mLocal).Field(t.mQueue); }

// ---- the board

ARCHIVE_LAYOUT(k7::CShape) {
    // CSwitchShape and CFillShape write their own fields and then all of this, so their
    // composition base also comes last.
    ar.Field(t.mColor).Field(t.mShapeID).Field(t.mImage).Field(t.mBonusScore).Base<CWidgetComposition>(t);
}
ARCHIVE_LAYOUT(k7::CSwitchShape) {
    // Its own switching fields come first; Base<CShape> then adds the shape's fields and finally
    // the composition.
    ar.Field(t.mIDs).Field(t.mCurrent).Field(t.mPeriod).Field(t.mElapsed).Field(t.mSwitching).Base<k7::CShape>(t);
}
ARCHIVE_LAYOUT(k7::CFillShape) {
    ar.Field(t.mColors).Field(t.mCurrent).Field(t.mPeriod).Field(t.mElapsed).Field(t.mCycling).Field(t.mCarried);
    ar.Base<k7::CShape>(t);
}
ARCHIVE_LAYOUT(k7::CPipeline) {
    ar.Base<CWidgetComposition>(t).Field(t.mOffset).Field(t.mSpeed).Field(t.mFadeLength).Field(t.mFadeLeft);
    // The Lua machine comes last, after the shapes.
    ar.Field(t.mShapes).Machine(t.mLua);
}
ARCHIVE_LAYOUT(k7::CCursor) {
    ar.Base<CWidgetComposition>(t).Field(t.mShape).Field(t.mMouseX).Field(t.mMouseY).Field(t.mFadeLeft);
    ar.Field(t.mFadeLength);
}
// Unlike the shapes and holes, the discard writes its composition base first.
ARCHIVE_LAYOUT(k7::CDiscard) {
    ar.Base<CWidgetComposition>(t).Field(t.mDoor).Field(t.mGlow).Field(t.mShape).Field(t.mTimeout);
    ar.Field(t.mReadyClock).Field(t.mDoorTime).Field(t.mDoorClock).Field(t.mDoorImageId).Field(t.mGlowImageId);
    ar.Field(t.mMouseOver).Field(t.mGlowLevel).Field(t.mDoorRest).Machine(t.mLua);
}
// The bonus's base is an image widget, not a composition, and it comes first.
ARCHIVE_LAYOUT(k7::CBonus) {
    ar.Base<CImageWidget>(t).Field(t.mBonusID).Field(t.mEnabled).Field(t.mLifetime).Field(t.mFadeIn);
    ar.Field(t.mFadeOut).Field(t.mAge).Field(t.mGlowAngle).Field(t.mGlowSpeed).Field(t.mGlowScale);
}
ARCHIVE_LAYOUT(k7::CHole) {
    ar.Field(t.mFilled).Field(t.mBonus).Field(t.mShapeID).Field(t.mSpare).Field(t.mInsertState);
    ar.Field(t.mFlashTime).Field(t.mFlashPeriod).Field(t.mStopPending).Field(t.mStopTime).Field(t.mFlashMiddle);
    // The machine comes before the base, and the composition base is the very last thing the hole
    // writes.
    ar.Field(t.mFlashSwing).Field(t.mShapeColor).Field(t.mMarked).Machine(t.mLua).Base<CWidgetComposition>(t);
}
ARCHIVE_LAYOUT(k7::CStripe) {
    ar.Base<CWidgetComposition>(t).Field(t.mState).Field(t.mSpeed).Field(t.mHoles).Field(t.mScrollOffset);
    ar.Machine(t.mLua).Field(t.mRampDuration).Field(t.mRampTime).Field(t.mGrayTime).Field(t.mGrayDuration);
    ar.Field(t.mGrayStarted).Field(t.mGrayDone);
}
ARCHIVE_LAYOUT(k7::CStripeArea) {
    ar.Base<CWidgetComposition>(t).Field(t.mState).Field(t.mPauseDuration).Field(t.mPauseRamp);
    ar.Field(t.mPauseTimer).Field(t.mSlideIn).Field(t.mSlideOut).Field(t.mStripes).Field(t.mFlashing);
    ar.Field(t.mFlashTimeLeft).Field(t.mFlashID).Field(t.mFlashPeriod).Field(t.mFlashA).Field(t.mFlashB);
}

// ---- amulets, the shop, gods, scenes and satisfaction

ARCHIVE_LAYOUT(k7::CAmulet) {
    ar.Field(t.mPrice).Field(t.mScoreValue).Field(t.mCoinsValue).Field(t.mName).Field(t.mImage);
}
ARCHIVE_LAYOUT(k7::CShopButton) {
    ar.Base<CWidgetComposition>(t).Field(t.mStatePictures).Field(t.mFrontPictures).Field(t.mState);
    ar.Field(t.mOver).Field(t.mFadeTime).Field(t.mFadeDuration).Field(t.mFrontImageId);
}
ARCHIVE_LAYOUT(k7::CAmuletPlace) {
    ar.Base<CWidgetComposition>(t).Field(t.mAmulet).Field(t.mTarget).Field(t.mDisplayed).Field(t.mBarX);
    ar.Field(t.mBarY).Field(t.mBarWidth).Field(t.mBarHeight).Field(t.mHasAmulet).Field(t.mBackImageId);
    ar.Field(t.mFlashing).Field(t.mFlashDuration).Field(t.mFlashElapsed).Field(t.mRevealTimer).Field(t.mRevealing);
    ar.Field(t.mSpareText).Field(t.mUpRate).Field(t.mDownRate);
}
// The glow comes before the base, so this widget also writes its composition last.
ARCHIVE_LAYOUT(k7::CGlowGodWidget) { ar.Field(t.mGlow).Base<CWidgetComposition>(t); }
ARCHIVE_LAYOUT(k7::CGodPlace) {
    ar.Base<CWidgetComposition>(t).Field(t.mState).Field(t.mTarget).Field(t.mDisplayed).Field(t.mShowTime);
    ar.Field(t.mHideTime).Field(t.mFlashTime).Field(t.mTimer).Field(t.mHighlightDuration);
    ar.Field(t.mHighlightElapsed).Field(t.mSky).Field(t.mGodImageId).Field(t.mFlashPeriod).Field(t.mLevelEnded);
}
// The scene by its id (an object without one writes an empty text).
ARCHIVE_LAYOUT(k7::CLifeScene) {
    // The layout holds the scene's id in the pointer's place, between the floors and the cached
    // flag. A null scene gives an empty text there.
    std::string sceneId = t.mScene ? t.mScene->id : std::string();
    ar.Base<CWidgetComposition>(t).Field(t.mFloors).Field(sceneId).Field(t.mCached).Field(t.mMeltingPiece);
    ar.Field(t.mMeltCount).Field(t.mState).Field(t.mTimer).Field(t.mDark).Field(t.mOverlay);
}
ARCHIVE_LAYOUT(k7::CSatisfactionView) {
    ar.Base<CWidgetComposition>(t).Field(t.mTarget).Field(t.mDisplayed).Field(t.mStart).Field(t.mLeft);
    ar.Field(t.mRight).Field(t.mStripeX).Field(t.mStripeY).Field(t.mFlashTimer).Field(t.mFlashPeriod);
    ar.Field(t.mGlowTimer).Field(t.mBack).Field(t.mSlider).Field(t.mGlow).Field(t.mBlue).Field(t.mRed);
    ar.Field(t.mShowTime).Field(t.mHideTime).Field(t.mTimer).Field(t.mState);
}

namespace {

using archivelayout::ExpectLayout;
using wv::gui::CBaseWidget;

TEST(SavedGameLayout, EveryArchivedClassWritesItsFieldsInTheirPlaces) {
    // Every ExpectLayout call below gets this same machine.
    wv::lua::CLua machine("layout machine", false);
    // Written in place: "saves\state" and the player files.
    ExpectLayout<void, k7::CProfileManager>(&machine);
    ExpectLayout<void, k7::CRecords>(&machine);
    ExpectLayout<void, k7::CPlayer>(&machine);
    ExpectLayout<void, k7::CProfile>(&machine);
    ExpectLayout<void, k7::CAmulet>(&machine);
    // The widgets of a saved game, through the pointer a composition holds them by.
    ExpectLayout<CBaseWidget, k7::CAppState>(&machine);
    ExpectLayout<CBaseWidget, k7::CMainMenu>(&machine);
    ExpectLayout<CBaseWidget, k7::CGame>(&machine);
    ExpectLayout<CBaseWidget, k7::CLuaLayerWidget>(&machine);
    ExpectLayout<CBaseWidget, k7::CMenuButton>(&machine);
    // The shape is checked on its own here, and again inside the two shapes below, which write it
    // as their base.
    ExpectLayout<CBaseWidget, k7::CShape>(&machine);
    ExpectLayout<CBaseWidget, k7::CSwitchShape>(&machine);
    ExpectLayout<CBaseWidget, k7::CFillShape>(&machine);
    ExpectLayout<CBaseWidget, k7::CPipeline>(&machine);
    ExpectLayout<CBaseWidget, k7::CCursor>(&machine);
    ExpectLayout<CBaseWidget, k7::CDiscard>(&machine);
    ExpectLayout<CBaseWidget, k7::CBonus>(&machine);
    ExpectLayout<CBaseWidget, k7::CHole>(&machine);
    ExpectLayout<CBaseWidget, k7::CStripe>(&machine);
    ExpectLayout<CBaseWidget, k7::CStripeArea>(&machine);
    ExpectLayout<CBaseWidget, k7::CShopButton>(&machine);
    ExpectLayout<CBaseWidget, k7::CAmuletPlace>(&machine);
    ExpectLayout<CBaseWidget, k7::CGlowGodWidget>(&machine);
    ExpectLayout<CBaseWidget, k7::CGodPlace>(&machine);
    ExpectLayout<CBaseWidget, k7::CLifeScene>(&machine);
    ExpectLayout<CBaseWidget, k7::CSatisfactionView>(&machine);
}

// Every class has its export name, also those only ever written in place.
TEST(SavedGameLayout, EveryGameClassHasItsExportName) {
    // Each name must be registered under its full qualified name; find returns null for one that
    // is not.
    for (const char* name :
         {"k7::CGame", "k7::CMainMenu", "k7::CAppState", "k7::CAmulet", "k7::CAmuletPlace", "k7::CBonus", "k7::CCursor",
          "k7::CDiscard", "k7::CProfile", "k7::CProfileManager", "k7::CShape", "k7::CSwitchShape", "k7::CFillShape",
          "k7::CStripeArea", "k7::CGodPlace", "k7::CLifeScene", "k7::CShopButton", "k7::CStripe", "k7::CHole",
          "k7::CPlayer", "k7::CPipeline", "k7::CSatisfactionView", "k7::CRecords", "k7::CLuaLayerWidget",
          "k7::CGlowGodWidget", "k7::CMenuButton"}) {
        // EXPECT rather than ASSERT, so one run reports every missing name, each streamed after
        // the failure.
        EXPECT_NE(boost::serialization::extended_type_info::find(name), nullptr) << name;
    }
}

}  // namespace
