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
constexpr int kAmuletCount = 4;
const char* AmuletName(int index);
Canvas Amulet(int index);

void MakeBoardPieces(AssetSet& set);

}  // namespace contentgen
