#pragma once
// Export names of the game's screen states, its layer widget and its menu button (the player's
// and the profiles' stand in game/core/CoreArchive.h, included here), and the
// contents of a saved game (see
// framework/gui/widgets/WidgetArchive.cpp for the steps that add an archived
// class). Includes the board's archive header: a saved game holds the board.
#include <memory>
#include <vector>

#include "game/app/CAppState.h"
#include "game/app/CGame.h"
#include "game/app/CLuaLayerWidget.h"
#include "game/app/CMainMenu.h"
#include "game/app/CMenuButton.h"
#include "game/board/BoardArchive.h"
#include "game/core/CoreArchive.h"

BOOST_CLASS_EXPORT_KEY2(k7::CAppState, "k7::CAppState")
BOOST_CLASS_EXPORT_KEY2(k7::CMainMenu, "k7::CMainMenu")
BOOST_CLASS_EXPORT_KEY2(k7::CGame, "k7::CGame")
BOOST_CLASS_EXPORT_KEY2(k7::CLuaLayerWidget, "k7::CLuaLayerWidget")
BOOST_CLASS_EXPORT_KEY2(k7::CMenuButton, "k7::CMenuButton")

// Versions (see "Versions" in framework/gui/GuiArchive.h).
BOOST_CLASS_VERSION(k7::CAppState, 0)
BOOST_CLASS_VERSION(k7::CMainMenu, 0)
BOOST_CLASS_VERSION(k7::CGame, 0)
BOOST_CLASS_VERSION(k7::CLuaLayerWidget, 0)
BOOST_CLASS_VERSION(k7::CMenuButton, 0)

namespace k7 {

// A saved game, "saves\<number>": the application's archive flag (written
// false), the root agent with the whole widget tree below it, and the
// current state (normally one of the root agent's children, read back as
// that same object).
struct SavedGame {
    bool archiveFlag = false;
    std::shared_ptr<wv::gui::CBriskWidgetAgent> root;
    std::shared_ptr<CAppState> state;
};

// The three items, in that order, without a record of their own. Reading
// refuses a saved game without a root agent, and one whose screen the player
// could not leave (the rules are at "The way out" in AppArchive.cpp).
void WriteSavedGame(Brisk::ArchiveWriter& ar, const SavedGame& game);
void ReadSavedGame(Brisk::ArchiveReader& ar, SavedGame& game);

// The games of a tree that was read back, in the order reading completed
// them (children before their parent), then the state when it is a game
// outside the tree. They tell their scripts "init_game" once the whole saved
// game has been read.
std::vector<std::shared_ptr<CGame>> GamesReadBack(const SavedGame& game);

}  // namespace k7
