/*
 * Sets up the three font styles the game uses and bakes them, with the logo, into the asset set.
 * The table style is the body style with another face. The logo bakes only the letters of the name
 * it is given. It draws them onto a padded canvas, paints a gold glow behind the letters' full
 * coverage, then draws the letters over the glow.
 */
#include "tools/contentgen/FontAssets.h"

#include "tools/contentgen/Effects.h"
#include "tools/contentgen/Style.h"

namespace contentgen {

FontStyle TitleFontStyle(const std::string& fontFolder) {
    FontStyle s;
    s.facePath = fontFolder + "/DejaVuSans-Bold.ttf";
    s.pixelSize = 30;
    // BakeFont stretches these stops from the cap height down to the baseline, so 0.0 is the top
    // of the capitals and 1.0 is the baseline.
    s.fill = {{0.0f, style::kGoldHigh}, {0.55f, style::kGold}, {1.0f, style::kGoldMid}};
    s.outline = 2.2f;
    s.outlineColor = Color::Hex(0x2A1606);
    s.shadowDx = 2;
    s.shadowDy = 3;
    s.shadowBlur = 1.5f;
    s.shadowColor = Color::Hex(0x000000, 0.55f);
    return s;
}

FontStyle BodyFontStyle(const std::string& fontFolder) {
    FontStyle s;
    s.facePath = fontFolder + "/DejaVuSans.ttf";
    s.pixelSize = 17;
    s.fill = {{0.0f, Color::Hex(0xFFFFFF)}};
    s.outline = 1.2f;
    s.outlineColor = Color::Hex(0x1E120A, 0.9f);
    s.shadowDx = 1;
    s.shadowDy = 1;
    s.shadowBlur = 0.8f;
    s.shadowColor = Color::Hex(0x000000, 0.5f);
    return s;
}

FontStyle TableFontStyle(const std::string& fontFolder) {
    // Copies every body setting, outline and shadow included, so only the face differs.
    FontStyle s = BodyFontStyle(fontFolder);
    s.facePath = fontFolder + "/DejaVuSansCondensed.ttf";
    return s;
}

Canvas Logo(const std::string& fontFolder, const std::string& name) {
    FontStyle s = TitleFontStyle(fontFolder);
    s.pixelSize = 64;
    s.outline = 3.5f;
    s.shadowDx = 3;
    s.shadowDy = 4;
    s.shadowBlur = 2.5f;
    // Only the name's own characters are baked, so any character the face lacks makes BakeFont
    // throw.
    const std::vector<unsigned char> letters(name.begin(), name.end());
    const BakedFont font = BakeFont(s, letters);
    const int pad = 12;
    Canvas text(TextWidth(font, name), font.picture.Height());
    // Passing the font's ascent as the baseline puts the top of the glyph cells at row 0 of
    // `text`.
    DrawText(text, font, 0, font.ascent, name);
    Canvas logo(text.Width() + 2 * pad, text.Height() + 2 * pad);
    Mask shape(logo.Width(), logo.Height());
    // The mask is the whole text picture's alpha, so outline and shadow glow too. The 12-pixel pad
    // leaves room for the spread of 4 and the blur of 5 before the canvas edge cuts the glow.
    shape.Paste(text.Alpha(), pad, pad);
    OuterGlow(logo, shape, 4, 5, style::kGold.WithAlpha(0.45f));
    logo.Draw(text, pad, pad);
    return logo;
}

Canvas GameLogo(const std::string& fontFolder) { return Logo(fontFolder, "Zelq"); }

void MakeFonts(AssetSet& set, const std::string& fontFolder) {
    const std::vector<unsigned char> characters = DefaultCharacters();
    set.AddFont("title", BakeFont(TitleFontStyle(fontFolder), characters), "DejaVu Sans Bold 30 px, gold");
    set.AddFont("body", BakeFont(BodyFontStyle(fontFolder), characters), "DejaVu Sans 17 px, white: takes the tint");
    set.AddFont("table", BakeFont(TableFontStyle(fontFolder), characters),
                "DejaVu Sans Condensed 17 px, white: the high-score table");
    set.AddPicture("images/logo.png", GameLogo(fontFolder), "the game's name for the menu's cartouche");
}

}  // namespace contentgen
