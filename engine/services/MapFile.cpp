/*
 * Reads a linker map into two tables keyed by segment and offset, one for symbol names and one for
 * source lines, and rewrites a crash report with them. Parse feeds each line to ParseLine. A "Line
 * numbers" line sets the source file for the fixed-width line records that follow it. Resolve then
 * replaces each "SSSS:OOOOOOOO" address with the nearest symbol and source line at or below it.
 */
#include "engine/services/MapFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/CodeAddress.h"

namespace Brisk {

namespace {

// Longer lines are cut to this length first, so no single line is costly to parse.
constexpr size_t kMaxLine = 4095;

// Hex digits only; an empty field is 0.
bool HexField(const std::string& text, size_t from, size_t count, uint32_t& value) {
    // A field running past the text's end reads only the digits present: "1A" asked for four
    // digits gives 0x1A.
    value = 0;
    for (size_t i = from; i < from + count && i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return true;
}

// Reads the field the way atoi would: "  -12" over six columns gives -12, and a field with no
// digits gives 0.
int DecimalField(const std::string& text, size_t from, size_t count) {
    size_t i = from;
    const size_t end = std::min(text.size(), from + count);
    while (i < end && text[i] == ' ') ++i;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int value = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// The entry with the greatest key at or below `key`, in the same segment;
// none for an address above every key of the table.
template <class Map>
typename Map::const_iterator Nearest(const Map& map, const MapFile::Key& key) {
    if (map.empty() || key > map.rbegin()->first) return map.end();
    // With symbols at 0001:1000 and 0001:2000, key 0001:1234 gets 0001:2000 here and steps back to
    // 0001:1000. Key 0001:0500 lands on begin and gets none.
    auto it = map.upper_bound(key);
    if (it == map.begin()) return map.end();
    --it;
    return it->first.first == key.first ? it : map.end();
}

std::string HexText(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

}  // namespace

void MapFile::Parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLine) line.resize(kMaxLine);
        ParseLine(line);
    }
}

void MapFile::ParseLine(const std::string& line) {
    uint32_t segment, offset;
    // A symbol record holds the segment in columns 1–4, the offset in 6–13 and the name from 21 to
    // the next blank. A line with the colon but bad fields is dropped, not tried as another kind.
    if (line.size() > 22 && line[5] == ':') {
        if (HexField(line, 1, 4, segment) && HexField(line, 6, 8, offset) && line[20] == ' ') {
            const size_t blank = line.find(' ', 21);
            if (blank != std::string::npos) mSymbols[{segment, offset}] = line.substr(21, blank - 21);
        }
        return;
    }
    if (line.compare(0, 12, "Line numbers") == 0) {
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        const size_t start = open == std::string::npos ? line.size() : open + 1;
        // Takes the text between the first "(" and the last ")". Without "(" the name is empty;
        // without a later ")" it runs to the line's end.
        mSource = line.substr(start, close == std::string::npos || close < start ? std::string::npos : close - start);
        mInSource = true;
        return;
    }
    if (!mInSource || line.size() != 80) return;
    // Four 20-column groups, each with a decimal line number in columns 0–5, the segment in 7–10
    // and the offset in 12–19.
    for (size_t c = 0; c < 80; c += 20) {
        if (HexField(line, c + 7, 4, segment) && HexField(line, c + 12, 8, offset))
            mLines[{segment, offset}] = SourceLine{mSource, DecimalField(line, c, 6)};
    }
}

void MapFile::Resolve(std::string& report) const {
    for (size_t p = 4; p < report.size(); ++p) {
        if (report[p] != ':' || p + 1 >= report.size()) continue;
        uint32_t segment, offset;
        // For "0001:00001234", the 13 characters become, for example, "name+0x234".
        if (!HexField(report, p - 4, 4, segment) || !HexField(report, p + 1, 8, offset)) continue;
        const Key key{segment, offset};
        const auto symbol = Nearest(mSymbols, key);
        if (symbol == mSymbols.end()) continue;
        std::string text;
        if (!platform::Demangle(symbol->second.c_str(), text)) text = symbol->second;
        if (offset != symbol->first.second) text += "+0x" + HexText(offset - symbol->first.second);
        const auto line = Nearest(mLines, key);
        if (line != mLines.end())
            text += "\r\n    " + line->second.file + " line " + std::to_string(line->second.line) + " +0x" +
                    HexText(offset - line->first.second);
        report.replace(p - 4, 13, text);
    }
}

void MapFile::LookupMapFile(std::string& report, const std::string& folder) {
    std::vector<std::filesystem::path> maps;
    std::error_code ec;
    // Passing ec makes an unreadable folder yield no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& path = entry.path();
        if (path.extension() == ".map" && entry.is_regular_file(ec)) maps.push_back(path);
    }
    if (maps.empty()) return;
    // Of several map files, the one whose path sorts first is read. Binary mode keeps the CR
    // characters, which Parse strips.
    std::ifstream in(*std::min_element(maps.begin(), maps.end()), std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    MapFile map;
    map.Parse(text.str());
    map.Resolve(report);
}

}  // namespace Brisk
