// Saved games written on purpose: well-formed files whose links do not agree
// with what holds what (a parent that does not hold its child, a parent only
// a pending removal keeps), and windows that name functions the scripts do
// not list for saved games. Each is refused like a damaged file: one box,
// the file set aside, the game in play goes on. The files are made by the
// game's own writer from a game in play that was bent for the moment of
// the save and put right again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/widgets/CLuaWindow.h"
#include "framework/lua/SavedGameFunctions.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/core/CProfileManager.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

// A composition's pending removals, which nothing but its own purge changes
// otherwise.
struct CompositionInnards : wv::gui::CWidgetComposition {
    static std::set<WidgetPtr>& Pending(wv::gui::CWidgetComposition& c) {
        return c.*(&CompositionInnards::pendingRemoval);
    }
};

class SavedGameLinksTest : public PointerGameTest {
protected:
    // A new game in play, and the name of the player's saved game.
    void StartGame() {
        StartToMenu();
        PressPlay();
        save = "saves\\" + std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
    }
    // Saves the game in play as the player's saved game while `bend` holds,
    // then puts the game right with `mend`.
    void SaveBent(const std::function<void()>& bend, const std::function<void()>& mend) {
        bend();
        app->SaveUnchecked(save);
        mend();
        ASSERT_TRUE(fs::exists(platform::FilePath(save)));
    }
    // Refused as any damaged saved game; then what the scripts do on a switch
    // of the screen mode (the cursor takes the pointer's place in its
    // parent's frame) finds nothing of the refused game.
    void ExpectRefused(const std::string& fault) {
        ExpectSavedGameRefused(save, fault);
        ASSERT_EQ(app->Run("on_switch_screen_mode()"), "");
        ASSERT_TRUE(Step());
    }

    std::string save;
};

// A widget whose parent link names a composition that only a pending
// removal holds, or that never held it: once the removal is purged the link
// names freed memory.

// The particle widget among the game screen's children names as its parent
// a composition that only the screen's pending removals hold: having run
// out, it removes itself from that parent at the next update.
TEST_F(SavedGameLinksTest, AParticleWidgetWhoseParentOnlyAPendingRemovalHoldsIsRefused) {
    StartGame();
    const std::shared_ptr<k7::CGame> game = Game();
    auto holder = std::make_shared<wv::gui::CWidgetComposition>("holder", 0);
    auto particles = std::make_shared<wv::gui::CParticleWidget>("sparks", 10);
    SaveBent(
        [&] {
            CompositionInnards::Pending(*game).insert(holder);
            game->AddWidget(particles);
            particles->OnRemovedFrom(game.get());
            particles->OnAddedTo(holder.get());
        },
        [&] {
            particles->OnRemovedFrom(holder.get());
            particles->OnAddedTo(game.get());
            game->RemoveWidget(particles);
            CompositionInnards::Pending(*game).erase(holder);
        });
    ExpectRefused("a composition removes a widget it does not hold");
    app->ShutdownGame();
}

// The board's cursor names as its parent a composition the screen is
// removing, which never held it: the cursor takes its parent's place when
// the screen mode changes.
TEST_F(SavedGameLinksTest, ACursorWhoseParentDoesNotHoldItIsRefused) {
    StartGame();
    const std::shared_ptr<k7::CGame> game = Game();
    auto holder = std::make_shared<wv::gui::CWidgetComposition>("holder", 0);
    const std::shared_ptr<wv::gui::CBaseWidget> cursor = game->FindWidget("cursor");
    ASSERT_NE(cursor, nullptr);
    SaveBent(
        [&] {
            game->AddWidget(holder);
            game->RemoveWidget(holder);
            cursor->OnRemovedFrom(game.get());
            cursor->OnAddedTo(holder.get());
        },
        [&] {
            cursor->OnRemovedFrom(holder.get());
            cursor->OnAddedTo(game.get());
        });
    ExpectRefused("a composition holds a widget that names another parent");
    app->ShutdownGame();
}

