#pragma once
// Where the widgets of a saved game just read stand, for its budget
// (engine/base/SavedGameBudget.h): what the tidying let go is dropped; in the
// tree, what play makes and unmakes passes, by what it is: the stripe area's
// own stripes and the conveyor's, the cursor's and the discard's shapes, each
// with what it holds; the windows made of a template alone (a dialog or its
// shade, opened over a screen and closed again) and hint bubbles, with what
// they hold but stripes; particle widgets whose particles all die soon.
// Everything else stays, wherever it sits: a stripe only passes as one of
// the stripe area's.
#include <memory>
#include <vector>

namespace Brisk {
namespace saved {
class Budget;
}  // namespace saved
}  // namespace Brisk

namespace wv {
namespace gui {
class CBaseWidget;
}  // namespace gui
}  // namespace wv

namespace k7 {

struct SavedGame;

// Settles `budget` for the saved game read into `game`, once it is tidied:
// `letGo` holds the widgets the compositions were removing when it was
// saved, which the tidying let go. Throws ArchiveDamaged when the file asks
// for more than a game holds.
void SettleSavedGameBudget(Brisk::saved::Budget& budget, const SavedGame& game,
                           const std::vector<std::shared_ptr<wv::gui::CBaseWidget>>& letGo);

}  // namespace k7
