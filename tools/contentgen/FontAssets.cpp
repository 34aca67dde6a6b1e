#include "tools/contentgen/FontAssets.h"

#include "tools/contentgen/Style.h"

namespace contentgen {

FontStyle TitleFontStyle(const std::string& fontFolder) {
    FontStyle s;
    s.facePath = fontFolder + "/DejaVuSans-Bold.ttf";
    s.pixelSize = 34;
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

void MakeFonts(AssetSet& set, const std::string& fontFolder) {
    const std::vector<unsigned char> characters = DefaultCharacters();
    set.AddFont("title", BakeFont(TitleFontStyle(fontFolder), characters), "DejaVu Sans Bold 34 px, gold");
    set.AddFont("body", BakeFont(BodyFontStyle(fontFolder), characters), "DejaVu Sans 17 px, white: takes the tint");
}

}  // namespace contentgen
