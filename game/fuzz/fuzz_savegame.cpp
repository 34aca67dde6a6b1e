// libFuzzer target: a saved game's archive on arbitrary bytes, loaded with
// Continue in the game as it ships and played as a player would.
//
// The game runs once per process (FuzzedGame.h). It is fed the archive
// itself, past the file's own header and checksum, which would stop almost
// every changed input before the reader: each input is written as the
// player's saved game, "saves\<n>", with the game's own framing around it
// (the header, the checksum, and as the script state inside it the one the
// game wrote for a game of its own), so that the reader sees exactly the
// input, and is loaded (CApplication::LoadState: the reader, "init_game",
// then "lua_load" with all it calls).
//
// A file refused: exactly one box, which names the file, the file set
// aside, the menu shows, and nothing else happens after.
// A file taken is played with input for a few seconds, as a player plays:
// the pointer moves and presses over the well, the conveyor, the door, the
// god and amulet places, the shop button and the buttons of the windows
// over the game, keys come (Space, which pauses and
// goes on, Return, Tab, arrows, a letter, a digit, Backspace), and a frame
// is drawn now and then. Oracles:
//  1. no box shows in all of it (the one of a refusal aside);
//  2. then Escape brings the main menu back within 60 updates a press, in
//     at most four presses (a window over the game may take one: the shop
//     closes, the name entry of a high score takes Return once it is ready);
//  3. what the game saved when it was left reads back with Continue without
//     a box, plays on a little and is left again the same way.
// A broken oracle prints what broke and the boxes, and traps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/widgets/CButtonWidget.h"
#include "game/app/CApplication.h"
#include "game/app/CGame.h"
#include "game/core/ArchiveFile.h"
#include "game/fuzz/FuzzGameData.h"
#include "game/fuzz/FuzzedGame.h"
#include "game/progress/CAmuletPlace.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/CShopButton.h"
#include "platform/WindowMessages.h"

namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;

// Updates of 10 ms with input; Escape's bound, in updates a press and
// presses; how long a high score's name entry may take to take keys.
constexpr int kPlayUpdates = 300;
constexpr int kUpdatesPerPress = 60;
constexpr int kPresses = 4;
constexpr int kEntryUpdates = 400;

// Kept until the process ends: the game goes with the process.
fuzzgame::FuzzedGame* gGame = nullptr;
// The script state the game wrote with its own saved game.
std::optional<std::string> gCompanion;

struct Point {
    int x, y;
};

void StartGame() {
    gGame = new fuzzgame::FuzzedGame("fuzz_savegame");
    fuzzgame::FuzzedGame& game = *gGame;
    game.App().SaveState(game.Save());
    game.Run("g_game:SetNeedSaving(false)  show_menu()");
    game.Steps(3);
    std::string archive, error;
    if (!k7::UnsealArchive(game.Read(game.SavePath()), archive, gCompanion, error) || !game.MenuShows() ||
        !game.Boxes().empty())
        game.Fault("the game could not be saved: " + error);
}

