/*
 * Converts between Windows-1252 bytes and Unicode through one 32-entry table for bytes 0x80 to
 * 0x9F, with every other byte standing for itself. NextUtf8 decodes and checks one UTF-8 sequence
 * for Utf8ToWindows1252. Windows1252ToUtf8 goes the other way through AppendUtf8. GameTextToUtf8
 * keeps valid UTF-8 and otherwise reads the text as the code page.
 */
#include "platform/CodePage.h"

namespace platform {
namespace {

// Bytes 0x80..0x9F of Windows-1252; 0 where the code page defines nothing.
// Every other byte is its own code point.
const uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The UTF-8 form of a code point of the basic plane, which holds every
// character of the code page.
void AppendUtf8(uint32_t cp, std::string& out) {
    // Only one-, two- or three-byte forms are produced: 0xE9 gives 0xC3 0xA9, from 0xC0|(0xE9>>6)
    // and 0x80|(0xE9&0x3F).
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | ((cp >> 12) & 0x0F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

uint32_t Windows1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

int UnicodeToWindows1252(uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return int(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == codePoint) return 0x80 + i;
    return -1;
}

bool NextUtf8(const std::string& text, size_t& pos, uint32_t& codePoint) {
    // The caller must keep pos inside the text; the first byte is always consumed.
    const unsigned char lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        codePoint = lead;
        return true;
    }
    // The lead byte fixes the length and the range of the first continuation
    // byte, which rules out overlong forms, surrogates and values past U+10FFFF.
    int follow;
    uint32_t cp;
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and leads from 0xF5 up would pass
    // U+10FFFF, so these fail.
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        cp = lead & 0x0F;
        // E0 80 80 would be an overlong zero, so a lead of 0xE0 needs its next byte from 0xA0 up;
        // 0xED is capped at 0x9F to keep out surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return false;
    }
    for (int k = 0; k < follow; ++k) {
        if (pos >= text.size()) return false;
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        // A bad or missing byte returns with pos left on it, so the next read starts there.
        if (c < low || c > high) return false;
        cp = (cp << 6) | (c & 0x3F);
        ++pos;
        low = 0x80;
        high = 0xBF;
    }
    codePoint = cp;
    return true;
}

std::string Utf8ToWindows1252(const std::string& utf8, int replacement) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        uint32_t cp = 0;
        // A malformed sequence and an unmappable character both become -1 here.
        const int code = NextUtf8(utf8, pos, cp) ? UnicodeToWindows1252(cp) : -1;
        if (code >= 0) out += char(code);
        else if (replacement >= 0) out += char(replacement);
    }
    return out;
}

std::string Windows1252ToUtf8(const std::string& text, uint32_t replacement) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        uint32_t cp = Windows1252ToUnicode(byte);
        // An undefined byte becomes the replacement, or is dropped when the replacement is 0; a
        // real zero byte is kept.
        if (cp == 0 && byte != 0) cp = replacement;
        if (cp != 0 || byte == 0) AppendUtf8(cp, out);
    }
    return out;
}

std::string GameTextToUtf8(const std::string& text) {
    uint32_t cp;
    for (size_t pos = 0; pos < text.size();)
        if (!NextUtf8(text, pos, cp)) return Windows1252ToUtf8(text, 0xFFFD);
    return text;
}

}  // namespace platform
