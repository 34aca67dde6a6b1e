#pragma once
// The look shared by every generated picture: palette, sizes and the screen
// layout the backgrounds are drawn for. STYLE.md explains the choices.
#include "tools/contentgen/Canvas.h"

namespace contentgen {
namespace style {

// Sandstone: walls, stripes, frames.
inline constexpr Color kSandHigh = Color::Hex(0xF4E2B8);
inline constexpr Color kSand = Color::Hex(0xDDBB82);
inline constexpr Color kSandMid = Color::Hex(0xC29A60);
inline constexpr Color kSandDark = Color::Hex(0x8E6B3F);
inline constexpr Color kSandDeep = Color::Hex(0x54391F);
// Lapis: buttons, the night sky, the play well.
inline constexpr Color kLapisHigh = Color::Hex(0x5A88E0);
inline constexpr Color kLapis = Color::Hex(0x28489E);
inline constexpr Color kLapisDark = Color::Hex(0x152B68);
inline constexpr Color kLapisDeep = Color::Hex(0x0B1636);
// Turquoise: glows, highlights, the hover state.
inline constexpr Color kTurquoiseHigh = Color::Hex(0x9AF2E4);
inline constexpr Color kTurquoise = Color::Hex(0x2FBFAE);
inline constexpr Color kTurquoiseDark = Color::Hex(0x167A70);
// Gold: rims, trims, coins, the title.
inline constexpr Color kGoldHigh = Color::Hex(0xFFF1B8);
inline constexpr Color kGold = Color::Hex(0xF2C14E);
inline constexpr Color kGoldMid = Color::Hex(0xD0962A);
inline constexpr Color kGoldDark = Color::Hex(0x85550F);
// Ink: outlines and carved marks; ivory: text.
inline constexpr Color kInk = Color::Hex(0x24160C);
inline constexpr Color kIvory = Color::Hex(0xFFF7E3);
inline constexpr Color kCarnelian = Color::Hex(0xD2452F);

// The colours the game tints the (white) shape pictures with.
inline constexpr Color kShapeTints[] = {
    Color::Hex(0xE8503A),  // carnelian red
    Color::Hex(0x3F7CF0),  // lapis blue
    Color::Hex(0x26C6B3),  // turquoise
    Color::Hex(0xF5C53A),  // sun gold
    Color::Hex(0x5BC24A),  // malachite green
    Color::Hex(0xA063E0),  // amethyst purple
    Color::Hex(0xF58A2E),  // coral orange
};
inline constexpr const char* kShapeTintNames[] = {"carnelian", "lapis",   "turquoise", "gold",
                                                   "malachite", "amethyst", "coral"};

// One part of a stripe; every shape, hole, border and mask picture too.
inline constexpr int kPart = 64;
// Shapes and holes fit a square of this size centred in the part, leaving
// the rows above and below for the hieroglyphs.
inline constexpr int kShapeBox = 40;
// Hieroglyph strip: kGlyphCount cells of kGlyphWidth x kGlyphHeight, drawn
// two per part at kGlyphOffset from the top and bottom edges.
inline constexpr int kGlyphCount = 8;
inline constexpr int kGlyphWidth = 32;
inline constexpr int kGlyphHeight = 10;
inline constexpr int kGlyphOffset = 2;

// The game screen (800 x 600) the game background is drawn for.
inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;
struct Box {
    int x, y, w, h;
};
inline constexpr Box kStripeArea = {16, 16, 576, 448};  // 9 parts wide, 7 high
inline constexpr Box kPipeline = {16, 488, 576, 64};
inline constexpr Box kSidePanel = {608, 16, 176, 568};
inline constexpr Box kScorePlaque = {620, 28, 152, 92};
inline constexpr Box kDiscard = {632, 472, 128, 96};  // the door's rest place
// Menu: title band and the column of large buttons.
inline constexpr Box kMenuTitle = {150, 74, 500, 96};
inline constexpr Box kMenuButtons = {290, 250, 220, 300};
// Loading screen: the bar's trough and the bar inside it.
inline constexpr Box kLoadingTrough = {196, 516, 408, 32};
inline constexpr Box kLoadingBar = {200, 520, 400, 24};
// The top of the game's name on the loading screen, centred across it.
inline constexpr int kLoadingTitleTop = 96;

}  // namespace style
}  // namespace contentgen
