// Saved games written on purpose that a player could not get out of, or
// that would never be freed: a part of a widget that holds the widget (a
// scroll bar's button, a list's scroll bar), a current screen that is not on
// the screen, windows the game never puts where they stand, and functions
// of the scripts named in another role than their own. Each is refused like
// a damaged file: one box in plain words, the file set aside, the game in
// play goes on, and the reason on standard error. The files are made by
// the game's own writer from a game in play that was bent for the moment of
// the save and put right again.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/CLuaAction.h"
#include "framework/graphics/CLuaEmitter.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/widgets/CListWidget.h"
#include "framework/gui/widgets/CLuaWindow.h"
#include "framework/gui/widgets/CScrollWidget.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/core/CProfileManager.h"
#include "platform/WindowMessages.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

class SavedGameLockOutTest : public PointerGameTest {
protected:
    void StartGame() {
        StartToMenu();
        PressPlay();
        game = Game();
        number = std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
    }
    // Saves the game in play as the player's saved game while `bend` holds,
    // then puts the game right with `mend`.
    void SaveBent(const std::function<void()>& bend, const std::function<void()>& mend) {
        bend();
        app->SaveUnchecked("saves\\" + number);
        mend();
        ASSERT_TRUE(fs::exists("saves/" + number));
    }
    void ExpectRefused(const std::string& reason) { ExpectSavedGameRefused("saves\\" + number, reason); }
    wv::gui::CBriskWidgetAgent& Root() { return *app->GetRootAgent(); }

    std::shared_ptr<k7::CGame> game;
    std::string number;
};

