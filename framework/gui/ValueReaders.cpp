/*
 * Locale-independent converters from text to values for template data. Single numbers go through
 * strtol_l and strtod_l with a cached "C" locale. Values with several fields are scanned left to
 * right by ScanInts or ScanFloats, which stop at the first field that does not parse. Each result
 * is clamped to int or narrowed to float.
 */
#include "framework/gui/ValueReaders.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace wv {
namespace gui {
namespace {

// The "C" locale, for number parsing that ignores the process locale.
locale_t CLocale() {
    // Created once on first use and kept for the life of the process; a zero base locale makes
    // newlocale build the object from scratch.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

int ClampToInt(long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Doubles beyond the float range become infinity of the same sign, so "1e39" reads as HUGE_VALF.
float NarrowToFloat(double d) {
    if (d > FLT_MAX) return HUGE_VALF;
    if (d < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(d);
}

// Reads up to `count` fields as "%i %i ..." does; returns how many were read.
int ScanInts(const std::string& text, int* out, int count) {
    const char* p = text.c_str();
    int read = 0;
    while (read < count) {
        char* end = nullptr;
        // Base 0 takes "0x" as hexadecimal and a leading "0" as octal. strtol_l skips leading
        // blanks, so fields separated by spaces need no extra handling.
        long v = strtol_l(p, &end, 0, CLocale());
        // A field that consumes no characters ends the scan: "1 2 x 4" reads 2 fields, and the
        // caller's defaults stay in the rest.
        if (end == p) break;
        out[read++] = ClampToInt(v);
        p = end;
    }
    return read;
}

// Reads up to `count` fields as "%f %f ..." does; returns how many were read.
int ScanFloats(const std::string& text, float* out, int count) {
    const char* p = text.c_str();
    int read = 0;
    while (read < count) {
        char* end = nullptr;
        double v = strtod_l(p, &end, CLocale());
        if (end == p) break;
        out[read++] = NarrowToFloat(v);
        p = end;
    }
    return read;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

int HexPair(const std::string& text, size_t at) { return HexDigit(text[at]) * 16 + HexDigit(text[at + 1]); }

}  // namespace

int StringToInt(const std::string& text) {
    return ClampToInt(strtol_l(text.c_str(), nullptr, 10, CLocale()));
}

float StringToFloat(const std::string& text) { return NarrowToFloat(strtod_l(text.c_str(), nullptr, CLocale())); }

unsigned int StringToAbsInt(const std::string& text) {
    int v = StringToInt(text);
    // Negating in unsigned arithmetic keeps INT_MIN well defined: -2147483648 gives 2147483648u,
    // which int negation could not hold.
    return v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
}

bool StringToBool(const std::string& text) { return StringToInt(text) != 0; }

Brisk::Rect StringToRect(const std::string& text) {
    int v[4] = {0, 0, 0, 0};
    ScanInts(text, v, 4);
    return Brisk::Rect(v[0], v[1], v[2], v[3]);
}

bool StringToJustification(const std::string& text, justification::Justification& out) {
    if (text == "left") out = justification::Left;
    else if (text == "center") out = justification::Center;
    else if (text == "right") out = justification::Right;
    else return false;
    return true;
}

void StringToColor(const std::string& text, Brisk::Color& color) {
    if (text.empty()) return;
    if (text[0] == 'x') {
        // The hex form needs "x" plus eight digits, so HexPair's reads at offsets 1 to 8 stay
        // inside the text; a shorter text leaves `color` unchanged.
        if (text.size() < 9) return;
        // Two digits per channel, in alpha, red, green, blue order: "xFF102030" gives 255, 16, 32
        // and 48.
        color.alpha = HexPair(text, 1);
        color.red = HexPair(text, 3);
        color.green = HexPair(text, 5);
        color.blue = HexPair(text, 7);
        return;
    }
    int v[4];
    int read = ScanInts(text, v, 4);
    int* channels[4] = {&color.alpha, &color.red, &color.green, &color.blue};
    for (int i = 0; i < read; ++i) *channels[i] = v[i];
}

CInsets StringToInsets(const std::string& text) {
    float v[4] = {0, 0, 0, 0};
    ScanFloats(text, v, 4);
    return CInsets(v[0], v[1], v[2], v[3]);
}

CIntInsets StringToIntInsets(const std::string& text) {
    int v[4] = {0, 0, 0, 0};
    ScanInts(text, v, 4);
    return CIntInsets(v[0], v[1], v[2], v[3]);
}

void StringToPoint(const std::string& text, float& x, float& y) {
    float v[2] = {0, 0};
    ScanFloats(text, v, 2);
    x = v[0];
    y = v[1];
}

}  // namespace gui
}  // namespace wv
