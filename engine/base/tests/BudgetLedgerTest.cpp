// The saved-game budget on its own: what a picture draws (its sides without
// their sign, limited to the screen, weighed by the way it is drawn), the
// room kept for play beside what stays, and what the settling makes of the
// objects read: what is let go costs nothing but its pictures, what passes
// fills the room, and an object a staying holder also holds stays. The
// objects are read from archives as a saved game's are.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "engine/base/ArchiveReader.h"
#include "engine/base/SavedGameBudget.h"

namespace ledgertest {

using Brisk::saved::Budget;
using Fate = Budget::Fate;

// An object that charges what it holds as its own: pictures made, area drawn.
struct Thing {
    uint64_t pixels = 0, drawn = 0;
    // Held in a list that stands for a composition's children.
    std::vector<std::shared_ptr<Thing>> children;
    // Held in a field of its own.
    std::vector<std::shared_ptr<Thing>> fields;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar & pixels & drawn;
        {
            const Budget::ChildListScope lists = Brisk::saved::ChildListsOf(ar);
            ar & children;
        }
        ar & fields;
        if constexpr (Archive::is_loading::value) {
            Budget& budget = Brisk::saved::BudgetOf(ar);
            budget.Charge(Budget::kPixels, pixels);
            budget.Charge(Budget::kDrawn, drawn);
        }
    }
};

std::shared_ptr<Thing> MakeThing(uint64_t pixels, uint64_t drawn) {
    auto thing = std::make_shared<Thing>();
    thing->pixels = pixels;
    thing->drawn = drawn;
    return thing;
}

TEST(BudgetLedger, APictureDrawsItsSidesWithoutTheirSignWeighedByItsWay) {
    const uint64_t screen = uint64_t(Brisk::kScreenWidth) * uint64_t(Brisk::kScreenHeight);
    const struct {
        double width, height;
        Budget::Drawing how;
        uint64_t drawn;
    } cases[] = {
        {100, 50, Budget::kPlain, 5000},
        {-100, 50, Budget::kPlain, 5000},
        {100, -50.9, Budget::kPlain, 5000},
        {-800, -600, Budget::kPlain, screen},
        {-4096, 4096, Budget::kPlain, screen},
        {0.5, 600, Budget::kPlain, 0},
        {100, 50, Budget::kSeeThrough, 5000 * Budget::kDrawnCost[Budget::kSeeThrough] / Budget::kDrawnCostUnit},
        {-100, 50, Budget::kTurned, 5000 * Budget::kDrawnCost[Budget::kTurned] / Budget::kDrawnCostUnit},
        {800, 600, Budget::kTurnedSeeThrough,
         screen * Budget::kDrawnCost[Budget::kTurnedSeeThrough] / Budget::kDrawnCostUnit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " drawn " + std::to_string(c.how));
        Budget budget;
        budget.ChargeDrawn(c.width, c.height, c.how);
        EXPECT_EQ(budget.Used(Budget::kDrawn), c.drawn);
    }
    // Turned or tinted see-through, a picture costs more than plain.
    EXPECT_GT(Budget::kDrawnCost[Budget::kSeeThrough], Budget::kDrawnCost[Budget::kPlain]);
    EXPECT_GT(Budget::kDrawnCost[Budget::kTurned], Budget::kDrawnCost[Budget::kPlain]);
    EXPECT_GE(Budget::kDrawnCost[Budget::kTurnedSeeThrough], Budget::kDrawnCost[Budget::kTurned]);
    EXPECT_EQ(Budget::DrawingOf(false, Brisk::Color(10, 20, 30)), Budget::kPlain);
    EXPECT_EQ(Budget::DrawingOf(false, Brisk::Color(255, 255, 255, 254)), Budget::kSeeThrough);
    EXPECT_EQ(Budget::DrawingOf(true, Brisk::Color(255, 255, 255)), Budget::kTurned);
    EXPECT_EQ(Budget::DrawingOf(true, Brisk::Color(255, 255, 255, 0)), Budget::kTurnedSeeThrough);
}

