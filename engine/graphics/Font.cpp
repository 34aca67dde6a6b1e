/*
 * Gives the Font interface its base behaviour: the metrics return the stored fields, with descent
 * and line spacing derived from the height, while measuring and drawing do nothing until a derived
 * font overrides them.
 */
#include "engine/graphics/Font.h"

namespace Brisk {

Font::~Font() = default;

int Font::GetAscent() const { return mAscent; }
int Font::GetAscentPadding() const { return mAscentPadding; }
int Font::GetDescent() const { return mHeight - mAscent; }
int Font::GetHeight() const { return mHeight; }
int Font::GetLineSpacingOffset() const { return mLineSpacingOffset; }
int Font::GetLineSpacing() const { return mHeight + mLineSpacingOffset; }

int Font::StringWidth(const std::string&) { return 0; }

// Goes through StringWidth, so a font overriding only that also measures single characters.
int Font::CharWidth(char c) { return StringWidth(std::string(1, c)); }

int Font::CharWidthKern(char c, char) { return CharWidth(c); }

void Font::DrawString(Graphics*, int, int, const std::string&, const Color&, const Rect&) {}

void Font::DrawStringPlain(Graphics*, int, int, const std::string&, const Rect&) {}

}  // namespace Brisk
