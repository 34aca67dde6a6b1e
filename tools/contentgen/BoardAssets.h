#pragma once
#include "tools/contentgen/AssetSet.h"

namespace contentgen {

// The board's other pieces: the discard's door and the glow behind it, the
// bonus glow and coin, the wildcard's scepter and gem, and the amulets.
constexpr int kDoorWidth = 128;
constexpr int kDoorHeight = 96;
Canvas Door();
Canvas DoorGlow();
Canvas BonusGlow();
Canvas BonusCoin();
Canvas Scepter();
Canvas Gem();
// Gold work: a dark edge, a gold fill (lightest at `top`) and a rounded bevel.
void Gold(Canvas& c, const Mask& shape, float top, float bottom, float bevel = 2.5f);
// The gold disc and lapis field every amulet is drawn on.
Canvas AmuletBlank();
constexpr int kAmuletCount = 4;
const char* AmuletName(int index);
Canvas Amulet(int index);

void MakeBoardPieces(AssetSet& set);

}  // namespace contentgen
