#pragma once
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace wv {

// Reads the table-shaped XML data files: a "data" element whose child
// elements are rows, one element name per table, the row's values in
// attributes. The caller declares the tables and their columns (with a
// default for a missing attribute), loads a file and reads rows by table name
// and index. A "crypted" child of "data" marks a file whose attribute values
// are stored scrambled (see DataScrambler.h); they are unscrambled on loading.
//
// Load throws plain texts (const char*), never exception objects:
// "Unable to load XML document into the parser" and
// "Unable to locate 'data' XML node". The failing file's name goes to
// standard error as well.
class CDataTable {
public:
    static const char* const kLoadError;
    static const char* const kNoDataError;

    CDataTable();
    ~CDataTable();
    CDataTable(const CDataTable&) = delete;
    CDataTable& operator=(const CDataTable&) = delete;

    // Declares a table; declaring it again changes nothing.
    void AddTable(const std::string& name);
    // Appends a column to a table (declaring the table when needed). The same
    // attribute declared twice yields two values.
    void AddColumn(const std::string& table, const std::string& attribute, const std::string& defaultValue);

    // Drops the rows of an earlier load, then reads `path` (a data path, through
    // the data-path funnel). Declarations stay. Throws the texts above; after a
    // failure the table holds no rows and is not loaded.
    void Load(const std::string& path);
    // Drops rows and index; returns true.
    bool Clear();
    bool IsLoaded() const { return loaded_; }

    // Rows of a table; 0 when not loaded or not declared.
    int GetRowCount(const std::string& table) const;
    // The row's text (a copy); empty when not loaded, not declared or out of
    // range.
    std::string GetRowText(const std::string& table, int row) const;
    // Copies the row's values in column order into the outputs (int or
    // std::string), as many as both have; returns how many were filled. An int
    // output takes ReadInt of the value. 0 when not loaded, out of range or the
    // row has no values.
    template <class... Outputs>
    int GetRow(const std::string& table, int row, Outputs&... outputs) const {
        static_assert(((std::is_same<Outputs, int>::value || std::is_same<Outputs, std::string>::value) && ...),
                      "GetRow fills int and std::string outputs");
        const std::vector<std::string>* values = FindValues(table, row);
        if (!values) return 0;
        size_t filled = 0;
        (void)(Fill(*values, filled, outputs) && ...);
        return int(filled);
    }

    // The C reading of an integer: leading white space, optional sign, decimal
    // digits, 0 when there are none; values beyond the int range are clamped.
    static int ReadInt(const std::string& text);

private:
    struct Declaration {
        std::vector<std::pair<std::string, std::string>> columns;  // attribute, default
    };
    struct Row {
        std::string text;
        std::vector<std::string> values;
    };

    const std::vector<std::string>* FindValues(const std::string& table, int row) const;
    const Row* FindRow(const std::string& table, int row) const;
    void ReadRows(const void* dataElement);

    static bool Fill(const std::vector<std::string>& values, size_t& filled, int& out) {
        if (filled >= values.size()) return false;
        out = ReadInt(values[filled++]);
        return true;
    }
    static bool Fill(const std::vector<std::string>& values, size_t& filled, std::string& out) {
        if (filled >= values.size()) return false;
        out = values[filled++];
        return true;
    }

    std::map<std::string, Declaration> declarations_;
    std::vector<Row> rows_;
    std::map<std::string, std::pair<int, int>> index_;  // first row, row count
    bool loaded_ = false;
};

}  // namespace wv
