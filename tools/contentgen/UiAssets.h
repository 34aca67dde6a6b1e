#pragma once
#include "tools/contentgen/AssetSet.h"

namespace contentgen {

// Interface pieces: button sheets (four cells: normal, over, pressed,
// disabled), the tab sheet (normal, over, pressed, chosen: the tab of what
// is shown is disabled, so its last cell is lit and pressed in), the framed panel and dialog, the cursors and the loading bar.
enum class ButtonState { Normal, Over, Pressed, Disabled, Chosen };
// Cell sizes of the two button sheets.
constexpr int kLargeButtonWidth = 220, kLargeButtonHeight = 54;
constexpr int kSmallButtonWidth = 140, kSmallButtonHeight = 40;
Canvas ButtonCell(int width, int height, ButtonState state);
Canvas ButtonSheet(int width, int height);
Canvas TabSheet(int width, int height);
// A lapis panel in a sandstone and gold frame. Its textures repeat every 64
// pixels, so that a 192 x 192 panel drawn as a nine-part frame (corners of a
// third) stretches to any size without seams.
Canvas Panel(int width, int height);

// The band behind a banner over the well: a translucent deep-lapis ribbon
// with gold edges and a gem at each end, drawn as a nine-part frame (the
// middle third is the same in every column, so it tiles to any width; the
// ends keep their size). Whatever the well holds behind it, the banner's
// gold letters stand on dark.
constexpr int kBannerBackWidth = 168, kBannerBackHeight = 64;
Canvas BannerBack();

// Cursors are drawn centred on the pointer, so each picture's hot spot is its
// centre.
constexpr int kCursorSize = 48;
Canvas CursorArrow();
Canvas CursorHand();
Canvas CursorDrag();
Canvas CursorText();

void MakeInterface(AssetSet& set);

}  // namespace contentgen
