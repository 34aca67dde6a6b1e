#pragma once
// Resolves the "SSSS:OOOOOOOO" logical addresses (segment, offset, both hex)
// of a crash report to function names and source lines from a linker map
// file in the working directory, for builds whose own symbols are not in the
// program file.
//
// Map lines that are read (columns count from 0):
// - symbols: longer than 22 characters, ':' at column 5, segment in columns
//   1-4, offset in 6-13, a blank at 20 and the name from 21 to the next blank;
// - "Line numbers ... (<source file>)" starts a block of line entries, read
//   only from lines of exactly 80 characters: four entries of 20 characters,
//   the line number in the first 6 columns, segment at +7, offset at +12.
// An address becomes the nearest symbol at or below it in the same segment,
// with "+0x<difference>" unless it is the symbol's own address, and with
// "\r\n    <source> line <n> +0x<difference>" when a line entry covers it.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Brisk {

class MapFile {
public:
    using Key = std::pair<uint32_t, uint32_t>;  // segment, offset
    struct SourceLine {
        std::string file;
        int line = 0;
    };

    // Reads the map's text (lines end with LF or CR LF).
    void Parse(const std::string& text);
    // Replaces every address in `report` that the map covers.
    void Resolve(std::string& report) const;

    const std::map<Key, std::string>& Symbols() const { return mSymbols; }
    const std::map<Key, SourceLine>& Lines() const { return mLines; }

    // The first "*.map" in `folder` resolves `report`; without one, the report stays.
    static void LookupMapFile(std::string& report, const std::string& folder = ".");

private:
    void ParseLine(const std::string& line);

    std::map<Key, std::string> mSymbols;
    std::map<Key, SourceLine> mLines;
    std::string mSource;
    bool mInSource = false;
};

}  // namespace Brisk
