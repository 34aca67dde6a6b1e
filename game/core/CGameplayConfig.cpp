#include "game/core/CGameplayConfig.h"

#include <climits>
#include <cstdio>
#include <stdexcept>

#include <tinyxml.h>

#include "framework/data/CDataTable.h"
#include "platform/DataPath.h"

namespace k7 {

namespace {

// All the text inside a node, so that a cell with formatted parts
// ("<B>Bold</B> text") reads as its words, not as the name of its first part.
void AppendText(const TiXmlNode* node, std::string& text) {
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlText* t = child->ToText())
            text += t->ValueStr();
        else if (child->ToElement())
            AppendText(child, text);
    }
}

// The value of a cell; a cell with formatted text names it with its prefix.
const TiXmlElement* CellData(const TiXmlElement* cell) {
    const TiXmlElement* data = cell->FirstChildElement("Data");
    return data ? data : cell->FirstChildElement("ss:Data");
}

}  // namespace

CGameplayConfig::CGameplayConfig(int columns) : mColumns(columns < 0 ? 0 : columns) {}

void CGameplayConfig::LoadConfig(const std::string& file) {
    TiXmlDocument doc;
    FILE* f = platform::OpenFile(file, "rb");
    bool parsed = false;
    if (f) {
        // Cell texts keep their blanks: a formatted cell is split into parts,
        // and "<B>Bold</B><Font> tail</Font>" must not read as "Boldtail". The
        // parser's switch is process-wide; XML is parsed on the main thread only.
        const bool condense = TiXmlBase::IsWhiteSpaceCondensed();
        TiXmlBase::SetCondenseWhiteSpace(false);
        parsed = doc.LoadFile(f);
        TiXmlBase::SetCondenseWhiteSpace(condense);
        std::fclose(f);
    }
    if (!parsed) throw "Unable to load XML document into the parser";
    const TiXmlElement* workbook = doc.FirstChildElement("Workbook");
    if (!workbook) throw "Unable to locate 'Workbook' XML node";
    const TiXmlElement* worksheet = workbook->FirstChildElement("Worksheet");
    if (!worksheet) throw "Unable to locate 'Worksheet' XML node";
    const TiXmlElement* table = worksheet->FirstChildElement("Table");
    if (!table) throw "Unable to locate 'Table' XML node";

    mRows.clear();
    const TiXmlElement* row = table->FirstChildElement("Row");
    if (row) row = row->NextSiblingElement("Row");  // the header
    for (; row; row = row->NextSiblingElement("Row")) {
        CConfig config{size_t(mColumns)};
        int column = 0;
        for (const TiXmlElement* cell = row->FirstChildElement("Cell"); cell && column < mColumns;
             cell = cell->NextSiblingElement("Cell"), ++column) {
            if (const std::string* index = cell->Attribute(std::string("ss:Index"))) {
                const int number = wv::CDataTable::ReadInt(*index);
                column = number > INT_MIN ? number - 1 : -1;
            }
            const TiXmlElement* data = CellData(cell);
            // A cell that lands on a column written already replaces it.
            if (data && data->FirstChild() && column >= 0 && column < mColumns) {
                std::string& text = config.mParameters[size_t(column)];
                text.clear();
                AppendText(data, text);
            }
        }
        mRows.push_back(std::move(config));
    }
    for (size_t r = 1; r < mRows.size(); ++r)
        for (size_t c = 0; c < mRows[r].mParameters.size(); ++c)
            if (mRows[r].mParameters[c].empty()) mRows[r].mParameters[c] = mRows[r - 1].mParameters[c];
}

CGameplayConfig::CConfig& CGameplayConfig::GetConfig(unsigned index) {
    if (index < mRows.size()) return mRows[index];
    if (index > kMaxGrowIndex)
        throw std::out_of_range("GetConfig: row " + std::to_string(index) + " is beyond " +
                                std::to_string(kMaxGrowIndex));
    while (mRows.size() <= index) mRows.emplace_back(size_t(index));
    return mRows.back();
}

}  // namespace k7
