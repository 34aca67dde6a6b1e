#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Stands in for the registry: typed values (DWORD, string, binary) under key
// paths such as "Veltrane Studio\Zelq" or "Veltrane Studio\Zelq\Test3D",
// kept in one file. The file is written to a temporary file and renamed over
// the old one, so an interrupted write leaves the old values readable. A file
// whose content is damaged is set aside under another name with one warning,
// and the store goes on with no values; a file that cannot be read at all
// (no permission) is left where it is, with one warning, and never written
// over. Warnings go to standard error, each once while its cause lasts.
//
// Key paths are "\"-separated; empty components (a leading, trailing or
// doubled "\") are ignored. Key and value names compare without regard to
// ASCII case, as in the registry; a name keeps the spelling it was created with.
//
// The file is plain text, one value a line, grouped under [key] headers:
//   [Veltrane Studio\Zelq]
//   MusicVolume = dword:85
//   RuntimeError = string:"Present: DDERR_SURFACELOST\x00"
//   DisplayGUID = binary:00ff10...
// Strings are quoted with \\, \", \n, \r, \t and \xHH escapes (the file stays
// ASCII); names escape awkward bytes as %HH. Lines starting with "#" or ";"
// are comments. All members may be called from any thread.
class SettingsStore {
public:
    enum class Type { Dword, String, Binary };
    struct Value {
        Type type = Type::Dword;
        uint32_t dword = 0;
        std::string text;            // String
        std::vector<uint8_t> bytes;  // Binary

        bool operator==(const Value& o) const {
            return type == o.type && dword == o.dword && text == o.text && bytes == o.bytes;
        }
    };

    // The largest file that is read. The game's own file holds some 600
    // bytes (a few KiB with a long score server address); a larger one is
    // no settings file and is set aside as a damaged one is, before it is
    // read: every access reads the whole file again, and a file of many
    // megabytes would hold up the start of the game and a shutdown that has
    // to end in time (one at this bound costs the start about a second in
    // the sanitizer build).
    static constexpr size_t kMaxFileSize = 256u << 10;

    // `file` is the settings file; DefaultFile() gives the user's one.
    explicit SettingsStore(std::string file);

    // $XDG_CONFIG_HOME (default ~/.config) / <vendor folder> / <product> / "settings.ini",
    // the folders named after the key's components ("Veltrane Studio\Zelq").
    static std::string DefaultFile(const std::string& key);

    // The calls the store makes on its file; tests replace them to make them
    // fail as a read-only folder or a foreign file does, for any user, or to
    // count the saves. `write` replaces the whole file atomically (by default
    // WriteFileAtomically, readable by its owner only).
    struct FileCalls {
        std::function<int(const char* path, int flags)> open;
        std::function<int(const char* from, const char* to)> rename;
        std::function<bool(const std::string& path, const std::string& text, std::string* error)> write;
    };
    void SetFileCalls(FileCalls calls);

    // Reads the file; false (and defaults) when it is missing, unreadable or
    // damaged.
    bool Load();
    // Writes the file atomically; false when it could not be written, with
    // the reason in SaveError().
    bool Save() const;
    std::string SaveError() const;

    // Removes the temporary files that saves stopped by a crash or a kill
    // left beside the file; for the start of the program, before any save.
    // A file that cannot be removed is reported on standard error. Returns how
    // many were removed.
    int RemoveStaleTemporaryFiles() const;

    bool ReadDword(const std::string& key, const std::string& name, uint32_t& out) const;
    bool ReadString(const std::string& key, const std::string& name, std::string& out) const;
    bool ReadBinary(const std::string& key, const std::string& name, std::vector<uint8_t>& out) const;
    void WriteDword(const std::string& key, const std::string& name, uint32_t value);
    void WriteString(const std::string& key, const std::string& name, const std::string& value);
    void WriteBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& value);
    // Removes a key and everything below it.
    void DeleteKey(const std::string& key);
    bool HasKey(const std::string& key) const;

    // A value of whatever type is stored; false when there is none.
    bool ReadValue(const std::string& key, const std::string& name, Value& out) const;
    void WriteValue(const std::string& key, const std::string& name, const Value& value);
    // Removes one value; false when there was none.
    bool DeleteValue(const std::string& key, const std::string& name);
    // Creates an empty key (and the keys above it), as opening a key for writing does.
    void CreateKey(const std::string& key);
    // Removes every key and value (the file is untouched until Save).
    void Clear();

    const std::string& File() const { return mFile; }
    // Where Load set a damaged file aside; empty when it did not.
    std::string SetAsideFile() const;

private:
    struct NamedValue {
        std::string name;  // as first written
        Value value;
    };
    struct Key {
        std::string path;                         // as first written, normalised
        std::map<std::string, NamedValue> values;  // by lower-cased name
    };

    bool SetAside(const std::string& reason);
    bool KeepOff(const std::string& reason);
    void Warn(const std::string& text) const;
    std::string WriteTarget() const;

    std::string mFile;
    FileCalls mCalls;
    mutable std::mutex mMutex;
    std::map<std::string, Key> mKeys;  // by lower-cased normalised path
    std::string mSetAside;
    // A file that could not be read, or damaged and not set aside, is never
    // written over.
    bool mKeepOffFile = false;
    std::string mKeepOffReason;
    mutable std::string mSaveError;
    mutable std::string mLastWarning;
};

}  // namespace platform
