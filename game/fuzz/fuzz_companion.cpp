// libFuzzer target: a saved game's ".lua" companion (the scripts' state
// beside it) on arbitrary text, taken in as Continue takes it and played.
//
// The game as it ships runs once per process (FuzzedGame.h). A game is
// started, played a little and saved without a copy of its companion
// inside, so that the text beside it is what the scripts read.
// Each input is written as that companion and the saved game is loaded
// (CApplication::LoadState: "init_game", then "lua_load" with all it calls).
// A game it takes is played for a while, so that the scripts use what they
// read (the timers, the satisfaction, a pending life scene, the hints), then
// left for the menu, which saves it, and loaded again.
//
// A file refused with one box, whose reason on standard error tells what its
// script state holds, is fine.
// A fault: any other box (a script error, "Lua Error!"; the scripts stopped
// at their bound, which means they would have hung), a box while a taken
// game plays, or a game the game saved itself being refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/app/CApplication.h"
#include "game/app/CGame.h"
#include "game/fuzz/FuzzedGame.h"

namespace {

namespace fs = std::filesystem;

// Kept until the process ends: the game goes with the process.
fuzzgame::FuzzedGame* gGame = nullptr;
std::string gSavedGame;  // the saved game's file, without a copy of its companion

void StartGame() {
    gGame = new fuzzgame::FuzzedGame("fuzz_companion");
    fuzzgame::FuzzedGame& game = *gGame;
    game.Run("shipped_lua_save = lua_save  function lua_save(file) end");
    game.App().SaveState(game.Save());
    game.Run("lua_save = shipped_lua_save  g_game:SetNeedSaving(false)  show_menu()");
    game.Steps(3);
    gSavedGame = game.Read(game.SavePath());
    if (gSavedGame.empty() || !game.MenuShows() || !game.Boxes().empty()) game.Fault("the game could not be saved");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgame::FuzzedGame& game = *gGame;
    const std::string companion(reinterpret_cast<const char*>(data), size);
    const std::string& path = game.SavePath();
    std::srand(1);
    std::error_code ignored;
    fs::remove("saves/hints.txt", ignored);
    game.Write(path, gSavedGame);
    game.Write(path + ".lua", companion);
    game.ClearBoxes();

    const std::string said = fuzzgame::StandardErrorOf([&] { game.App().LoadState(game.Save()); });
    if (!game.Game()) {
        const auto& boxes = game.Boxes();
        if (boxes.size() != 1 || boxes[0].caption != "Message" ||
            boxes[0].text.find("The saved game \"" + path + "\" is damaged.") != 0 ||
            said.find("its script state \"" + path + ".lua\" holds ") == std::string::npos)
            game.Fault("the saved game was not taken, and not refused for what its script state holds");
        if (fs::exists(path) || !game.MenuShows())
            game.Fault("a refused saved game stayed, or the menu did not come back");
        game.RemoveSetAside();
        game.Steps(2);
        if (game.Boxes().size() != 1) game.Fault("a box after the refusal");
        return 0;
    }
    if (!game.Boxes().empty()) game.Fault("a box while the saved game was taken");

    // The scripts use what they read; Menu saves the game.
    game.Steps(60);
    game.Run("show_menu()");
    game.Steps(2);
    if (!game.Boxes().empty() || !game.MenuShows()) game.Fault("a box while the game played or was saved");

    // What the game saved itself reads back.
    game.App().LoadState(game.Save());
    if (!game.Game() || !game.Boxes().empty()) game.Fault("the game's own save of what it took was refused");
    game.Steps(5);
    game.Run("g_game:SetNeedSaving(false)  show_menu()");
    game.Steps(2);
    if (!game.Boxes().empty() || !game.MenuShows()) game.Fault("a box after the game's own save was taken");
    return 0;
}
