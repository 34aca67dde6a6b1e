#include "game/core/PlayerText.h"

namespace k7 {

namespace {

bool IsControl(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

bool IsBlankOrControl(char c) { return c == ' ' || IsControl(c); }

}  // namespace

std::string HoldText(const std::string& text, size_t maxBytes) {
    std::string held = text.substr(0, maxBytes);
    for (char& c : held)
        if (IsControl(c)) c = ' ';
    return held;
}

bool IsHeldText(const std::string& text, size_t maxBytes) {
    if (text.size() > maxBytes) return false;
    for (char c : text)
        if (IsControl(c)) return false;
    return true;
}

std::string PlayerName(const std::string& name) {
    // Blanks in front go before the cut, so that they take no room from the
    // name; only the name's first bytes are copied, however long it is.
    size_t first = 0;
    while (first < name.size() && IsBlankOrControl(name[first])) ++first;
    std::string held = HoldText(name.substr(first, kMaxPlayerNameBytes), kMaxPlayerNameBytes);
    while (!held.empty() && held.back() == ' ') held.pop_back();
    return held;
}

bool IsPlayerName(const std::string& name) { return name.size() <= kMaxPlayerNameBytes && PlayerName(name) == name; }

}  // namespace k7
