#include "platform/TerminalText.h"

#include <cstdint>
#include <cstdio>

#include "platform/CodePage.h"

namespace platform {
namespace {

bool IsUtf8(const std::string& s) {
    uint32_t cp;
    for (size_t pos = 0; pos < s.size();)
        if (!NextUtf8(s, pos, cp)) return false;
    return true;
}

void AppendEscaped(const std::string& bytes, std::string& out) {
    char hex[5];
    for (char c : bytes) {
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        out += hex;
    }
}

}  // namespace

std::string TextForTerminal(const std::string& text) {
    return IsUtf8(text) ? text : Windows1252ToUtf8(text, 0xFFFD);
}

std::string SafeTextForTerminal(const std::string& text) {
    const std::string utf8 = TextForTerminal(text);
    std::string out;
    out.reserve(utf8.size());
    uint32_t cp = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t start = pos;
        NextUtf8(utf8, pos, cp);  // well-formed: TextForTerminal made it so
        const std::string character = utf8.substr(start, pos - start);
        const bool control = (cp < 0x20 && cp != '\n' && cp != '\t') || (cp >= 0x7F && cp <= 0x9F);
        if (control)
            AppendEscaped(character, out);
        else
            out += character;
    }
    return out;
}

}  // namespace platform
