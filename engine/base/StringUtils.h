#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

namespace Brisk {

// Text helpers. All texts are byte strings; character classes and case
// mappings are those of the "C" locale.

// Without leading and trailing white space (blank, tab, LF, VT, FF, CR).
std::string TrimString(const std::string& text);
std::string UpperCase(const std::string& text);
std::string LowerCase(const std::string& text);

// Decimal digits grouped by three with ",": 1234567 gives "1,234,567", 0 gives
// "0"; a negative value gives the empty text. 64-bit, so that byte totals
// beyond 2 GB still show.
std::string CommaSeparate(int64_t value);

// Position of the first case-insensitive occurrence of `pattern` in `text`, or
// -1. An empty pattern is found at 0 (also in an empty text).
int FindNoCase(const std::string& text, const std::string& pattern);

// An optionally negative decimal integer, or hexadecimal after "0x"/"0X"
// ("0x1F" gives 31). Any other character fails with value 0. Values beyond the
// int range wrap around (modulo 2^32).
bool ParseInteger(const std::string& text, int& value);

// An optionally negative decimal number with an optional fraction ("3.25",
// "-0.5", "." is 0). No exponent, no "+". Failure leaves value 0.
bool ParseDouble(const std::string& text, double& value);

// printf-style formatting of any length. The format must be a text fixed in the
// program, never data.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace Brisk
