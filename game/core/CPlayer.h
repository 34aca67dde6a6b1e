#pragma once
// The progress of one game in play: lives, level, scores, coins, the gifts the
// player holds, the amulets bought in the shop and the satisfaction gathered
// over the levels. A plain value owned by the playing screen; the scripts make
// the rules, this class only stores, adds up and answers.
//
// Every number is held to the range a saved game's reader accepts for it
// (engine/base/SavedGameLimits.h): a value beyond it goes to the nearer end.
// A game read at the top of a range and played on thus saves a game that
// reads back, and no sum overflows.
#include <cstdint>
#include <set>
#include <string>

#include "engine/base/ArchiveAccess.h"

namespace k7 {

class CPlayer {
public:
    // Gift kinds (Lua constants of the class).
    enum { gift_lotus = 0, gift_food = 1, gift_aroma = 2 };
    static constexpr unsigned kGiftKinds = 3;

    // 3 lives, level 1, no score or coins, gifts {2, 1, 0}, amulets {0, 1, 2}.
    CPlayer();

    // Lives and level within -kMaxCount .. kMaxCount.
    int GetLives() const { return mLives; }
    void SetLives(int lives);
    int GetLevel() const { return mLevel; }
    void SetLevel(int level);
    // Score, coins, overall coins and gifts within -kMaxAmount .. kMaxAmount.
    int GetGlobalScore() const { return mGlobalScore; }
    void SetGlobalScore(int score);
    int GetCoins() const { return mCoins; }
    // Leaves the overall coins as they are.
    void SetCoins(int coins);
    // Coins += amount; a positive amount also adds to the overall coins.
    void AddCoins(int amount);

    // 0 for a kind of 3 or more (a negative kind from Lua arrives as a large one).
    int GetGiftCount(unsigned kind) const;
    // Nothing for a kind of 3 or more.
    void SetGiftCount(unsigned kind, int count);

    int EnumAmulets() const { return int(mBoughtAmulets.size()); }
    // The id at that position in ascending id order; -1 past the end.
    int GetAmulet(unsigned index) const;
    int LastAddedAmulet() const { return mLastAddedAmulet; }
    // Remembers the id as the last added one; an id >= 0 joins the bought
    // amulets. An id beyond kMaxCount, below -1, or a new one when kMaxCount
    // are owned is no amulet of a catalogue and changes nothing.
    void AddAmulet(int id);
    bool IsBoughtAmulet(int id) const { return mBoughtAmulets.count(id) != 0; }

    // Within -kMaxMagnitude .. kMaxMagnitude; a NaN sum changes nothing.
    void AddLevelSatisfaction(float value);
    float GetOverallSatisfaction() const { return mOverallSatisfaction; }
    int GetOverallCoins() const { return mOverallCoins; }

    // Writes this player alone to a file (a data path), replacing it as a whole;
    // false when it cannot be written (no message).
    bool Save(const std::string& file) const;
    // Reads a player file into this player. False, and nothing changed, when
    // the file cannot be opened; a damaged file leaves the player as it was and
    // throws std::runtime_error naming the file.
    bool Load(const std::string& file);

    bool operator==(const CPlayer& o) const;
    bool operator!=(const CPlayer& o) const { return !(*this == o); }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);

    int32_t mLives = 3;
    int32_t mLevel = 1;
    int32_t mGlobalScore = 0;
    int32_t mCoins = 0;
    float mOverallSatisfaction = 0.0f;
    int32_t mOverallCoins = 0;
    int32_t mGiftCounts[kGiftKinds] = {2, 1, 0};
    std::set<int32_t> mBoughtAmulets = {0, 1, 2};
    int32_t mLastAddedAmulet = -1;
};

}  // namespace k7

