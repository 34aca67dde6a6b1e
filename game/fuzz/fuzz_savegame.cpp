// libFuzzer target: the saved-game reader on arbitrary bytes, as the game
// reads the archive of "saves\<number>". It is fed the archive itself, past
// the file's own header and checksum, which would stop almost every changed
// input before the reader. The shipped content's data and stand-in pictures
// and fonts are set up first (FuzzGameData.h), so that objects rebuild what
// they show after reading as in the game.
//
// A saved game it accepts is then played as the game would after Continue
// (PlaySavedGame): what the file holds is used, not only read. Every widget
// of it is updated and drawn a few hundred times, takes pointer and key
// input, and has its place on the screen worked out through its parents (as
// the cursor does when the screen mode changes); then Menu saves the game
// and removes it from the screen, and Continue reads the save back, which
// must read, and plays on. The game's Lua interface is registered on its
// machine, but no script is loaded beyond the list of what a saved game may
// hold and name: the handlers are missing, and what the widgets do by
// themselves is what runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "game/app/AppArchive.h"
#include "game/fuzz/FuzzGameData.h"
#include "game/fuzz/SavedGamePlay.h"
#include "game/lua/GameLuaApi.h"

void ReadSavedGameBytes(const std::string& bytes, k7::SavedGame& game) {
    std::istringstream in(bytes);
    Brisk::ArchiveReader ar(in);
    try {
        k7::ReadSavedGame(ar, game);
    } catch (...) {
        ar.DeleteUnownedObjects();
        throw;
    }
}

namespace {

std::string WriteSavedGameBytes(const k7::SavedGame& game) {
    std::ostringstream out;
    {
        Brisk::ArchiveWriter ar(out);
        k7::WriteSavedGame(ar, game);
    }
    return out.str();
}

// Every widget of the tree, the root first.
void ForEachWidget(const std::shared_ptr<wv::gui::CBaseWidget>& widget,
                   const std::function<void(wv::gui::CBaseWidget&)>& visit) {
    visit(*widget);
    if (auto* holder = dynamic_cast<wv::gui::CWidgetComposition*>(widget.get())) {
        // A copy: nothing the visit does changes the walk.
        const wv::gui::CWidgetComposition::ChildList children = holder->GetChildren();
        for (const auto& child : children) ForEachWidget(child, visit);
    }
}

}  // namespace

namespace fuzzgame {

// Each update comes with the fractional update the main loop gives; the
// pointer moves over the screen and presses now and then.
void PlaySavedGame(k7::SavedGame& game, int steps) {
    wv::gui::CBriskWidgetAgent& root = *game.root;
    // The game comes back in front: the agent's pause ends with the focus.
    while (root.IsPaused()) root.Pause(false);
    static Brisk::MemoryImage* screen = [] {
        auto* image = new Brisk::MemoryImage();
        image->Create(800, 600);
        return image;
    }();
    for (int step = 0; step < steps; ++step) {
        root.Update(10.0f);
        root.UpdateF(1.0f);
        const int x = (step * 37) % 800, y = (step * 53) % 600;
        root.MouseMove(x, y);
        if (step % 25 == 0) {
            root.MouseDown(x, y, 0, 0);
            root.MouseUp(x, y, 0);
        }
        if (step % 50 == 7) {
            root.KeyDown(' ', 0);
            root.KeyUp(' ', 0);
        }
        if (step % 10 == 0) {
            Brisk::Graphics g(screen);
            root.Draw(&g);
        }
    }
}

// As the cursor does then.
void SwitchScreenMode(k7::SavedGame& game) {
    ForEachWidget(game.root, [](wv::gui::CBaseWidget& widget) { (void)widget.GetAbsPos(); });
}

// The removal is carried out by the next updates.
std::string LeaveToMenu(k7::SavedGame& game) {
    const std::string saved = WriteSavedGameBytes(game);
    if (game.state && game.state->GetParent() == game.root.get()) game.root->RemoveWidget(game.state.get());
    PlaySavedGame(game, 5);
    return saved;
}

// Those removed but not purged yet too.
void ReleaseSavedGame(k7::SavedGame& game) {
    std::vector<std::shared_ptr<wv::gui::CBaseWidget>> compositions;
    for (const std::shared_ptr<wv::gui::CBaseWidget>& top :
         {std::shared_ptr<wv::gui::CBaseWidget>(game.root), std::shared_ptr<wv::gui::CBaseWidget>(game.state)}) {
        if (!top) continue;
        ForEachWidget(top, [&](wv::gui::CBaseWidget& widget) {
            if (dynamic_cast<wv::gui::CWidgetComposition*>(&widget)) compositions.push_back(widget.shared_from_this());
        });
    }
    for (const auto& composition : compositions)
        static_cast<wv::gui::CWidgetComposition&>(*composition).ClearWidgets();
}

std::shared_ptr<k7::CGame> GameScreen(wv::lua::CLua* machine) {
    auto screen = std::make_shared<k7::CGame>();
    screen->SetId("game");
    screen->SetLuaMachine(machine);
    screen->SetUpdateHandler("game_update");
    screen->SetKeyHandler("game_key");
    screen->SetActionHandler("on_game_menu", "menu", "pressed");
    auto part = [&](const std::shared_ptr<wv::gui::CBaseWidget>& widget, const char* id, Brisk::FRect at) {
        widget->SetId(id);
        widget->MoveTo(at.x, at.y);
        widget->Resize(at.width, at.height);
        screen->AddWidget(widget);
    };
    part(std::make_shared<k7::CStripeArea>(), "stripes", Brisk::FRect(16, 16, 576, 448));
    part(std::make_shared<k7::CPipeline>(), "pipeline", Brisk::FRect(16, 488, 576, 64));
    part(std::make_shared<k7::CDiscard>(), "discard", Brisk::FRect(632, 472, 128, 128));
    part(std::make_shared<k7::CMenuButton>(), "menu", Brisk::FRect(624, 127, 70, 40));
    auto cursor = std::make_shared<k7::CCursor>();
    cursor->SetLayer(wv::gui::kLayerAlwaysOnTop);
    part(cursor, "cursor", Brisk::FRect(0, 0, 800, 600));
    return screen;
}

}  // namespace fuzzgame

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzzgame::SetUpGameData(&k7::RegisterGameLuaApi)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    k7::SavedGame game;
    try {
        ReadSavedGameBytes(std::string(reinterpret_cast<const char*>(data), size), game);
    } catch (const std::exception&) {
        return 0;
    }
    using namespace fuzzgame;
    PlaySavedGame(game, 150);
    SwitchScreenMode(game);
    PlaySavedGame(game, 150);
    const std::string saved = LeaveToMenu(game);
    ReleaseSavedGame(game);

    // Continue: what the game saved reads back, and plays on.
    k7::SavedGame again;
    try {
        ReadSavedGameBytes(saved, again);
    } catch (const std::exception&) {
        __builtin_trap();
    }
    PlaySavedGame(again, 100);
    SwitchScreenMode(again);
    ReleaseSavedGame(again);
    return 0;
}
