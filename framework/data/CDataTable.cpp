/*
 * Loads table-shaped XML data into one flat row list. Each declared table's rows lie together in
 * that list, and an index keeps each table's first row and row count. Load clears the old rows,
 * parses the file, finds "data" and hands it to ReadRows. Every lookup goes through FindRow, which
 * checks the loaded flag and the row range against the index.
 */
#include "framework/data/CDataTable.h"

#include "framework/data/DataScrambler.h"
#include "platform/DataPath.h"

#include <tinyxml.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wv {

const char* const CDataTable::kLoadError = "Unable to load XML document into the parser";
const char* const CDataTable::kNoDataError = "Unable to locate 'data' XML node";

CDataTable::CDataTable() = default;

CDataTable::~CDataTable() = default;

// operator[] creates an empty declaration only when the name is new, so declaring a table again
// keeps its columns.
void CDataTable::AddTable(const std::string& name) { declarations_[name]; }

void CDataTable::AddColumn(const std::string& table, const std::string& attribute, const std::string& defaultValue) {
    declarations_[table].columns.emplace_back(attribute, defaultValue);
}

bool CDataTable::Clear() {
    rows_.clear();
    index_.clear();
    loaded_ = false;
    return true;
}

void CDataTable::Load(const std::string& path) {
    // Clearing first means a throw below leaves no rows and loaded_ false.
    Clear();
    TiXmlDocument doc;
    FILE* file = platform::OpenFile(path, "rb");
    const bool parsed = file && doc.LoadFile(file);
    if (file) std::fclose(file);
    const char* error = nullptr;
    const TiXmlElement* data = nullptr;
    if (!parsed) error = kLoadError;
    else if (!(data = doc.FirstChildElement("data"))) error = kNoDataError;
    if (error) {
        // The thrown text cannot name the file; the log does.
        std::fprintf(stderr, "Data file '%s': %s\n", path.c_str(), error);
        // The static text itself is thrown, so callers catch const char*.
        throw error;
    }
    ReadRows(data);
    loaded_ = true;
}

void CDataTable::ReadRows(const void* dataElement) {
    const auto* data = static_cast<const TiXmlElement*>(dataElement);
    const bool crypted = data->FirstChildElement("crypted") != nullptr;
    // Tables are read in the map's name order. A declared table with no elements is still indexed,
    // as {first, 0}.
    for (const auto& [name, declaration] : declarations_) {
        const int first = int(rows_.size());
        for (const TiXmlElement* e = data->FirstChildElement(name); e; e = e->NextSiblingElement(name)) {
            Row row;
            const TiXmlNode* child = e->FirstChild();
            // Row text is taken only when the first child is a text node.
            if (child && child->ToText()) row.text = child->ValueStr();
            for (const auto& [attribute, defaultValue] : declaration.columns) {
                const std::string* value = e->Attribute(attribute);
                if (!value) {
                    row.values.push_back(defaultValue);
                } else if (crypted) {
                    std::string plain = *value;
                    UnscrambleBytes(&plain[0], plain.size());
                    // The unscrambled value may hold zero bytes. It is cut at the first one, so a
                    // zero at index 3 keeps three characters.
                    plain.resize(std::strlen(plain.c_str()));  // up to a zero byte
                    row.values.push_back(std::move(plain));
                } else {
                    row.values.push_back(*value);
                }
            }
            rows_.push_back(std::move(row));
        }
        // For example, with 4 rows already stored and 3 new elements, the index records {4, 3}.
        index_[name] = {first, int(rows_.size()) - first};
    }
}

const CDataTable::Row* CDataTable::FindRow(const std::string& table, int row) const {
    if (!loaded_ || row < 0) return nullptr;
    auto it = index_.find(table);
    // With a row count of 3, row 3 or above gives null.
    if (it == index_.end() || row >= it->second.second) return nullptr;
    return &rows_[size_t(it->second.first + row)];
}

const std::vector<std::string>* CDataTable::FindValues(const std::string& table, int row) const {
    const Row* r = FindRow(table, row);
    // A row of a table with no columns gives null, so GetRow fills nothing and returns 0.
    return r && !r->values.empty() ? &r->values : nullptr;
}

int CDataTable::GetRowCount(const std::string& table) const {
    if (!loaded_) return 0;
    auto it = index_.find(table);
    return it == index_.end() ? 0 : it->second.second;
}

std::string CDataTable::GetRowText(const std::string& table, int row) const {
    const Row* r = FindRow(table, row);
    return r ? r->text : std::string();
}

int CDataTable::ReadInt(const std::string& text) {
    // strtol reads "12abc" as 12 and "abc" as 0. Clamping takes effect where long is wider than
    // int.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

}  // namespace wv
