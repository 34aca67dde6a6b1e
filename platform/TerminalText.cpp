/*
 * Converts game text to UTF-8, then walks it one code point at a time. Control code points are
 * copied as "\xNN" escapes, and all others as their own bytes.
 */
#include "platform/TerminalText.h"

#include <cstdint>
#include <cstdio>

#include "platform/CodePage.h"

namespace platform {
namespace {

void AppendEscaped(const std::string& bytes, std::string& out) {
    char hex[5];
    for (char c : bytes) {
        // A C1 control such as U+0085 is two UTF-8 bytes, C2 85, and becomes "\xC2\x85". Four
        // characters plus the terminator fill hex.
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        out += hex;
    }
}

}  // namespace

std::string SafeTextForTerminal(const std::string& text) {
    const std::string utf8 = GameTextToUtf8(text);
    std::string out;
    out.reserve(utf8.size());
    uint32_t cp = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t start = pos;
        NextUtf8(utf8, pos, cp);  // well-formed: GameTextToUtf8 made it so
        const bool control = (cp < 0x20 && cp != '\n' && cp != '\t') || (cp >= 0x7F && cp <= 0x9F);
        if (control)
            AppendEscaped(utf8.substr(start, pos - start), out);
        else
            out.append(utf8, start, pos - start);
    }
    return out;
}

}  // namespace platform