// FNV-1a: the input picks the order of the places pressed and when keys come,
// so that the fuzzer tries more than one play.
uint32_t Hash(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Where the player presses, as things lie on the screen now: points over
// the well and the conveyor, the door, the god place, the amulet place and
// its slots, and every button shown (the shop button, a window's buttons
// over the game: the shop's items and its way back, the pause screen's, the
// life scene's) but the game screen's Menu, which would end the play at
// once; and two points off every part, where a press must not matter.
std::vector<Point> Places(const fuzzgame::FuzzedGame& game) {
    std::vector<Point> places;
    auto middle = [&](const wv::gui::CBaseWidget& widget) {
        const Brisk::BriskVector2 at = widget.GetAbsPos();
        const Brisk::FRect r = widget.GetRect();
        places.push_back({int(at.x + r.width / 2), int(at.y + r.height / 2)});
    };
    places.push_back({400, 300});
    places.push_back({5, 595});
    const std::shared_ptr<k7::CGame> screen = game.Game();
    if (!screen) return places;
    for (const char* id : {"stripes", "pipeline"}) {
        const std::shared_ptr<wv::gui::CBaseWidget> part = screen->FindWidget(id);
        if (!part) continue;
        const Brisk::BriskVector2 at = part->GetAbsPos();
        const Brisk::FRect r = part->GetRect();
        for (int i = 0; i < 5; ++i)
            places.push_back({int(at.x + r.width * float(2 * i + 1) / 10.0f),
                              int(at.y + r.height * float((3 * i) % 5 * 2 + 1) / 10.0f)});
    }
    if (const std::shared_ptr<wv::gui::CBaseWidget> door = screen->FindWidget("discard")) middle(*door);
    const std::shared_ptr<wv::gui::CBaseWidget> menu = screen->FindWidget("menu");
    fuzzgame::ForEachWidget(game.App().GetRootAgent(), [&](wv::gui::CBaseWidget& widget) {
        if (dynamic_cast<k7::CAmuletPlace*>(&widget) || dynamic_cast<k7::CGodPlace*>(&widget) ||
            dynamic_cast<k7::CShopButton*>(&widget) ||
            (dynamic_cast<wv::gui::CButtonWidget*>(&widget) && widget.IsVisible() && &widget != menu.get()))
            middle(widget);
    });
    return places;
}

// A player's few seconds of play: the pointer travels from place to place,
// pressing at each (a press on the conveyor picks a shape up, the next one
// drops it), keys come now and then. Stops when the game is left
// (a press on a button that leads to the menu).
void PlayWithInput(const fuzzgame::FuzzedGame& game, uint32_t hash) {
    const size_t first = hash % 64;
    const int keyShift = int((hash >> 8) % 20);
    const struct {
        int update;
        int key;
    } keys[] = {
        {40, vk::kSpace}, {70, vk::kSpace},  {95, 'A'},          {110, vk::kReturn},
        {125, vk::kTab},  {140, vk::kLeft},  {155, vk::kUp},     {170, vk::kBack},
        {185, '1'},       {200, vk::kSpace}, {215, vk::kReturn}, {230, vk::kSpace},
    };
    Point from{400, 300}, to{400, 300};
    for (int update = 0; update < kPlayUpdates && game.Game(); ++update) {
        // Twelve updates from one place to the next, a press on arriving;
        // the places are looked up again at each leg, as windows come and go.
        const int leg = update / 12, step = update % 12;
        if (step == 0) {
            from = to;
            const std::vector<Point> places = Places(game);
            to = places[(first + size_t(leg)) % places.size()];
        }
        if (step == 11) {
            game.Click(to.x, to.y);
        } else if (step % 3 == 0) {
            game.MoveTo(from.x + (to.x - from.x) * step / 11, from.y + (to.y - from.y) * step / 11);
        }
        for (const auto& key : keys)
            if (key.update + keyShift == update) game.Key(key.key);
        game.Steps(1);
        if (update % 10 == 0) game.Draw();
    }
}

// Oracle 2: Escape, pressed as a player presses it, brings the main menu.
void EscapeToMenu(const fuzzgame::FuzzedGame& game, const char* when) {
    for (int press = 0; press < kPresses && !game.MenuShows(); ++press) {
        if (game.Holds("name_entry_pending()")) {
            // A high score's name entry shows after the game's end, takes
            // keys a moment later, and leaves on Return.
            for (int i = 0; i < kEntryUpdates && !game.Holds("high_score_entry_ready(menus.entry)"); ++i)
                game.Steps(1);
            game.Key(vk::kReturn);
        } else {
            game.Key(vk::kEscape);
        }
        for (int i = 0; i < kUpdatesPerPress && !game.MenuShows(); ++i) game.Steps(1);
    }
    if (!game.MenuShows()) game.Fault(std::string("Escape did not bring the menu back ") + when);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgame::FuzzedGame& game = *gGame;
    const std::string& path = game.SavePath();
    std::srand(1);
    std::error_code ignored;
    fs::remove("saves/hints.txt", ignored);
    game.Write(path, k7::SealArchive(std::string(reinterpret_cast<const char*>(data), size), gCompanion));
    game.ClearBoxes();

    game.App().LoadState(game.Save());
    if (!game.Boxes().empty() || !game.Game()) {
        const auto& boxes = game.Boxes();
        if (boxes.size() != 1 || boxes[0].text.find("The saved game \"" + path + "\"") != 0)
            game.Fault("the saved game was neither taken nor refused with one box");
        if (game.Game() || !game.MenuShows()) game.Fault("the menu did not come back after the refusal");
        if (fs::exists(path)) game.Fault("a refused saved game was not set aside");
        game.RemoveSetAside();
        game.Steps(2);
        game.Draw();
        if (game.Boxes().size() != 1 || !game.MenuShows()) game.Fault("something happened after the refusal");
        return 0;
    }

    // Oracle 1 throughout: a game taken shows no box.
    PlayWithInput(game, Hash(data, size));
    if (!game.Boxes().empty()) game.Fault("a box while the saved game was played");
    EscapeToMenu(game, "after the play");
    if (!game.Boxes().empty()) game.Fault("a box while the game was left");

    // Oracle 3: what the game saved reads back (a game that ended has no
    // saved game left, and the file stays away).
    if (!fs::exists(path)) return 0;
    game.App().LoadState(game.Save());
    if (!game.Game() || !game.Boxes().empty()) game.Fault("the game's own save of what it took was refused");
    game.Steps(20);
    game.Draw();
    EscapeToMenu(game, "after the game's own save was taken");
    if (!game.Boxes().empty()) game.Fault("a box after the game's own save was taken");
    game.RemoveSetAside();
    return 0;
}
