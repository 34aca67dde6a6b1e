// The constants store: typed reads of a constants file, the colour reading,
// missing constants, and the section loaders that every load runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CConstantsStore.h"
#include "platform/testing/TempFolder.h"

namespace {

using k7::CConstantsStore;

// Each row is {group, name, value}, and its texts go into the attributes as they are, so a row
// must hold no quote or ampersand. The root is "data", the element the store needs.
std::string ConstantsFile(const std::vector<std::vector<std::string>>& rows) {
    std::string xml = "<?xml version=\"1.0\"?>\n<data>\n";
    for (const auto& r : rows)
        xml += "  <constant group=\"" + r[0] + "\" name=\"" + r[1] + "\" value=\"" + r[2] + "\"/>\n";
    return xml + "</data>\n";
}

// The row for drop_speed comes twice, and 99 overwrites 120.5. "12abc" reads as its leading 12,
// and a text with no leading number reads as 0. A colour text gives alpha first, so "64 1 2 3" is
// red 1, green 2, blue 3, alpha 64.
TEST(ConstantsStore, ReadsNumbersTextsAndColoursOfAFile) {
    platform::TempFolder dir("constants_");
    const std::string file = dir.Write("constants.xml", ConstantsFile({{"stripes", "drop_speed", "120.5"},
                                                                        {"pipeline", "offset", "-7"},
                                                                        {"god_place", "highlight_color", "64 1 2 3"},
                                                                        {"menu", "title", "Zelq Deluxe"},
                                                                        {"menu", "count", "12abc"},
                                                                        {"stripes", "drop_speed", "99"}}));
    CConstantsStore store;
    ASSERT_TRUE(store.Load(file));
    EXPECT_DOUBLE_EQ(store.GetNumber("stripes", "drop_speed"), 99.0);  // the later row wins
    EXPECT_DOUBLE_EQ(store.GetNumber("pipeline", "offset"), -7.0);
    EXPECT_DOUBLE_EQ(store.GetNumber("menu", "count"), 12.0);
    EXPECT_DOUBLE_EQ(store.GetNumber("menu", "title"), 0.0);
    EXPECT_EQ(store.GetString("menu", "title"), "Zelq Deluxe");
    EXPECT_EQ(store.GetColor("god_place", "highlight_color"), Brisk::Color(1, 2, 3, 64));
    EXPECT_EQ(store.GetString("Menu", "title"), "");  // names are case-sensitive
}

// Reading a constant that is not there inserts it with an empty value, which is why the new group
// then holds exactly one entry. An empty colour text reads as opaque black.
TEST(ConstantsStore, MissingConstantReadsEmptyAndIsCreated) {
    CConstantsStore store;
    EXPECT_DOUBLE_EQ(store.GetNumber("nowhere", "speed"), 0.0);
    const CConstantsStore::Group& group = store.GetGroup("nowhere");
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group.at("speed"), "");
    EXPECT_EQ(store.GetColor("nowhere", "tint"), Brisk::Color(0, 0, 0, 255));
    EXPECT_EQ(store.GetString("other", "name"), "");
    EXPECT_EQ(store.GetGroup("other").count("name"), 1u);
}

// The first integer is alpha, and the next three are red, green and blue; channels not read stay
// 0. A number too large for int counts as no integer, so even alpha falls back to 255.
TEST(ConstantsStore, ColourTextsReadAlphaRedGreenBlue) {
    const std::pair<const char*, Brisk::Color> cases[] = {
        {"128 255 0 10", Brisk::Color(255, 0, 10, 128)},
        {"200", Brisk::Color(0, 0, 0, 200)},
        {"", Brisk::Color(0, 0, 0, 255)},
        {"  10\t20\n30 40 50", Brisk::Color(20, 30, 40, 10)},
        {"10 x 30 40", Brisk::Color(0, 0, 0, 10)},      // stops at the first non-integer
        {"10 20.9 30", Brisk::Color(20, 0, 0, 10)},     // "20" is read, ".9" stops
        {"-1 300 2 3", Brisk::Color(300, 2, 3, -1)},    // channels are not clamped
        {"99999999999 1 2 3", Brisk::Color(0, 0, 0, 255)},  // beyond int: not an integer
    };
    for (const auto& [text, color] : cases) EXPECT_EQ(CConstantsStore::ParseColor(text), color) << '"' << text << '"';
}