// What stays leaves the room for play beside it: of each kind, the limit
// less the room stays, one more is refused, naming the kind.
TEST(BudgetLedger, RoomForPlayIsKeptBesideWhatStays) {
    for (int k = 0; k < Budget::kKinds; ++k) {
        const Budget::Kind kind = Budget::Kind(k);
        SCOPED_TRACE(kind);
        const uint64_t fits = Budget::kLimits[kind] - Budget::kRoomForPlay[kind];
        Budget within;
        within.Charge(kind, fits);
        EXPECT_NO_THROW(within.Settle({}));
        EXPECT_EQ(within.Demand(kind), Budget::kLimits[kind]);
        Budget beyond;
        beyond.Charge(kind, fits + 1);
        try {
            beyond.Settle({});
            ADD_FAILURE() << "what leaves no room for play was taken";
        } catch (const Brisk::ArchiveDamaged& refused) {
            EXPECT_NE(std::string(refused.what()).find("more than " + std::to_string(Budget::kLimits[kind]) + " "),
                      std::string::npos)
                << refused.what();
        }
    }
}

// Reading as a whole, what is let go included, is held to twice the limit
// as it goes.
TEST(BudgetLedger, ReadingAsAWholeIsHeldToTwiceTheLimit) {
    Budget budget;
    budget.Charge(Budget::kDrawn, Budget::kLimits[Budget::kDrawn] * Budget::kReadingFactor);
    EXPECT_THROW(budget.Charge(Budget::kDrawn, 1), Brisk::ArchiveDamaged);
}

// A root that holds things in its child list, as a saved game's tree does;
// each is given a place, and the root stays.
TEST(BudgetLedger, ThingsAreChargedByTheirFateOnceSettled) {
    const uint64_t screen = 480000;
    const uint64_t limit = Budget::kLimits[Budget::kDrawn], room = Budget::kRoomForPlay[Budget::kDrawn];
    struct Expected {
        uint64_t drawnUsed, drawnPassing, pixelsPassing;
        bool refused;
    };
    const struct {
        const char* what;
        std::vector<Fate> fates;                      // of the root's children, in order
        std::vector<uint64_t> drawn;                  // what each draws (each makes 100 pixels)
        std::function<void(Thing& root)> also;        // more holding between them
        Expected expected;
    } cases[] = {
        {"what is let go costs nothing but its pictures", {Fate::kStays, Fate::kDropped}, {screen, 5 * limit / 4},
         nullptr, {screen, 0, 100, false}},
        {"what passes fills the room", {Fate::kStays, Fate::kPasses}, {limit - room, room}, nullptr,
         {limit, room, 100, false}},
        {"what passes beyond the room counts", {Fate::kStays, Fate::kPasses}, {limit - room, room + 1}, nullptr,
         {limit + 1, room + 1, 100, true}},
        {"what a staying thing also holds in a field stays",
         {Fate::kStays, Fate::kDropped},
         {screen, 3 * screen},
         [](Thing& root) { root.children[0]->fields.push_back(root.children[1]); },
         {4 * screen, 0, 0, false}},
        {"what a field holds takes its holder's fate",
         {Fate::kPasses, Fate::kStays},
         {screen, screen},
         [](Thing& root) { root.children[0]->fields.push_back(MakeThing(0, 2 * screen)); },
         {4 * screen, 3 * screen, 100, false}},
        {"what a let-go field holds is let go with it",
         {Fate::kStays, Fate::kDropped},
         {screen, screen},
         [](Thing& root) { root.children[1]->fields.push_back(MakeThing(0, 7 * screen)); },
         {screen, 0, 100, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::make_shared<Thing>();
        for (uint64_t drawn : c.drawn) root->children.push_back(MakeThing(100, drawn));
        if (c.also) c.also(*root);
        const std::string bytes = Brisk::WriteArchive(root);

        std::istringstream in(bytes);
        Brisk::ArchiveReader ar(in);
        Budget& budget = Brisk::saved::BudgetOf(ar);
        std::shared_ptr<Thing> read;
        ar >> read;
        std::unordered_map<const void*, Budget::Place> places;
        places[read.get()] = {Fate::kStays, nullptr};
        for (size_t i = 0; i < c.fates.size(); ++i) places[read->children[i].get()] = {c.fates[i], read.get()};
        bool refused = false;
        try {
            budget.Settle(places);
        } catch (const Brisk::ArchiveDamaged&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.expected.refused);
        EXPECT_EQ(budget.Used(Budget::kDrawn), c.expected.drawnUsed);
        EXPECT_EQ(budget.Passing(Budget::kDrawn), c.expected.drawnPassing);
        EXPECT_EQ(budget.Passing(Budget::kPixels), c.expected.pixelsPassing);
    }
}

}  // namespace ledgertest
