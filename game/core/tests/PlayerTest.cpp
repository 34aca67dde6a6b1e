// Player progress: the operations on a new player, and player files.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <limits>

#include <stdexcept>
#include <string>

#include "game/core/ArchiveFile.h"

// The container headers of this Boost lack this include of their own.
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/set.hpp>
#include "game/core/CPlayer.h"
#include "platform/testing/TempFolder.h"

namespace {

using k7::CPlayer;

TEST(Player, NewPlayerAndItsOperations) {
    CPlayer p;
    EXPECT_EQ(p.GetLives(), 3);
    EXPECT_EQ(p.GetLevel(), 1);
    EXPECT_EQ(p.GetGlobalScore(), 0);
    EXPECT_EQ(p.GetCoins(), 0);
    EXPECT_EQ(p.EnumAmulets(), 3);
    EXPECT_EQ(p.GetAmulet(0), 0);
    EXPECT_EQ(p.GetAmulet(2), 2);
    EXPECT_EQ(p.GetAmulet(3), -1);
    EXPECT_EQ(p.LastAddedAmulet(), -1);
    EXPECT_EQ(p.GetGiftCount(CPlayer::gift_lotus), 2);
    EXPECT_EQ(p.GetGiftCount(CPlayer::gift_food), 1);
    EXPECT_EQ(p.GetGiftCount(CPlayer::gift_aroma), 0);

    // Coins: spending leaves the overall coins, earning adds to both.
    p.AddCoins(-5);
    EXPECT_EQ(p.GetCoins(), -5);
    EXPECT_EQ(p.GetOverallCoins(), 0);
    p.AddCoins(7);
    EXPECT_EQ(p.GetCoins(), 2);
    EXPECT_EQ(p.GetOverallCoins(), 7);
    p.SetCoins(40);
    EXPECT_EQ(p.GetOverallCoins(), 7);

    // Gifts: kinds from 3 up (a negative kind from Lua among them) are not there.
    for (const unsigned kind : {3u, 5u, unsigned(-1)}) {
        p.SetGiftCount(kind, 9);
        EXPECT_EQ(p.GetGiftCount(kind), 0) << kind;
    }
    EXPECT_EQ(p.GetGiftCount(0) + p.GetGiftCount(1) + p.GetGiftCount(2), 3);
    p.SetGiftCount(CPlayer::gift_aroma, 4);
    EXPECT_EQ(p.GetGiftCount(CPlayer::gift_aroma), 4);

    // Amulets: -1 is only remembered; ids stay once and read in ascending order.
    p.AddAmulet(-1);
    EXPECT_EQ(p.EnumAmulets(), 3);
    EXPECT_EQ(p.LastAddedAmulet(), -1);
    p.AddAmulet(9);
    p.AddAmulet(5);
    p.AddAmulet(5);
    EXPECT_EQ(p.EnumAmulets(), 5);
    EXPECT_EQ(p.GetAmulet(3), 5);
    EXPECT_EQ(p.GetAmulet(4), 9);
    EXPECT_EQ(p.LastAddedAmulet(), 5);
    EXPECT_TRUE(p.IsBoughtAmulet(9));
    EXPECT_FALSE(p.IsBoughtAmulet(4));

    p.AddLevelSatisfaction(40.5f);
    p.AddLevelSatisfaction(40.5f);
    EXPECT_FLOAT_EQ(p.GetOverallSatisfaction(), 81.0f);
}

// Every number is held to the range the player file's reader accepts: at
// either end it stays there as play adds to it, a sum never overflows, and
// the file written reads back.
TEST(Player, NumbersAreHeldToTheRangesAPlayerFileTakes) {
    constexpr int kCount = 10000, kAmount = 1000000000;
    constexpr float kMagnitude = 1.0e8f;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    CPlayer p;
    const struct {
        const char* name;
        std::function<void()> change;
        std::function<int()> value;
        int expected;
    } cases[] = {
        {"lives above", [&] { p.SetLives(kCount + 1); }, [&] { return p.GetLives(); }, kCount},
        {"lives below", [&] { p.SetLives(INT_MIN); }, [&] { return p.GetLives(); }, -kCount},
        {"level above", [&] { p.SetLevel(INT_MAX); }, [&] { return p.GetLevel(); }, kCount},
        {"level at the top, one more",
         [&] {
             p.SetLevel(kCount);
             p.SetLevel(p.GetLevel() + 1);
         },
         [&] { return p.GetLevel(); }, kCount},
        {"score above", [&] { p.SetGlobalScore(kAmount + 1); }, [&] { return p.GetGlobalScore(); }, kAmount},
        {"score below", [&] { p.SetGlobalScore(INT_MIN); }, [&] { return p.GetGlobalScore(); }, -kAmount},
        {"coins above", [&] { p.SetCoins(INT_MAX); }, [&] { return p.GetCoins(); }, kAmount},
        {"coins at the top, INT_MAX more", [&] { p.AddCoins(INT_MAX); }, [&] { return p.GetCoins(); }, kAmount},
        {"overall coins after it", [] {}, [&] { return p.GetOverallCoins(); }, kAmount},
        {"coins at the top, INT_MIN more", [&] { p.AddCoins(INT_MIN); }, [&] { return p.GetCoins(); }, -kAmount},
        {"overall coins kept by spending", [] {}, [&] { return p.GetOverallCoins(); }, kAmount},
        {"gifts above", [&] { p.SetGiftCount(CPlayer::gift_food, INT_MAX); },
         [&] { return p.GetGiftCount(CPlayer::gift_food); }, kAmount},
        {"gifts below", [&] { p.SetGiftCount(CPlayer::gift_aroma, -kAmount - 1); },
         [&] { return p.GetGiftCount(CPlayer::gift_aroma); }, -kAmount},
        {"an amulet id past the range", [&] { p.AddAmulet(kCount + 1); }, [&] { return p.EnumAmulets(); }, 3},
        {"nor remembered", [] {}, [&] { return p.LastAddedAmulet(); }, -1},
        {"an amulet id below -1", [&] { p.AddAmulet(-2); }, [&] { return p.LastAddedAmulet(); }, -1},
        {"the last amulet id of the range", [&] { p.AddAmulet(kCount); }, [&] { return p.LastAddedAmulet(); }, kCount},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(c.value(), c.expected) << c.name;
    }
    // The overall satisfaction, a float: held at each end, NaN changes nothing.
    p.AddLevelSatisfaction(kMagnitude);
    p.AddLevelSatisfaction(100.0f);
    EXPECT_EQ(p.GetOverallSatisfaction(), kMagnitude);
    p.AddLevelSatisfaction(nan);
    EXPECT_EQ(p.GetOverallSatisfaction(), kMagnitude);
    p.AddLevelSatisfaction(-inf);
    EXPECT_EQ(p.GetOverallSatisfaction(), -kMagnitude);
    p.AddLevelSatisfaction(inf);
    EXPECT_EQ(p.GetOverallSatisfaction(), kMagnitude);

    platform::TempFolder dir("player_");
    const std::string file = dir.Path().string() + "/held";
    ASSERT_TRUE(p.Save(file));
    CPlayer q;
    ASSERT_NO_THROW(EXPECT_TRUE(q.Load(file)));
    EXPECT_EQ(q, p);
}

TEST(Player, FileKeepsEveryField) {
    platform::TempFolder dir("player_");
    const std::string file = dir.Path().string() + "/player";
    CPlayer p;
    p.SetLives(1);
    p.SetLevel(12);
    p.SetGlobalScore(123456);
    p.AddCoins(30);
    p.AddCoins(-8);
    p.SetGiftCount(CPlayer::gift_food, 6);
    p.AddAmulet(17);
    p.AddLevelSatisfaction(12.25f);
    ASSERT_TRUE(p.Save(file));

    CPlayer q;
    ASSERT_TRUE(q.Load(file));
    EXPECT_EQ(q, p);
    EXPECT_EQ(q.GetOverallCoins(), 30);
    EXPECT_EQ(q.LastAddedAmulet(), 17);

    EXPECT_FALSE(q.Save(dir.Path().string() + "/no folder/player"));
    EXPECT_FALSE(q.Load(dir.Path().string() + "/missing"));
    EXPECT_EQ(q, p);
}

// A player's fields as the player file holds them, with `Gifts` gift counts
// (the file holds three) and the amulets owned.
template <size_t Gifts>
struct StoredPlayer {
    int32_t lives = 3, level = 1, score = 0, coins = 0;
    int32_t gifts[Gifts] = {};
    std::set<int32_t> amulets;
    int32_t last = -1;
    float satisfaction = 0;
    int32_t overallCoins = 0;
    template <class Archive>
    void serialize(Archive& ar, unsigned) {
        ar & lives & level & score & coins & gifts & amulets & last & satisfaction & overallCoins;
    }
};

// A player who owns no amulet (read from a file: a new player has the first
// three) gets every id from 0 up; -1 is only remembered.
TEST(Player, EveryAmuletFromTheFirstOneCanBeAdded) {
    platform::TempFolder dir("player_");
    const std::string file = dir.Path().string() + "/none";
    ASSERT_TRUE(k7::WriteArchiveFile(file, [](Brisk::ArchiveWriter& ar) {
        StoredPlayer<3> player;
        ar << player;
    }));
    const struct {
        int id;
        bool owned;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {4, true}};
    for (const auto& c : cases) {
        CPlayer p;
        ASSERT_TRUE(p.Load(file));
        ASSERT_EQ(p.EnumAmulets(), 0);
        p.AddAmulet(c.id);
        EXPECT_EQ(p.LastAddedAmulet(), c.id);
        EXPECT_EQ(p.IsBoughtAmulet(c.id), c.owned) << c.id;
        EXPECT_EQ(p.EnumAmulets(), c.owned ? 1 : 0) << c.id;
        EXPECT_EQ(p.GetAmulet(0), c.owned ? c.id : -1) << c.id;
    }
}

TEST(Player, DamagedFileLeavesThePlayerAsItWas) {
    platform::TempFolder dir("player_");
    CPlayer p;
    p.SetLevel(7);
    const std::string good = dir.Path().string() + "/good";
    ASSERT_TRUE(p.Save(good));
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(good, bytes));

    const std::string fourGifts = dir.Path().string() + "/four";
    ASSERT_TRUE(k7::WriteArchiveFile(fourGifts, [](Brisk::ArchiveWriter& ar) {
        StoredPlayer<4> player;
        player.amulets = {0};
        ar << player;
    }));
    const std::string files[] = {
        dir.Write("truncated", bytes.substr(0, bytes.size() - 6)),
        dir.Write("garbage", "not an archive at all"),
        dir.Write("empty", ""),
        fourGifts,
    };
    for (const std::string& file : files) {
        CPlayer q;
        q.SetLives(9);
        EXPECT_THROW(q.Load(file), std::runtime_error) << file;
        EXPECT_EQ(q.GetLives(), 9) << file;
        EXPECT_EQ(q.GetLevel(), 1) << file;
        // Set aside, so that a save does not write over it.
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
        EXPECT_TRUE(std::filesystem::exists(file + ".damaged")) << file;
    }
}

}  // namespace
