#pragma once
#include "tools/contentgen/AssetSet.h"

namespace contentgen {

// The 800 x 600 backgrounds: the menu (a temple gate at dusk), the loading
// screen (the same dusk with the bar's trough) and the game screen (the
// stripe well, the conveyor and the side panel with the discard's doorway,
// at the places style::kStripeArea and its neighbours give).
Canvas MenuBackground();
Canvas LoadingBackground(const Canvas* logo);
Canvas GameBackground();

// `logo` is the game's name for the loading screen.
void MakeBackgrounds(AssetSet& set, const Canvas& logo);

}  // namespace contentgen
