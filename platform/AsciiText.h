#pragma once
#include <string>
#include <string_view>

namespace platform {

// Case and white space of the "C" locale on byte strings, whatever locale the
// process runs in: only 'A'-'Z' and 'a'-'z' change case, and bytes from 0x80
// up are neither letters nor space, so 8-bit game text passes through as it is.

// The white space of the "C" locale: blank, tab, LF, VT, FF, CR.
inline constexpr char kAsciiWhiteSpace[] = " \t\n\v\f\r";

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::string AsciiLower(std::string text);
std::string AsciiUpper(std::string text);

// `text` without the leading and trailing bytes found in `whiteSpace`.
std::string AsciiTrim(std::string_view text, std::string_view whiteSpace = kAsciiWhiteSpace);

// True when `a` and `b` differ at most in the case of ASCII letters.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

}  // namespace platform
