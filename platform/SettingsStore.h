#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

// Stands in for the registry: typed values (DWORD, string, binary) under key
// paths such as "Veltrane Studio\Zelq" or "Veltrane Studio\Zelq\Test3D",
// kept in one file. The file is written to a temporary file and renamed over
// the old one, so an interrupted write leaves the old values readable. A file
// that cannot be read is set aside under another name with one warning, and
// the store goes on with no values.
class SettingsStore {
public:
    enum class Type { Dword, String, Binary };
    struct Value {
        Type type = Type::Dword;
        uint32_t dword = 0;
        std::string text;            // String
        std::vector<uint8_t> bytes;  // Binary
    };

    // `file` is the settings file; DefaultFile() gives the user's one.
    explicit SettingsStore(std::string file);

    // $XDG_CONFIG_HOME (default ~/.config) / <vendor folder> / <product> / "settings.ini",
    // the folders named after the key's components ("Veltrane Studio\Zelq").
    static std::string DefaultFile(const std::string& key);

    // Reads the file; false (and defaults) when it is missing or damaged.
    bool Load();
    // Writes the file atomically; false when it could not be written.
    bool Save() const;

    bool ReadDword(const std::string& key, const std::string& name, uint32_t& out) const;
    bool ReadString(const std::string& key, const std::string& name, std::string& out) const;
    bool ReadBinary(const std::string& key, const std::string& name, std::vector<uint8_t>& out) const;
    void WriteDword(const std::string& key, const std::string& name, uint32_t value);
    void WriteString(const std::string& key, const std::string& name, const std::string& value);
    void WriteBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& value);
    // Removes a key and everything below it.
    void DeleteKey(const std::string& key);
    bool HasKey(const std::string& key) const;

    const std::string& File() const { return file_; }

private:
    std::string file_;
    std::map<std::string, std::map<std::string, Value>> keys_;
};

}  // namespace platform
