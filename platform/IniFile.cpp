/*
 * Parses ini text into a map of sections, each a map of keys to strings. Section and key names are
 * lower-cased both when parsed and at every look-up, so case never matters. Load reads the file
 * and hands it to Parse; GetString and Has only look up, and GetInt reads an integer out of the
 * stored string.
 */
#include "platform/IniFile.h"

#include "platform/AsciiText.h"
#include "platform/DataPath.h"

#include <cstdint>
#include <cstdio>

namespace platform {
namespace {

// Maps 0-9 and letters to 0-35 and anything else to 99, which no base reaches, so GetInt stops at
// the first character that is not a digit of its base.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

}  // namespace

bool IniFile::Load(const std::string& dataPath) {
    mSections.clear();
    std::string text;
    // The sections were cleared just above, so a file that cannot be read leaves every look-up at
    // its default.
    if (ReadRegularFile(dataPath, kMaxFileBytes, text) != FileRead::Read) return false;
    return Parse(text);
}

bool IniFile::Parse(const std::string& text) {
    mSections.clear();
    size_t pos = 0;
    // A UTF-8 byte-order mark at the start is skipped.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    std::string section;  // keys before any header belong to the nameless section
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = AsciiTrim(text.substr(pos, end - pos));
        // The last line may lack a newline; pos then goes past the end and the loop stops.
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            // A header without ']' takes the rest of the line as its name, so "[ Main" and
            // "[main]" name the same section.
            section = AsciiLower(AsciiTrim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            // Creates the section even when no key follows it.
            mSections[section];
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;  // not a key line
        std::string key = AsciiLower(AsciiTrim(line.substr(0, eq)));
        if (key.empty()) continue;
        std::string value = AsciiTrim(line.substr(eq + 1));
        // Only matching quotes at both ends are removed: "a" in double quotes gives a, a value
        // opened with a double quote and closed with a single one stays as it is, and a lone quote
        // is kept.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        mSections[section].emplace(key, value);  // the first of two equal keys counts
    }
    return true;
}

bool IniFile::Has(const std::string& section, const std::string& key) const {
    auto s = mSections.find(AsciiLower(section));
    return s != mSections.end() && s->second.count(AsciiLower(key)) > 0;
}

std::string IniFile::GetString(const std::string& section, const std::string& key,
                               const std::string& def) const {
    auto s = mSections.find(AsciiLower(section));
    if (s == mSections.end()) return def;
    auto k = s->second.find(AsciiLower(key));
    return k == s->second.end() ? def : k->second;
}

int IniFile::GetInt(const std::string& section, const std::string& key, int def) const {
    std::string value = GetString(section, key, std::string());
    if (value.empty()) return def;
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    unsigned base = 10;
    // A prefix needs a leading 0 and a second character: "0x1F" is base 16 and gives 31, "-0b101"
    // gives -5, while "08" stays decimal and gives 8.
    if (i + 1 < value.size() && value[i] == '0') {
        char p = value[i + 1];
        if (p == 'x' || p == 'X') base = 16;
        else if (p == 'o' || p == 'O') base = 8;
        else if (p == 'b' || p == 'B') base = 2;
        if (base != 10) i += 2;
    }
    uint32_t result = 0;  // unsigned: overflow wraps, as the Windows reader's does
    for (; i < value.size(); ++i) {
        int d = DigitValue(value[i]);
        // A letter past the base also ends the number: in "0x1G" the G is 16 and stops the parse
        // at 1.
        if (d >= static_cast<int>(base)) break;
        result = result * base + static_cast<uint32_t>(d);
    }
    // Negation wraps modulo 2^32 as well, so "-2147483648" gives INT_MIN.
    if (negative) result = 0u - result;
    return static_cast<int>(result);
}

}  // namespace platform
