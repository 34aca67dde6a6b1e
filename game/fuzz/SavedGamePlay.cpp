// The saved-game play of the tests (SavedGamePlay.h): a saved game read as
// the game reads the archive of "saves\<number>", played on its own widget
// tree without the application, and left through Menu.
#include "game/fuzz/SavedGamePlay.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "game/app/AppArchive.h"
#include "game/fuzz/FuzzGameData.h"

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
    // The well in play: it deploys a stripe (without holes, so without a picture).
    auto area = std::make_shared<k7::CStripeArea>();
    auto stripe = std::make_shared<k7::CStripe>(40);
    stripe->Resize(576, 32);
    area->InsertStripe(stripe);
    area->StartPlay();
    part(area, "stripes", Brisk::FRect(16, 16, 576, 448));
    part(std::make_shared<k7::CPipeline>(), "pipeline", Brisk::FRect(16, 488, 576, 64));
    part(std::make_shared<k7::CDiscard>(), "discard", Brisk::FRect(632, 472, 128, 128));
    part(std::make_shared<k7::CMenuButton>(), "menu", Brisk::FRect(624, 127, 70, 40));
    auto cursor = std::make_shared<k7::CCursor>();
    cursor->SetLayer(wv::gui::kLayerAlwaysOnTop);
    part(cursor, "cursor", Brisk::FRect(0, 0, 800, 600));
    return screen;
}

std::string PlayedSaveRefusal(const std::string& bytes) {
    k7::SavedGame game;
    try {
        ReadSavedGameBytes(bytes, game);
    } catch (const std::exception& e) {
        return std::string("not even the first reading: ") + e.what();
    }
    PlaySavedGame(game, 150);
    SwitchScreenMode(game);
    PlaySavedGame(game, 150);
    const std::string saved = LeaveToMenu(game);
    ReleaseSavedGame(game);
    k7::SavedGame again;
    try {
        ReadSavedGameBytes(saved, again);
    } catch (const std::exception& e) {
        return e.what();
    }
    PlaySavedGame(again, 100);
    SwitchScreenMode(again);
    ReleaseSavedGame(again);
    return "";
}

}  // namespace fuzzgame

