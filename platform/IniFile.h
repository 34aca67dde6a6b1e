#pragma once
#include <map>
#include <string>

namespace platform {

// Reads an ini file ("game.ini", "xml.sig"): [section] headers and key=value
// lines; section and key names compare without case; ";" starts a comment line.
class IniFile {
public:
    IniFile() = default;
    // Reads the file through the data-path funnel; false when it cannot be read
    // (every look-up then gives its default).
    bool Load(const std::string& dataPath);
    bool Parse(const std::string& text);

    int GetInt(const std::string& section, const std::string& key, int def) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& def) const;
    bool Has(const std::string& section, const std::string& key) const;

private:
    std::map<std::string, std::map<std::string, std::string>> sections_;  // lower-cased names
};

}  // namespace platform
