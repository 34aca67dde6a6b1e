#pragma once
#include <string>

#include "tools/contentgen/AssetSet.h"

namespace contentgen {

// The image fonts: "title" (bold, gold, for headings and big buttons),
// "body" (white, tinted by the game, for everything else) and "table" (the
// body font's condensed cut, for the high-score table, whose rows hold a
// whole player's name beside the score and the level).
FontStyle TitleFontStyle(const std::string& fontFolder);
FontStyle BodyFontStyle(const std::string& fontFolder);
FontStyle TableFontStyle(const std::string& fontFolder);

// The game's name as a picture for the title cartouche: large gold letters
// with a dark outline and a warm glow.
Canvas Logo(const std::string& fontFolder, const std::string& name);

// The game's name as Logo draws it.
Canvas GameLogo(const std::string& fontFolder);

void MakeFonts(AssetSet& set, const std::string& fontFolder);

}  // namespace contentgen
