#pragma once
#include <cstddef>
#include <map>
#include <string>

namespace platform {

// Reads an ini file ("game.ini", "xml.sig"): [section] headers and key=value
// lines; section and key names compare without case; ";" or "#" starts a
// comment line. Names and values are trimmed of blanks, and a value wholly
// enclosed in matching quotes loses them; CRLF line ends are accepted. When a
// key appears twice in a section, the first one counts.
class IniFile {
public:
    // An ini file is a few lines; a larger file (or a device, a FIFO, a
    // folder in its place) is not read.
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;

    IniFile() = default;
    // Reads the file through the data-path funnel; false when it cannot be read
    // (every look-up then gives its default).
    bool Load(const std::string& dataPath);
    bool Parse(const std::string& text);

    // The leading integer of the value, read like the Windows profile reader:
    // blanks, an optional sign, a "0x", "0o" or "0b" prefix, then digits up to
    // the first other character, wrapping modulo 2^32 ("4294967295" gives -1,
    // "12abc" gives 12, "abc" gives 0). `def` when the key is missing or empty.
    int GetInt(const std::string& section, const std::string& key, int def) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& def) const;
    bool Has(const std::string& section, const std::string& key) const;

private:
    std::map<std::string, std::map<std::string, std::string>> mSections;  // lower-cased names
};

}  // namespace platform
