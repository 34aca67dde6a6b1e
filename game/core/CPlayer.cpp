/*
 * Implements the player's stored state. Every setter and adder passes its value through HoldCount
 * or HoldAmount, which clamp it to the saved-game ranges. Save streams the whole object through
 * WriteArchiveFile. Load reads into a fresh CPlayer and copies it over *this only when the read
 * succeeded. Equality compares every field, the gift array and the amulet set included.
 */
#include "game/core/CPlayer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "engine/base/SavedGameLimits.h"

#include "game/core/ArchiveFile.h"
#include "game/core/CoreArchive.h"
#include "game/core/DamagedFile.h"

namespace k7 {

namespace {

using Brisk::saved::kMaxAmount;
using Brisk::saved::kMaxCount;

// Sums are taken in 64 bits, so that two held values never overflow.
int32_t HoldCount(long long value) { return int32_t(std::clamp<long long>(value, -kMaxCount, kMaxCount)); }
int32_t HoldAmount(long long value) { return int32_t(std::clamp<long long>(value, -kMaxAmount, kMaxAmount)); }

}  // namespace

CPlayer::CPlayer() = default;

void CPlayer::SetLives(int lives) { mLives = HoldCount(lives); }

void CPlayer::SetLevel(int level) { mLevel = HoldCount(level); }

void CPlayer::SetGlobalScore(int score) { mGlobalScore = HoldAmount(score); }

void CPlayer::SetCoins(int coins) { mCoins = HoldAmount(coins); }

void CPlayer::AddCoins(int amount) {
    // The sum is widened before adding, so coins at kMaxAmount plus 5 becomes kMaxAmount+5 in 64
    // bits and is clamped back to kMaxAmount instead of wrapping.
    mCoins = HoldAmount((long long)mCoins + amount);
    // Spending, a negative amount, lowers only the coins, while the overall coins never drop
    // through this call.
    if (amount > 0) mOverallCoins = HoldAmount((long long)mOverallCoins + amount);
}

int CPlayer::GetGiftCount(unsigned kind) const { return kind < kGiftKinds ? mGiftCounts[kind] : 0; }

void CPlayer::SetGiftCount(unsigned kind, int count) {
    if (kind < kGiftKinds) mGiftCounts[kind] = HoldAmount(count);
}

void CPlayer::AddLevelSatisfaction(float value) {
    const float sum = mOverallSatisfaction + value;
    // A NaN sum, whether from a NaN value or from an infinity added to the opposite infinity,
    // leaves the total unchanged.
    if (!std::isnan(sum)) mOverallSatisfaction = Brisk::saved::HoldMagnitude(sum);
}

int CPlayer::GetAmulet(unsigned index) const {
    if (index >= mBoughtAmulets.size()) return -1;
    // std::set keeps ids ascending, so for {0, 1, 2, 7} index 3 gives 7. std::next walks index
    // steps, which makes the lookup linear in the index.
    return *std::next(mBoughtAmulets.begin(), index);
}

void CPlayer::AddAmulet(int id) {
    if (id < -1 || id > kMaxCount) return;
    // An id already owned passes this check even at the cap: it only becomes the last added, since
    // inserting it again into the set changes nothing.
    if (id >= 0 && !IsBoughtAmulet(id) && mBoughtAmulets.size() >= size_t(kMaxCount)) return;
    // An id of -1 is recorded as the last added but never joins the set.
    mLastAddedAmulet = id;
    if (id >= 0) mBoughtAmulets.insert(id);
}

bool CPlayer::Save(const std::string& file) const {
    return WriteArchiveFile(file, [this](Brisk::ArchiveWriter& ar) { ar << *this; });
}

bool CPlayer::Load(const std::string& file) {
    // Reading into a separate player keeps *this untouched when the read fails or throws partway.
    CPlayer loaded;
    std::string error;
    switch (ReadArchiveFile(file, kMaxPlayerFileBytes, [&loaded](Brisk::ArchiveReader& ar) { ar >> loaded; },
                            &error)) {
        case ArchiveReadResult::Missing:
            return false;
        case ArchiveReadResult::Damaged: {
            // Set aside, so that the next Save does not write over it.
            const std::string aside = SetDamagedFileAside(platform::FilePath(file));
            throw std::runtime_error("The player file \"" + file + "\" is damaged: " + error +
                                     (aside.empty() ? std::string() : "; it was kept as \"" + aside + "\""));
        }
        case ArchiveReadResult::Read:
            break;
    }
    *this = loaded;
    return true;
}

bool CPlayer::operator==(const CPlayer& o) const {
    return mLives == o.mLives && mLevel == o.mLevel && mGlobalScore == o.mGlobalScore && mCoins == o.mCoins &&
           mOverallSatisfaction == o.mOverallSatisfaction && mOverallCoins == o.mOverallCoins &&
           std::equal(std::begin(mGiftCounts), std::end(mGiftCounts), std::begin(o.mGiftCounts)) &&
           mBoughtAmulets == o.mBoughtAmulets && mLastAddedAmulet == o.mLastAddedAmulet;
}

}  // namespace k7
