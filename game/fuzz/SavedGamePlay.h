#pragma once
// A saved game played on its own widget tree, without the application, for
// the tests that feed it saved games of their own (SavedGamePlay.cpp): it is
// read as the game reads the archive of "saves\<number>", played as after
// Continue with the game's Lua interface on its machine but no script loaded
// beyond the list of what a saved game may hold and name (FuzzGameData.h:
// the handlers are missing, and what the widgets do by themselves is what
// runs), and left through Menu, whose save must read back. The saved-game
// fuzz target plays the same files in the whole game (fuzz_savegame.cpp).
#include <memory>
#include <string>

#include "game/app/AppArchive.h"

// Reads a saved game's archive as the game does; throws what the reader
// throws, leaving nothing behind.
void ReadSavedGameBytes(const std::string& bytes, k7::SavedGame& game);

namespace fuzzgame {

// Plays a saved game that was read as the game would after Continue, on an
// 800 x 600 screen, for `steps` updates of 10 ms (with pointer presses, a
// key, a frame drawn every tenth update).
void PlaySavedGame(k7::SavedGame& game, int steps);
// The screen mode changes: every widget works out where it lies on the
// screen through its parents.
void SwitchScreenMode(k7::SavedGame& game);
// Menu: the game is saved, then leaves the screen. Returns the save.
std::string LeaveToMenu(k7::SavedGame& game);
// Lets every composition's children go, so that nothing that holds itself
// is left behind.
void ReleaseSavedGame(k7::SavedGame& game);
// A game screen as a saved game must hold it (scripts\saved_functions.lua):
// its parts (the well, deploying one stripe, the conveyor, the door, the
// Menu button and the cursor, without pictures) and its key and Menu
// handlers, on `machine`.
std::shared_ptr<k7::CGame> GameScreen(wv::lua::CLua* machine);
// Reads `bytes`, plays them (3 s, with a switch of the screen mode), leaves
// through Menu and reads that save back, playing it a second. Returns what
// refused the first reading ("not even the first reading: " and the reason)
// or the save, or "" when both read.
std::string PlayedSaveRefusal(const std::string& bytes);

}  // namespace fuzzgame
