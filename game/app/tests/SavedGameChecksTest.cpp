// Saved games that hold what the game cannot use: particles that hold each
// other (their updates would never end), and a menu button whose press
// delay lies outside the times the game keeps (NaN among them, which passes
// any comparison that is not written to refuse it). Each is refused like a
// damaged file.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <list>
#include <memory>
#include <sstream>
#include <string>

#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "game/app/AppArchive.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/core/CProfileManager.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;
using wv::graphics::CParticleNode;
using wv::graphics::ParticleNodePtr;

// A node's children, which InsertParticle keeps free of loops.
struct NodeInnards : CParticleNode {
    static std::list<ParticleNodePtr>& Children(CParticleNode& node) { return node.*(&NodeInnards::children); }
};

// The root holds a particle widget whose node holds a node that holds the
// first one again. What was read of the file is freed (the sanitizer's
// leak check would tell).
TEST(SavedGameChecks, ParticlesThatHoldEachOtherAreRefused) {
    auto first = std::make_shared<CParticleNode>(), second = std::make_shared<CParticleNode>();
    first->InsertParticle(second);
    NodeInnards::Children(*second).push_back(first);
    auto particles = std::make_shared<wv::gui::CParticleWidget>("sparks", 10);
    particles->AddParticleNode(first);
    k7::SavedGame game;
    game.root = std::make_shared<wv::gui::CBriskWidgetAgent>();
    game.root->AddWidget(particles);
    std::ostringstream out;
    {
        Brisk::ArchiveWriter ar(out);
        k7::WriteSavedGame(ar, game);
    }
    NodeInnards::Children(*second).clear();

    std::istringstream in(out.str());
    Brisk::ArchiveReader ar(in);
    k7::SavedGame read;
    try {
        k7::ReadSavedGame(ar, read);
        ADD_FAILURE() << "read";
        // Let the loop go, so that only the failure is reported.
        if (auto back = std::dynamic_pointer_cast<wv::gui::CParticleWidget>(read.root->FindWidget("sparks")))
            for (const ParticleNodePtr& node : back->GetParticleNodes())
                for (const ParticleNodePtr& child : node->GetChildren()) NodeInnards::Children(*child).clear();
    } catch (const Brisk::ArchiveDamaged& e) {
        EXPECT_STREQ(e.what(), "the archive is damaged: particles hold each other");
    }
}

class SavedGameChecksTest : public PointerGameTest {
protected:
    // A new game in play, and the name of the player's saved game.
    void StartGame() {
        StartToMenu();
        PressPlay();
        save = "saves\\" + std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
    }
    void ExpectRefused(const std::string& fault) { ExpectSavedGameRefused(save, fault); }

    std::string save;
};

// The game screen's Menu button saved with a press delay far behind, far
// ahead, infinite or NaN: the file is refused. Put right, it reads back
// with its delay.
TEST_F(SavedGameChecksTest, AMenuButtonsPressDelayOutOfRangeIsRefused) {
    StartGame();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float bad : {-2.0e8f, 2.0e12f, inf, -inf, nan}) {
        SCOPED_TRACE(bad);
        const std::shared_ptr<k7::CMenuButton> menu = StateWidget<k7::CMenuButton>("menu");
        ASSERT_NE(menu, nullptr);
        const float delay = menu->GetPressDelay();
        menu->SetPressDelay(bad);
        app->SaveUnchecked(save);
        menu->SetPressDelay(delay);
        ASSERT_TRUE(fs::exists(platform::FilePath(save)));
        ExpectRefused("a menu button's press delay is out of range");
    }
    const std::shared_ptr<k7::CMenuButton> menu = StateWidget<k7::CMenuButton>("menu");
    menu->SetPressDelay(250.0f);
    app->SaveState(save);
    const size_t before = boxes.Count();
    app->LoadState(save);
    EXPECT_EQ(boxes.Count(), before);
    ASSERT_NE(Game(), nullptr);
    const std::shared_ptr<k7::CMenuButton> back = StateWidget<k7::CMenuButton>("menu");
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, menu);
    EXPECT_EQ(back->GetPressDelay(), 250.0f);
    app->ShutdownGame();
}

}  // namespace
}  // namespace gametest
