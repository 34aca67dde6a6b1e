/*
 * Byte-string helpers: trimming and case mapping passed on to the platform's ASCII routines, digit
 * grouping, case-insensitive search, and hand-written integer and decimal parsers that accept only
 * digits, a leading "-", and a "0x" prefix or a single ".". The printf-style formatting tries a
 * small stack buffer first and formats a second time only when the text is longer.
 */
#include "engine/base/StringUtils.h"

#include <cstdint>
#include <cstdio>

#include "platform/AsciiText.h"

namespace Brisk {
namespace {

// Where the digits of a number begin: after a leading "-", which sets `negative`.
inline size_t SkipSign(const std::string& text, bool& negative) {
    negative = !text.empty() && text[0] == '-';
    return negative ? 1 : 0;
}

}  // namespace

std::string TrimString(const std::string& text) { return platform::AsciiTrim(text); }

std::string UpperCase(const std::string& text) { return platform::AsciiUpper(text); }

std::string LowerCase(const std::string& text) { return platform::AsciiLower(text); }

std::string CommaSeparate(int64_t value) {
    if (value < 0) return std::string();
    const std::string digits = std::to_string(value);
    std::string result;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before digit i when the digits left, size - i, are a multiple of three. For
        // "1234567" that is before i = 1 (6 left) and i = 4 (3 left), giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) result += ',';
        result += digits[i];
    }
    return result;
}

int FindNoCase(const std::string& text, const std::string& pattern) {
    const size_t pos = LowerCase(text).find(LowerCase(pattern));
    return pos == std::string::npos ? -1 : int(pos);
}

bool ParseInteger(const std::string& text, int& value) {
    value = 0;
    if (text.empty()) return false;
    bool negative;
    size_t i = SkipSign(text, negative);
    // Accumulated unsigned, so that overflow wraps instead of being undefined.
    uint32_t v = 0;
    unsigned base = 10;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = unsigned(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = unsigned(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = unsigned(c - 'A' + 10);
        } else if ((c == 'x' || c == 'X') && i == 1 && v == 0 && base == 10) {
            base = 16;
            continue;
        } else {
            value = 0;
            return false;
        }
        v = v * base + digit;
    }
    // Negation and the conversion to int32_t both work modulo 2^32, so "4294967295" yields -1.
    if (negative) v = 0u - v;
    value = int32_t(v);
    return true;
}

bool ParseDouble(const std::string& text, double& value) {
    value = 0;
    if (text.empty()) return false;
    bool negative;
    size_t i = SkipSign(text, negative);
    double v = 0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (i < text.size()) {  // at the "."
        // Each fraction digit is weighted by a power of 0.1 built by repeated multiplication:
        // "3.25" is 3 + 2*0.1 + 5*0.01. For ".", both loops are empty and the result is 0.
        double f = 0.1;
        for (++i; i < text.size(); ++i) {
            const char c = text[i];
            if (c < '0' || c > '9') return false;
            v += (c - '0') * f;
            f *= 0.1;
        }
    }
    value = negative ? -v : v;
    return true;
}

std::string FormatStringV(const char* format, va_list args) {
    char small[160];
    va_list copy;
    va_copy(copy, args);
    // A va_list can be used only once, so each pass formats from its own copy and leaves `args`
    // intact for the second pass.
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) return std::string();
    if (size_t(needed) < sizeof small) return std::string(small, size_t(needed));
    // The C library tells the length it needs: format once more into a buffer
    // of exactly that size, so no result is ever cut short.
    std::string result(size_t(needed), '\0');
    va_copy(copy, args);
    // The size of needed + 1 lets vsnprintf write its terminating zero into the string's own
    // terminator slot.
    std::vsnprintf(&result[0], result.size() + 1, format, copy);
    va_end(copy);
    return result;
}

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

}  // namespace Brisk
