#pragma once
// Gameplay settings for the scripts, read from spreadsheets saved as XML
// workbooks: the first table of the first worksheet, its first row a header,
// each further row a list of cell texts. An empty cell repeats the text of the
// same column in the row above. The scripts interpret the texts.
#include <deque>
#include <string>
#include <vector>

namespace k7 {

class CGameplayConfig {
public:
    // One row of cell texts.
    class CConfig {
    public:
        CConfig() = default;
        explicit CConfig(size_t cells) : mParameters(cells) {}
        // Throws std::out_of_range outside the row.
        std::string GetParameter(unsigned index) const { return mParameters.at(index); }
        size_t Size() const { return mParameters.size(); }

    private:
        friend class CGameplayConfig;
        std::vector<std::string> mParameters;
    };

    // GetConfig grows the table up to this index at most.
    static constexpr unsigned kMaxGrowIndex = 1024;

    // No rows; every row read from a file has `columns` cells.
    explicit CGameplayConfig(int columns);

    // Replaces the rows by the file's (a data path). Throws a text (const char*)
    // when the file is no XML document ("Unable to load XML document into the
    // parser") or lacks the "Workbook", "Worksheet" or "Table" element
    // ("Unable to locate 'Workbook' XML node", ...); the rows then stay.
    void LoadConfig(const std::string& file);
    int EnumConfigs() const { return int(mRows.size()); }
    // The row at that position. An index at or past the end first appends
    // empty rows, each of `index` cells, until the row exists; an index above
    // kMaxGrowIndex (a negative one from Lua among them) throws std::out_of_range.
    CConfig& GetConfig(unsigned index);

private:
    std::deque<CConfig> mRows;  // references stay valid while rows are appended
    int mColumns;
};

}  // namespace k7
