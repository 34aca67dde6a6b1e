// The amulet catalogue: ids are row indices, missing attributes take their
// defaults, a second load keeps the first and says so once, and a file that
// cannot be read is reported while the game goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progress/CAmulet.h"
#include "game/progress/tests/ProgressFixture.h"

namespace progresstest {
namespace {

using k7::CAmulet;

using AmuletTest = ProgressTest;

TEST_F(AmuletTest, RowsBecomeIdsInFileOrderWithDefaults) {
    const std::string file = WriteData("amulets.xml",
                                       "<data>"
                                       "<amulet name='Ankh' price='100' score_value='1000' coins_value='50' image='A'/>"
                                       "<amulet price='7x' score_value='x' image='B'/>"
                                       "<amulet name='Eye'/>"
                                       "</data>");
    CAmulet::LoadAmulets(file);
    EXPECT_TRUE(Texts().empty());
    ASSERT_EQ(CAmulet::GetCatalogue().size(), 3u);

    struct Row {
        int id, price, score, coins;
        const char* name;
        const char* image;
    };
    const Row rows[] = {
        {0, 100, 1000, 50, "Ankh", "A"},
        {1, 7, 0, 0, "amulet", "B"},  // no name: "amulet"; numbers read as atoi does
        {2, 0, 0, 0, "Eye", ""},
        {3, 0, 0, 0, "", ""},   // not in the catalogue
        {-1, 0, 0, 0, "", ""},  // what an amulet place starts with
    };
    for (const Row& row : rows) {
        const CAmulet amulet(row.id);
        EXPECT_EQ(amulet.GetPrice(), row.price) << row.id;
        EXPECT_EQ(amulet.GetScoreValue(), row.score) << row.id;
        EXPECT_EQ(amulet.GetCoinsValue(), row.coins) << row.id;
        EXPECT_EQ(amulet.GetAmuletName(), row.name) << row.id;
        EXPECT_EQ(amulet.GetImage(), row.image) << row.id;
    }
}

TEST_F(AmuletTest, ASecondLoadKeepsTheFirstAndSaysSoOnce) {
    const std::string first = WriteData("a.xml", "<data><amulet name='One'/><amulet name='Two'/></data>");
    const std::string second = WriteData("b.xml", "<data><amulet name='Other'/><amulet/><amulet name='Three'/></data>");
    CAmulet::LoadAmulets(first);
    CAmulet::LoadAmulets(second);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Duplicates in amulets.xml!"});
    EXPECT_EQ(CAmulet(0).GetAmuletName(), "One");
    EXPECT_EQ(CAmulet(1).GetAmuletName(), "Two");
    EXPECT_EQ(CAmulet(2).GetAmuletName(), "Three");  // a new id still comes in
}

TEST_F(AmuletTest, AnUnreadableFileIsReportedAndTheGameGoesOn) {
    const std::string missing = WriteData("x", "") + ".missing";
    const std::string noData = WriteData("nodata.xml", "<table><amulet name='A'/></table>");
    for (const std::string& file : {missing, noData}) {
        const size_t before = Texts().size();
        CAmulet::LoadAmulets(file);
        const std::vector<std::string> texts = Texts();
        ASSERT_EQ(texts.size(), before + 1) << file;
        EXPECT_FALSE(texts.back().empty());
        EXPECT_NE(texts.back(), "Duplicates in amulets.xml!");
        EXPECT_TRUE(CAmulet::GetCatalogue().empty());
    }
    EXPECT_EQ(Texts().back(), "Unable to locate 'data' XML node");
}

}  // namespace
}  // namespace progresstest
