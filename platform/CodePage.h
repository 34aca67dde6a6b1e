#pragma once
#include <cstdint>
#include <string>

namespace platform {

// The game's code page, Windows-1252, against Unicode and UTF-8. One table
// serves every conversion of the program.

// The Unicode code point of a byte of the code page; 0 for the five bytes
// that the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
uint32_t Windows1252ToUnicode(unsigned char byte);
// The code page's byte for a code point; -1 when the code page has none.
int UnicodeToWindows1252(uint32_t codePoint);

// Reads one UTF-8 sequence of `text` at `pos` and moves `pos` past it. False
// for a malformed sequence (a stray or missing continuation byte, an overlong
// form, a surrogate, a value beyond U+10FFFF, a byte never used in UTF-8):
// then `pos` moves past the longest start that could still have become a
// character, at least one byte, so the next read begins at the first byte that
// broke the sequence.
bool NextUtf8(const std::string& text, size_t& pos, uint32_t& codePoint);

// UTF-8 to the code page. A malformed sequence, and a character the code page
// lacks, becomes `replacement` once; a negative replacement drops it.
std::string Utf8ToWindows1252(const std::string& utf8, int replacement);
// The code page to UTF-8. An undefined byte becomes the code point
// `replacement` (at most U+FFFF); 0 drops it.
std::string Windows1252ToUtf8(const std::string& text, uint32_t replacement);
// A game text as UTF-8 (for the terminal, SDL): as it stands when it is
// well-formed UTF-8 already, else read as the code page (an undefined byte
// becomes U+FFFD).
std::string GameTextToUtf8(const std::string& text);

}  // namespace platform
