#pragma once
// Character classes of the game's code page (Windows-1252), the same on every
// system whatever its locale: accented letters are letters.
namespace wv {
namespace gui {

enum class CharClass { Other, Letter, Digit, Punctuation, Blank };

CharClass ClassifyCodePageChar(unsigned char c);

}  // namespace gui
}  // namespace wv
