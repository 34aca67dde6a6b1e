/*
 * Keeps the game's numbered strings in a map filled from strings files, expands "$<id>" references
 * in texts, and reloads changed files on request. Load reads a file through LoadStringTableFile,
 * records its path once in loaded_ and hands it to the watcher. CheckChanges asks the watcher
 * which files changed, loads each again, then has every registered CLocalString expand itself
 * anew. Format parses a source once and passes each piece to a callback, so FormatByStringsID and
 * FormattedLength share one parser and agree on the length.
 */
#include "framework/data/CStringTable.h"

#include "framework/data/CDataTable.h"
#include "framework/data/CLocalString.h"
#include "framework/data/TextCodecs.h"
#include "platform/MessageBox.h"

#include <loki/Singleton.h>

#include <algorithm>
#include <cstdio>

namespace wv {
namespace gui {

const char* const CStringTable::kStringsFile = "properties/strings.xml";

CStringTable* CStringTable::s_instance = nullptr;

// How the process-wide table is made and destroyed; keeps Exists() true
// exactly while it lives.
template <class T>
struct CreateStringTable {
    static T* Create() {
        T* table = new T(CStringTable::kStringsFile);
        CStringTable::s_instance = table;
        return table;
    }
    static void Destroy(T* table) {
        CStringTable::s_instance = nullptr;
        delete table;
    }
};

namespace {
using TheTable = Loki::SingletonHolder<CStringTable, CreateStringTable, Loki::PhoenixSingleton>;
}  // namespace

CStringTable& CStringTable::Instance() { return TheTable::Instance(); }

bool CStringTable::Exists() { return s_instance != nullptr; }

CStringTable::CStringTable(const std::string& path) { Load(path); }

CStringTable::~CStringTable() = default;

void LoadStringTableFile(CStringTable& table, const std::string& path) {
    CDataTable data;
    data.AddTable("base64");
    data.AddTable("UTF8");
    data.AddColumn("string", "id", "");
    data.AddColumn("string", "text", "");
    data.Load(path);
    // The markers are only counted: one empty "base64" or "UTF8" element anywhere among the rows
    // switches the mode for every string of the file.
    const bool base64 = data.GetRowCount("base64") > 0;
    const bool utf8 = data.GetRowCount("UTF8") > 0;
    for (int row = 0; row < data.GetRowCount("string"); ++row) {
        int id = 0;
        std::string text;
        data.GetRow("string", row, id, text);
        // With both markers the order matters: the element text is taken, base64-decoded into
        // UTF-8 bytes, then converted to the code page.
        if (utf8) text = data.GetRowText("string", row);
        if (base64) text = Base64DecodeString(text.c_str());
        if (utf8) text = Utf8ToAnsi(text);
        // Later rows and later files overwrite an id, and nothing is erased, so a reloaded file
        // that drops an id keeps the old text for it.
        table.strings_[id] = text;
    }
}

void CStringTable::Load(const std::string& path) {
    try {
        LoadStringTableFile(*this, path);
    } catch (const char* reason) {
        platform::ShowMessageBox({reason, "Error", platform::BoxButtons::Ok, platform::BoxIcon::None});
        return;
    }
    // The find keeps loaded_ free of duplicates when the same path is loaded twice, as
    // CheckChanges does on every reload.
    if (std::find(loaded_.begin(), loaded_.end(), path) == loaded_.end()) loaded_.push_back(path);
    watcher_.AddFile(path);
}

void CStringTable::WatchLoadedFiles() {
    for (const std::string& path : loaded_) watcher_.AddFile(path);
}

std::string CStringTable::GetString(int id) const {
    auto it = strings_.find(id);
    if (it != strings_.end()) return it->second;
    // 64 bytes hold the longest message, the one for id -2147483648 (36 characters and the
    // terminator).
    char missing[64];
    std::snprintf(missing, sizeof missing, "String \"$%i\" has not found!", id);
    return missing;
}

template <class Text>
void CStringTable::Format(const std::string& source, Text text) const {
    bool inReference = false;
    uint32_t id = 0;  // wraps like 32-bit arithmetic on every target
    auto expand = [&] {
        // The cast maps the wrapped unsigned id onto the map's int32_t keys; "$4294967303" wraps
        // to 7.
        auto it = strings_.find(int32_t(id));
        if (it != strings_.end()) text(it->second.data(), it->second.size());
    };
    for (size_t i = 0; i < source.size(); ++i) {
        const char* c = &source[i];
        if (inReference) {
            if (*c >= '0' && *c <= '9') {
                id = id * 10 + uint32_t(*c - '0');
                continue;
            }
            // A non-digit ends the reference: the string is emitted first, then that character
            // itself, so "$7$7" gives "Bob$7" and not two expansions.
            inReference = false;
            expand();
            text(c, 1);
        } else if (*c != '$') {
            text(c, 1);
        } else if (i + 1 < source.size() && source[i + 1] == '$') {
            // One "$" is emitted and the second skipped, so "$$7" leaves "7" as plain text and
            // gives "$7".
            text(c, 1);
            ++i;
        } else {
            inReference = true;
            id = 0;
        }
    }
    // A reference at the very end has no character to end it, so it is expanded here; "a$" gives
    // "a" and string 0.
    if (inReference) expand();
}

std::string CStringTable::FormatByStringsID(const std::string& source) const {
    std::string out;
    Format(source, [&out](const char* piece, size_t length) { out.append(piece, length); });
    return out;
}

size_t CStringTable::FormattedLength(const std::string& source) const {
    size_t length = 0;
    Format(source, [&length](const char*, size_t pieceLength) { length += pieceLength; });
    return length;
}

void CStringTable::CheckChanges() {
    if (!watcher_.HasChanges()) return;
    // Taking the flags clears them in the same step, so a write that lands
    // while the file is read again raises its flag anew.
    for (const std::string& path : watcher_.TakeChangedFiles()) Load(path);
    // Runs after all changed files are loaded, and refreshes every registered text, whether or not
    // its references changed.
    for (CLocalString* text : localized_) text->OnStringsReloaded();
}

}  // namespace gui
}  // namespace wv