// A part kept in a field of its own that is not among the widget's children
// but holds the widget as a child it is removing: nothing walks from the
// tree into the part, and the two keep each other alive forever.
TEST_F(SavedGameLockOutTest, APartThatHoldsItsOwnerIsRefused) {
    StartGame();
    wv::gui::CLoader templates(false);
    templates.LoadFile("properties\\templates\\menus.xml");
    const wv::gui::CLoader::CTemplate* profiles = templates.GetTemplate("profiles_screen");
    ASSERT_NE(profiles, nullptr);
    auto screen = std::make_shared<wv::gui::CLuaWindow>(profiles, nullptr);
    auto list = std::dynamic_pointer_cast<wv::gui::CListWidget>(screen->FindWidget("players"));
    ASSERT_TRUE(list && list->GetScroll());
    screen->ClearWidgets();
    auto scroll = std::make_shared<wv::gui::CScrollWidget>(wv::gui::CImage(), wv::gui::CImage(), wv::gui::CImage(),
                                                           wv::gui::CImage(), "bar", 5);
    // `owner` keeps `part` in a field; `part` leaves its children and holds
    // `owner` as a removed child, while `owner` stays in the game screen.
    auto bend = [this](const std::shared_ptr<wv::gui::CWidgetComposition>& owner,
                       const std::shared_ptr<wv::gui::CWidgetComposition>& part) {
        game->AddWidget(owner);
        owner->RemoveWidget(part.get());
        owner->Tidy();
        game->RemoveWidget(owner.get());
        part->AddWidget(owner);
        part->RemoveWidget(owner.get());
        game->AddWidget(owner);
    };
    auto mend = [this](const std::shared_ptr<wv::gui::CWidgetComposition>& owner,
                       const std::shared_ptr<wv::gui::CWidgetComposition>& part) {
        game->RemoveWidget(owner.get());
        part->ClearWidgets();
    };
    const struct {
        const char* name;
        std::shared_ptr<wv::gui::CWidgetComposition> owner, part;
        const char* reason;
    } cases[] = {
        {"a scroll bar's top button", scroll, scroll->GetTopButton(),
         "a scroll bar's thumb, button or back is not its own"},
        {"a list's scroll bar", list, list->GetScroll(), "a list's scroll bar or back is not its own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveBent([&] { bend(c.owner, c.part); }, [&] { mend(c.owner, c.part); });
        ExpectRefused(c.reason);
    }
    app->ShutdownGame();
}

// Loaded, each would leave the player without a way out: a root or a
// screen that is not drawn or hears no key, a window over everything that takes every
// press and key unseen, a window that stays through Menu and Play and goes
// into the next game's save, or Continue going straight back to the menu.
TEST_F(SavedGameLockOutTest, ASavedGameThatLocksThePlayerInIsRefused) {
    StartGame();
    wv::lua::CLua* machine = &app->GetLua();
    auto veil = std::make_shared<wv::gui::CLuaWindow>(machine, wv::gui::CImage(), "veil", 100);
    veil->Resize(800.0f, 600.0f);
    veil->Hide(true);
    auto banner = std::make_shared<wv::gui::CLuaWindow>(machine, wv::gui::CImage(), "banner", 100);
    banner->SetModal(false);
    banner->Resize(200.0f, 40.0f);
    auto particles = [&](bool emitter) {
        auto widget = std::make_shared<wv::gui::CParticleWidget>("sparks", 10);
        std::shared_ptr<wv::graphics::CParticleEmitter> emits;
        if (emitter)
            emits = std::make_shared<wv::graphics::CLuaEmitter>(machine, "on_game_menu", 0.0f);
        else
            emits = std::make_shared<wv::graphics::CParticleEmitter>();
        auto node = std::make_shared<wv::graphics::CParticleNode>(emits, true);
        if (!emitter) node->AddAction(std::make_shared<wv::graphics::CLuaAction>(machine, "on_game_menu"));
        widget->AddParticleNode(node);
        widget->Start();
        return widget;
    };
    auto action = particles(false), emitter = particles(true);
    const struct {
        const char* name;
        std::function<void()> bend, mend;
        const char* reason;
    } cases[] = {
        {"the game screen being removed", [&] { Root().RemoveWidget(game.get()); },
         [&] { Root().AddWidget(game); }, "the current screen is not one of the root's windows"},
        {"the game screen outside the tree",
         [&] {
             Root().RemoveWidget(game.get());
             Root().Tidy();
         },
         [&] { Root().AddWidget(game); }, "the current screen is not one of the root's windows"},
        {"a disabled root", [&] { Root().Disable(true); }, [&] { Root().Disable(false); },
         "the root is disabled or hidden"},
        {"a hidden root", [&] { Root().Hide(true); }, [&] { Root().Hide(false); }, "the root is disabled or hidden"},
        {"a hidden modal window over the screen", [&] { Root().AddWidget(veil); },
         [&] { Root().RemoveWidget(veil.get()); }, "the root holds a window the scripts do not list there"},
        {"a window that survives Menu and Play", [&] { Root().AddWidget(banner); },
         [&] { Root().RemoveWidget(banner.get()); }, "the root holds a window the scripts do not list there"},
        {"the menu's handler as the game's update", [&] { game->SetUpdateHandler("on_game_menu"); },
         [&] { game->SetUpdateHandler("game_update"); },
         "a window names a function the scripts do not list for it in that role"},
        {"the menu's handler as a particle's action", [&] { game->AddWidget(action); },
         [&] { game->RemoveWidget(action.get()); }, "a particle names a function the scripts do not list for it"},
        {"the menu's handler as a particle's emitter", [&] { game->AddWidget(emitter); },
         [&] { game->RemoveWidget(emitter.get()); }, "a particle names a function the scripts do not list for it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveBent(c.bend, c.mend);
        ASSERT_TRUE(Step());
        ExpectRefused(c.reason);
    }
    // Put right, the game saves and loads again without a word, and Escape
    // leaves it.
    app->SaveState("saves\\" + number);
    const size_t before = boxes.Count();
    app->LoadState("saves\\" + number);
    EXPECT_EQ(boxes.Count(), before);
    ASSERT_TRUE(Game());
    EXPECT_NE(Game(), game);
    Root().KeyDown(platform::vk::kEscape, 0);
    EXPECT_TRUE(StepUntil([&] { return Root().FindWidget("main_menu") && !Game(); }, 100));
    app->ShutdownGame();
}

// The scripts list the functions particles may call for each role apart: a
// function listed for Lua actions only is refused when an emitter (of either
// kind) names it, and an emitter's function when an action names it, like a
// function listed for nothing. Each in its own role loads, and is called.
TEST_F(SavedGameLockOutTest, ParticleFunctionsAreHeldToTheirOwnRole) {
    StartGame();
    ASSERT_EQ(app->Run("function spark_step(node, elapsed) stepped = stepped + 1 end\n"
                       "function spark_emit(node, parameter)\n"
                       "  if parameter then with_parameter = with_parameter + 1 else emitted = emitted + 1 end\n"
                       "end\n"
                       "saved_particle_functions = {actions = {'spark_step'}, emitters = {'spark_emit'}}"),
              "");
    wv::lua::CLua* machine = &app->GetLua();
    enum Role { kAction, kEmitter, kParameterEmitter };
    auto node = [&](Role role, const char* function) {
        std::shared_ptr<wv::graphics::CParticleEmitter> emits;
        if (role == kEmitter)
            emits = std::make_shared<wv::graphics::CLuaEmitter>(machine, function, 0.0f);
        else if (role == kParameterEmitter)
            emits = std::make_shared<wv::graphics::CLuaParamStringEmitter>(machine, function, "spark", 0.0f);
        else
            emits = std::make_shared<wv::graphics::CParticleEmitter>();
        auto made = std::make_shared<wv::graphics::CParticleNode>(emits, true);
        if (role == kAction) made->AddAction(std::make_shared<wv::graphics::CLuaAction>(machine, function));
        return made;
    };
    auto sparks = [](const std::vector<std::shared_ptr<wv::graphics::CParticleNode>>& nodes) {
        auto widget = std::make_shared<wv::gui::CParticleWidget>("sparks", 10);
        for (const auto& n : nodes) widget->AddParticleNode(n);
        widget->Start();
        return widget;
    };
    const struct {
        const char* name;
        Role role;
        const char* function;
    } refused[] = {
        {"an emitter naming an action's function", kEmitter, "spark_step"},
        {"a parameter emitter naming an action's function", kParameterEmitter, "spark_step"},
        {"an action naming an emitter's function", kAction, "spark_emit"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        game = Game();  // the one in play, also after a case that was wrongly let in
        auto widget = sparks({node(c.role, c.function)});
        SaveBent([&] { game->AddWidget(widget); }, [&] { game->RemoveWidget(widget.get()); });
        ASSERT_TRUE(Step());
        ExpectRefused("a particle names a function the scripts do not list for it");
    }

    game = Game();
    auto own = sparks({node(kAction, "spark_step"), node(kEmitter, "spark_emit"), node(kParameterEmitter, "spark_emit")});
    SaveBent([&] { game->AddWidget(own); }, [&] { game->RemoveWidget(own.get()); });
    ASSERT_EQ(app->Run("stepped, emitted, with_parameter = 0, 0, 0"), "");
    const size_t before = boxes.Count();
    app->LoadState("saves\\" + number);
    EXPECT_EQ(boxes.Count(), before);
    ASSERT_TRUE(Game() && Game() != game);
    ASSERT_TRUE(Game()->FindWidget("sparks"));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Step());
    EXPECT_EQ(app->Run("assert(stepped > 0 and emitted > 0 and with_parameter > 0, "
                       "stepped .. ' ' .. emitted .. ' ' .. with_parameter)"),
              "");
    app->ShutdownGame();
}

// A window the game makes, saved hidden over the screen (the shade of a
// pause screen that is not there): it is let in, and takes no input, so
// Escape still leaves the game.
TEST_F(SavedGameLockOutTest, AHiddenWindowOverTheGameTakesNoInput) {
    StartGame();
    ASSERT_EQ(app->Run("veil = CLuaWindow(templates:GetTemplate('screen_shade'), lua_machine)\n"
                       "veil:SetId('pause_screen_shade') veil:SetLayer(100) veil:Hide(true)\n"
                       "root_agent:AddWidget(veil)"),
              "");
    SaveBent([] {}, [&] { ASSERT_EQ(app->Run("root_agent:RemoveWidget(veil) veil = nil"), ""); });
    app->LoadState("saves\\" + number);
    ExpectNoBoxes();
    ASSERT_TRUE(Game());
    const auto shade = Root().FindWidget("pause_screen_shade");
    ASSERT_TRUE(shade && shade->IsModal() && !shade->IsVisible());
    ASSERT_TRUE(Step());
    Root().KeyDown(platform::vk::kEscape, 0);
    EXPECT_TRUE(StepUntil([&] { return Root().FindWidget("main_menu") && !Game(); }, 100))
        << "Escape did not reach the game";
    app->ShutdownGame();
}

// The root stands still while the window has no focus. A game saved then
// (the window closed from the task bar, the session ended) comes back
// running in a window that has the focus, and standing still in one that
// has not: the pause belongs to the window, not to the saved game.
TEST_F(SavedGameLockOutTest, AGameSavedWithoutTheFocusRunsWhenContinuedWithIt) {
    StartGame();
    app->LostFocus();
    ASSERT_TRUE(Root().IsPaused());
    app->SaveState("saves\\" + number);
    app->GotFocus();
    app->LoadState("saves\\" + number);
    ExpectNoBoxes();
    ASSERT_TRUE(Game());
    EXPECT_FALSE(Root().IsPaused()) << "the continued game stands still in a window that has the focus";

    app->SaveState("saves\\" + number);
    app->LostFocus();
    app->LoadState("saves\\" + number);
    ExpectNoBoxes();
    EXPECT_TRUE(Root().IsPaused()) << "the continued game runs in a window without the focus";
    app->GotFocus();
    EXPECT_FALSE(Root().IsPaused());
    app->ShutdownGame();
}

}  // namespace
}  // namespace gametest
