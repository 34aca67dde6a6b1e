#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace wv {

// Base64 with the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/";
// "=" fills an incomplete last group), as the strings file and the online
// score exchange use it.

// Decodes `length` bytes of `data` into `bytes`, which is sized to the result.
// Every byte outside the 64 characters of the alphabet is skipped ("=", line
// breaks, blanks, bytes of the upper half). n characters give (n / 4) x 3
// bytes, plus 2 when n % 4 is 3, plus 1 when it is 2. Returns whether as many
// bytes were written as `bytes` holds.
bool Base64Decode(const char* data, size_t length, std::vector<unsigned char>& bytes);
// Decodes a C string; the result ends before the first zero byte decoded.
// A null pointer decodes to an empty text.
std::string Base64DecodeString(const char* text);
// Four characters for every three bytes; "\r\n" after every 64 characters,
// also at the very end when the output fills its last line exactly.
std::string Base64Encode(const void* data, size_t length);
std::string Base64EncodeString(const std::string& text);

// UTF-8 to the game's code page (Windows-1252) and back. A malformed UTF-8
// sequence, a character the code page lacks and a byte the code page leaves
// undefined each become one "?". Texts of any length are converted whole.
std::string Utf8ToAnsi(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);

}  // namespace wv
