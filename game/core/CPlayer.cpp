#include "game/core/CPlayer.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "game/core/ArchiveFile.h"
#include "game/core/CoreArchive.h"
#include "game/core/DamagedFile.h"

namespace k7 {

CPlayer::CPlayer() = default;

void CPlayer::AddCoins(int amount) {
    mCoins += amount;
    if (amount > 0) mOverallCoins += amount;
}

int CPlayer::GetGiftCount(unsigned kind) const { return kind < kGiftKinds ? mGiftCounts[kind] : 0; }

void CPlayer::SetGiftCount(unsigned kind, int count) {
    if (kind < kGiftKinds) mGiftCounts[kind] = count;
}

int CPlayer::GetAmulet(unsigned index) const {
    if (index >= mBoughtAmulets.size()) return -1;
    return *std::next(mBoughtAmulets.begin(), index);
}

void CPlayer::AddAmulet(int id) {
    mLastAddedAmulet = id;
    if (id >= 0) mBoughtAmulets.insert(id);
}

bool CPlayer::Save(const std::string& file) const {
    return WriteArchiveFile(file, [this](Brisk::ArchiveWriter& ar) { ar << *this; });
}

bool CPlayer::Load(const std::string& file) {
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
