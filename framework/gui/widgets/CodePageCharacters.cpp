#include "framework/gui/widgets/CodePageCharacters.h"

#include <array>

#include "platform/CodePage.h"

namespace wv {
namespace gui {

namespace {

std::array<CharClass, 256> BuildTable() {
    std::array<CharClass, 256> table{};
    for (int c = 0; c < 256; ++c) {
        CharClass k = CharClass::Other;
        if (c == ' ') {
            k = CharClass::Blank;
        } else if (c >= '0' && c <= '9') {
            k = CharClass::Digit;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            k = CharClass::Letter;
        } else if (c > 0x20 && c < 0x7F) {
            k = CharClass::Punctuation;
        } else if (c >= 0x80 && c != 0xA0 && platform::Windows1252ToUnicode(static_cast<unsigned char>(c)) != 0) {
            // The upper half: letters (with the ligatures and the ordinal
            // indicators), everything else that is defined and visible is
            // punctuation; the no-break space is no character to type.
            switch (c) {
                case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
                case 0xAA: case 0xB5: case 0xBA:
                    k = CharClass::Letter;
                    break;
                default:
                    k = (c >= 0xC0 && c != 0xD7 && c != 0xF7) ? CharClass::Letter : CharClass::Punctuation;
            }
        }
        table[size_t(c)] = k;
    }
    return table;
}

}  // namespace

CharClass ClassifyCodePageChar(unsigned char c) {
    static const std::array<CharClass, 256> table = BuildTable();
    return table[c];
}

}  // namespace gui
}  // namespace wv
