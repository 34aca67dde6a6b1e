#pragma once
#include "tools/contentgen/AssetSet.h"

namespace contentgen {

// The shop and the amulets in play: the feather amulet, the shop's window and
// its item buttons, the amulet place's frame, bar and slots, and the particle
// pictures (coin sparkle, spark, star), and the three gift pictures.
//
// Five-state sheets (normal, over, down, disabled, bought) side by side.
constexpr int kShopButtonWidth = 120, kShopButtonHeight = 100;
constexpr int kAmuletSlotSize = 38;
constexpr int kShopWidth = 720, kShopHeight = 400;
constexpr int kAmuletFrameWidth = 172, kAmuletFrameHeight = 112;
constexpr int kAmuletBarWidth = 20, kAmuletBarHeight = 84;
constexpr int kGiftPictureSize = 18;
Canvas FeatherAmulet();
Canvas ShopSheet(int width, int height);
Canvas AmuletBar();
Canvas CoinSparkle();
Canvas Spark();
Canvas Star();
Canvas GiftLotus();
Canvas GiftFood();
Canvas GiftAroma();

void MakeProgressPieces(AssetSet& set);

}  // namespace contentgen
