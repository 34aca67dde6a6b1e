/*
 * Case folding, trimming and case-blind comparison of byte strings, built on the one-character
 * AsciiLower and AsciiUpper of the header, so bytes outside 'A'-'Z' and 'a'-'z' pass unchanged.
 */
#include "platform/AsciiText.h"

namespace platform {

std::string AsciiLower(std::string text) {
    for (char& c : text) c = AsciiLower(c);
    return text;
}

std::string AsciiUpper(std::string text) {
    for (char& c : text) c = AsciiUpper(c);
    return text;
}

std::string AsciiTrim(std::string_view text, std::string_view whiteSpace) {
    const size_t begin = text.find_first_not_of(whiteSpace);
    if (begin == std::string_view::npos) return std::string();
    const size_t end = text.find_last_not_of(whiteSpace);
    // `end` points at the last kept byte, hence the +1: "␠ab␠" gives begin 1 and end 2, so the
    // length is 2.
    return std::string(text.substr(begin, end - begin + 1));
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

}  // namespace platform
