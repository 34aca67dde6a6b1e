// Archive layout of the player and the profiles (names and versions in
// CoreArchive.h): the player is a member of a saved game and a file of its
// own, the profiles go directly into "saves\state" (before the high scores).
#include "game/core/CoreArchive.h"

#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "engine/base/ArchiveReader.h"
#include "engine/base/SavedGameLimits.h"
#include "game/core/PlayerText.h"

namespace k7 {

template <class Archive>
void CPlayer::serialize(Archive& ar, unsigned /*version*/) {
    ar & mLives & mLevel & mGlobalScore & mCoins & mGiftCounts & mBoughtAmulets & mLastAddedAmulet &
        mOverallSatisfaction & mOverallCoins;
    if constexpr (Archive::is_loading::value) {
        using namespace Brisk::saved;
        RequireIndex(mLives, -kMaxCount, kMaxCount, "a player's lives are out of range");
        RequireIndex(mLevel, -kMaxCount, kMaxCount, "a player's level is out of range");
        for (int32_t amount : {mGlobalScore, mCoins, mOverallCoins})
            RequireAmount(amount, "a player's score or coins are out of range");
        for (int32_t gifts : mGiftCounts) RequireAmount(gifts, "a player's gifts are out of range");
        // Places in the amulets catalogue.
        RequireCount(mBoughtAmulets.size(), "a player has too many amulets");
        for (int32_t amulet : mBoughtAmulets) RequireIndex(amulet, 0, kMaxCount, "a player's amulet is out of range");
        RequireIndex(mLastAddedAmulet, -1, kMaxCount, "a player's amulet is out of range");
        RequireMagnitude(mOverallSatisfaction, "a player's satisfaction is out of range");
    }
}

template <class Archive>
void CProfile::serialize(Archive& ar, unsigned /*version*/) {
    ar & mName & mSaveFileNum & mHintsEnabled & mGodImages;
    if constexpr (Archive::is_loading::value) {
        // Texts are held to what the game stores (PlayerText.h), as the name
        // box would hold them: one text the game would not have written
        // costs that text its excess, not every player and high score of
        // the file. A name that becomes empty, or another player's, is the
        // manager's to mend (CProfileManager::Mend).
        mName = PlayerName(mName);
        Brisk::RequireArchive(mGodImages.size() == kGodImages, "a player does not have four god pictures");
        for (std::string& image : mGodImages) image = HoldText(image, kMaxStoredTextBytes);
    }
}

template <class Archive>
void CProfileManager::serialize(Archive& ar, unsigned version) {
    boost::serialization::split_member(ar, *this, version);
}

// The profiles by value (count, then each in list order), then the position
// of the current profile in the list (-1 for none), which reads back as the
// same object as the list's element. The archive library makes no objects of
// its own, so a damaged file leaves nothing behind.
template <class Archive>
void CProfileManager::save(Archive& ar, unsigned /*version*/) const {
    const boost::serialization::collection_size_type count(mProfiles.size());
    ar << count;
    int32_t current = -1, index = 0;
    for (const auto& profile : mProfiles) {
        ar << *profile;
        if (profile == mCurrent) current = index;
        ++index;
    }
    ar << current;
}

template <class Archive>
void CProfileManager::load(Archive& ar, unsigned /*version*/) {
    boost::serialization::collection_size_type count;
    ar >> count;
    Brisk::RequireArchive(count <= size_t(kMaxProfiles), "more players than the game makes");
    std::vector<std::shared_ptr<CProfile>> profiles;
    profiles.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        auto profile = std::make_shared<CProfile>();
        ar >> *profile;
        profile->mManager = this;
        profiles.push_back(profile);
    }
    int32_t current = -1;
    ar >> current;
    mProfiles.swap(profiles);
    for (auto& profile : profiles) profile->mManager = nullptr;
    mCurrent = current >= 0 && size_t(current) < mProfiles.size() ? mProfiles[size_t(current)] : nullptr;
}

BRISK_ARCHIVE_MEMBER(CPlayer);
BRISK_ARCHIVE_MEMBER(CProfile);
BRISK_ARCHIVE_MEMBER(CProfileManager);

}  // namespace k7

BOOST_CLASS_EXPORT_IMPLEMENT(k7::CPlayer)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CProfile)
BOOST_CLASS_EXPORT_IMPLEMENT(k7::CProfileManager)