// A window's update, key and action handlers name functions of the
// scripts: a saved game that names one the scripts do not list for saved
// games (one that quits, one that starts a new game and deletes the save)
// is refused, whichever handler names it.
TEST_F(SavedGameLinksTest, AWindowNamingAnUnlistedFunctionIsRefused) {
    StartGame();
    const std::shared_ptr<k7::CGame> game = Game();
    struct Case {
        const char* name;
        std::function<void(wv::gui::CLuaWindow&)> bend, mend;
    } cases[] = {
        {"update", [](auto& w) { w.SetUpdateHandler("on_menu_quit"); }, [](auto& w) { w.SetUpdateHandler("game_update"); }},
        {"key", [](auto& w) { w.SetKeyHandler("start_new_game"); }, [](auto& w) { w.SetKeyHandler("game_key"); }},
        {"action", [](auto& w) { w.SetActionHandler("start_new_game", "menu", "pressed"); },
         [](auto& w) { w.SetActionHandler("on_game_menu", "menu", "pressed"); }},
        {"generic", [](auto& w) { w.SetGenericActionHandler("on_menu_play"); },
         [](auto& w) { w.SetGenericActionHandler(""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveBent([&] { c.bend(*game); }, [&] { c.mend(*game); });
        ExpectRefused("a window names a function the scripts do not list for it in that role");
        ASSERT_FALSE(app->IsShuttingDown());
    }
    // Put right, the game saves and loads again without a word.
    app->SaveState(save);
    const size_t before = boxes.Count();
    app->LoadState(save);
    EXPECT_NE(Game(), game);
    EXPECT_EQ(boxes.Count(), before);
    app->ShutdownGame();
}

// The windows that can be on the screen while a game is saved are listed
// for saved games, each with the handlers its template names, in their roles;
// those of the menus, which a saved game never holds, are not, nor is any
// function they name.
TEST_F(SavedGameLinksTest, TheListedWindowsAreThoseAroundAGameWithTheirHandlers) {
    StartToMenu();
    const wv::lua::SavedGameList list = wv::lua::ReadSavedGameList(&app->GetLua());
    EXPECT_TRUE(list.problems.empty()) << list.problems.front();
    std::set<std::string> namedAnywhere;
    std::function<const wv::lua::SavedWindow*(const std::vector<wv::lua::SavedWindow>&, const std::string&)> find =
        [&](const std::vector<wv::lua::SavedWindow>& windows, const std::string& id) -> const wv::lua::SavedWindow* {
        for (const wv::lua::SavedWindow& window : windows) {
            if (window.id == id) return &window;
            if (const wv::lua::SavedWindow* inner = find(window.windows, id)) return inner;
        }
        return nullptr;
    };
    std::function<void(const std::vector<wv::lua::SavedWindow>&)> collect = [&](const auto& windows) {
        for (const wv::lua::SavedWindow& window : windows) {
            namedAnywhere.insert({window.update, window.key, window.generic});
            for (const auto& action : window.actions) namedAnywhere.insert(action.second.begin(), action.second.end());
            collect(window.windows);
        }
    };
    collect(list.windows);

    const std::set<std::string> aroundAGame = {"game", "pause_screen", "shop_screen", "life_scene_screen",
                                               "hint_bubble"};
    const std::regex window(R"re(<(\w+) (lua="[^"]*"[^>]*?)(/>|>[\s\S]*?</\1>))re");
    const std::regex attribute(R"re(\b(id|update|on_key_handler|generic_handler)="([^"]*)")re");
    const std::regex handler(R"re(<handler action="([^"]*)" widget_id="[^"]*" function="([^"]*)")re");
    int listed = 0, unlisted = 0;
    for (const auto& entry : fs::directory_iterator("properties/templates")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string xml = text.str();
        for (std::sregex_iterator w(xml.begin(), xml.end(), window), end; w != end; ++w) {
            const std::string name = (*w)[1], tag = (*w)[2], body = (*w)[0];
            std::map<std::string, std::string> keys;
            for (std::sregex_iterator a(tag.begin(), tag.end(), attribute); a != end; ++a) keys[(*a)[1]] = (*a)[2];
            std::vector<std::pair<std::string, std::string>> handlers;  // action, function
            for (std::sregex_iterator h(body.begin(), body.end(), handler); h != end; ++h)
                handlers.emplace_back((*h)[1], (*h)[2]);
            const wv::lua::SavedWindow* listedWindow = find(list.windows, keys["id"]);
            SCOPED_TRACE(name);
            if (aroundAGame.count(name)) {
                ASSERT_NE(listedWindow, nullptr) << keys["id"];
                EXPECT_EQ(listedWindow->update, keys["update"]);
                EXPECT_EQ(listedWindow->key, keys["on_key_handler"]);
                EXPECT_EQ(listedWindow->generic, keys["generic_handler"]);
                for (const auto& [action, function] : handlers) {
                    const auto roles = listedWindow->actions.find(action);
                    EXPECT_TRUE(roles != listedWindow->actions.end() && roles->second.count(function))
                        << action << ": " << function;
                }
                ++listed;
            } else {
                EXPECT_EQ(listedWindow, nullptr) << keys["id"];
                for (const char* key : {"update", "on_key_handler", "generic_handler"})
                    EXPECT_FALSE(!keys[key].empty() && namedAnywhere.count(keys[key])) << keys[key];
                for (const auto& named : handlers) EXPECT_FALSE(namedAnywhere.count(named.second)) << named.second;
                ++unlisted;
            }
        }
    }
    EXPECT_EQ(listed, 5);
    EXPECT_GT(unlisted, 5);
    app->ShutdownGame();
}

}  // namespace
}  // namespace gametest
