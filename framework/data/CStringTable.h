#pragma once
#include "framework/lua/CFileWatcher.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wv {
namespace gui {

class CLocalString;
class CStringTable;

// Reads a strings file into `table`: every "string" row's "id" (a C integer)
// and text. An element "UTF8" among the rows makes the texts UTF-8 element
// text instead of the attribute "text" (converted to the game's code page); an
// element "base64" makes them base64. Strings are added or replaced, never
// removed. Throws the data-table texts (const char*) when the file cannot be
// loaded.
void LoadStringTableFile(CStringTable& table, const std::string& path);

// The game's texts by number, from "properties/strings.xml". Texts refer to
// strings as "$" and the number, which FormatByStringsID expands. The
// process-wide table is made on first use and destroyed at exit; used after
// that, it is made again and then left alive. Main thread only.
class CStringTable {
public:
    static const char* const kStringsFile;  // "properties/strings.xml"

    // The process-wide table; the first call loads kStringsFile.
    static CStringTable& Instance();
    // Whether the process-wide table exists now: false before its first use
    // and once exit has destroyed it.
    static bool Exists();

    // A table on a file of its own. Localized texts register only with the
    // process-wide table.
    explicit CStringTable(const std::string& path);
    ~CStringTable();
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    // Loads `path` into the table and watches it for changes. When it cannot
    // be loaded, a box captioned "Error" shows the reason, the strings held
    // stay and the path is not watched.
    void Load(const std::string& path);

    // The string `id`; for an id the table lacks:
    // String "$<id>" has not found!
    std::string GetString(int id) const;
    // Expands "$<digits>" to the string of that number (nothing when there is
    // none; "$" not followed by a digit means string 0); "$$" gives "$". The
    // character that ends a reference is copied unchanged, even a "$".
    std::string FormatByStringsID(const std::string& source) const;
    // The length of FormatByStringsID(source), found without making it.
    size_t FormattedLength(const std::string& source) const;
    // When a loaded file has changed on disk: loads it again, then marks every
    // localized text changed and expands it anew.
    void CheckChanges();
    // Hands every file the table has read to its watcher again. The game reads
    // its strings before it reads whether file watching is on; once it is on,
    // this makes the strings file watched like every other.
    void WatchLoadedFiles();

    CFileWatcher& GetWatcher() { return watcher_; }

private:
    friend class CLocalString;
    friend void LoadStringTableFile(CStringTable& table, const std::string& path);
    template <class>
    friend struct CreateStringTable;

    void Register(CLocalString* text) { localized_.insert(text); }
    void Unregister(CLocalString* text) { localized_.erase(text); }
    // Walks the expansion of `source`: `text(pointer, length)` for each piece.
    template <class Text>
    void Format(const std::string& source, Text text) const;

    std::map<int32_t, std::string> strings_;
    std::set<CLocalString*> localized_;
    std::vector<std::string> loaded_;  // files read without error, in order
    CFileWatcher watcher_;

    static CStringTable* s_instance;
};

}  // namespace gui
}  // namespace wv