// Section loaders that record what they were given.
std::vector<std::pair<std::string, CConstantsStore::Group>>& Calls() {
    static std::vector<std::pair<std::string, CConstantsStore::Group>> calls;
    return calls;
}
void LoadStripes(CConstantsStore::Group& g) { Calls().emplace_back("stripes", g); }
void LoadDiscard(CConstantsStore::Group& g) { Calls().emplace_back("discard", g); }
void LoadStripesAgain(CConstantsStore::Group& g) { Calls().emplace_back("second stripes loader", g); }

// Sections run sorted by name ("discard" before "stripes"), whatever order they were registered
// in. Registering a name a second time keeps the loader that came first.
TEST(ConstantsStore, EveryLoadRunsTheSectionsInNameOrder) {
    platform::TempFolder dir("constants_");
    const std::string first =
        dir.Write("a.xml", ConstantsFile({{"stripes", "up_speed", "4"}, {"discard", "glow_time", "300"}}));
    const std::string second = dir.Write("b.xml", ConstantsFile({{"stripes", "up_speed", "5"}}));
    const std::string noStripes = dir.Write("c.xml", ConstantsFile({{"menu", "x", "1"}}));
    const std::string broken = dir.Write("d.xml", "<rows><constant group=\"stripes\"/></rows>");

    CConstantsStore store;
    store.RegisterSection("stripes", &LoadStripes);
    store.RegisterSection("discard", &LoadDiscard);
    store.RegisterSection("stripes", &LoadStripesAgain);  // the first loader stays
    EXPECT_EQ(store.GetSectionNames(), (std::vector<std::string>{"discard", "stripes"}));

    Calls().clear();
    ASSERT_TRUE(store.Load(first));
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].first, "discard");
    EXPECT_EQ(Calls()[0].second.at("glow_time"), "300");
    EXPECT_EQ(Calls()[1].first, "stripes");
    EXPECT_EQ(Calls()[1].second.at("up_speed"), "4");

    // A second file replaces only its own values, and every loader runs again.
    Calls().clear();
    // The second file names only up_speed, so the discard group still hands its loader glow_time
    // 300 from the first file.
    ASSERT_TRUE(store.Load(second));
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].second.at("glow_time"), "300");
    EXPECT_EQ(Calls()[1].second.at("up_speed"), "5");

    // A file that is missing or has no "data" element runs no loader.
    Calls().clear();
    // The root here is "rows", not "data", so the load fails. Neither this nor the missing file
    // runs a loader or changes the values already held.
    EXPECT_FALSE(store.Load(broken));
    EXPECT_FALSE(store.Load(dir.Path().string() + "/missing.xml"));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(store.GetString("stripes", "up_speed"), "5");

    // A section whose group has no rows still runs, with what the group holds.
    CConstantsStore fresh;
    fresh.RegisterSection("stripes", &LoadStripes);
    Calls().clear();
    ASSERT_TRUE(fresh.Load(noStripes));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_TRUE(Calls()[0].second.empty());
}

// A registration made at static initialisation reaches the process-wide store.
int gRegisteredLoads = 0;
// Adds 1 when the group holds "probe" and 100 otherwise. A total of exactly 1 therefore shows a
// single run that saw the row.
void CountLoads(CConstantsStore::Group& g) { gRegisteredLoads += g.count("probe") ? 1 : 100; }
// Built at namespace scope, so the registration happens during static initialisation, before any
// test body runs.
const k7::CConstantsSectionRegistrar gRegistrar("constants_test_section", &CountLoads);

TEST(ConstantsStore, StaticRegistrarsReachTheProcessWideStore) {
    const std::vector<std::string> names = CConstantsStore::Instance().GetSectionNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "constants_test_section"), names.end());

    platform::TempFolder dir("constants_");
    gRegisteredLoads = 0;
    // Checked through Instance(): the file's value arrives in the process-wide store, and the
    // statically registered loader runs once.
    ASSERT_TRUE(k7::LoadConstants(dir.Write("c.xml", ConstantsFile({{"constants_test_section", "probe", "1"}}))));
    EXPECT_EQ(gRegisteredLoads, 1);
    EXPECT_DOUBLE_EQ(CConstantsStore::Instance().GetNumber("constants_test_section", "probe"), 1.0);
}

}  // namespace
