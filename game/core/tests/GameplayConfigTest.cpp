// Gameplay spreadsheets: rows of cell texts from an XML workbook, with cell
// indexes, gaps filled from above and formatted texts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/CGameplayConfig.h"
#include "platform/testing/TempFolder.h"

namespace {

using k7::CGameplayConfig;

// Wraps the given rows in a workbook whose first worksheet starts with a header row and declares
// five columns, followed by a second worksheet; the tests below expect neither the header nor the
// second worksheet among the loaded rows.
std::string Workbook(const std::string& rows) {
    return "<?xml version=\"1.0\"?>\n"
           "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
           " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
           " <Styles><Style ss:ID=\"Default\"/></Styles>\n"
           " <Worksheet ss:Name=\"Levels\">\n"
           "  <Table ss:ExpandedColumnCount=\"5\">\n"
           "   <Row><Cell><Data ss:Type=\"String\">level</Data></Cell><Cell><Data>speed</Data></Cell></Row>\n" +
           rows +
           "  </Table>\n"
           " </Worksheet>\n"
           " <Worksheet ss:Name=\"Ignored\"><Table><Row/><Row><Cell><Data>x</Data></Cell></Row></Table></Worksheet>\n"
           "</Workbook>\n";
}

// Builds one string cell with no ss:Index, so it lands in the column after the previous cell.
std::string Cell(const std::string& text) { return "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>"; }

// Reads back every loaded row as its first `columns` texts; r stays below EnumConfigs, so these
// GetConfig calls never add rows.
std::vector<std::vector<std::string>> Rows(CGameplayConfig& config, unsigned columns) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < config.EnumConfigs(); ++r) {
        rows.emplace_back();
        for (unsigned c = 0; c < columns; ++c) rows.back().push_back(config.GetConfig(unsigned(r)).GetParameter(c));
    }
    return rows;
}

TEST(GameplayConfig, ReadsRowsWithIndexesGapsAndFormattedText) {
    platform::TempFolder dir("gameplay_");
    const std::string file = dir.Write(
        "levels.xml",
        Workbook("<Row>" + Cell("X") + Cell("Y") + Cell("Z") + Cell("W") + Cell("V") + Cell("beyond") + "</Row>\n" +
                 // A, an empty cell, C: the gap repeats the text above.
                 "<Row>" + Cell("A") + "<Cell/>" + Cell("C") + "</Row>\n" +
                 // Index 3 writes column 2, the next cell column 3.
                 "<Row><Cell ss:Index=\"3\"><Data>third</Data></Cell>" + Cell("fourth") + "</Row>\n" +
                 // Formatted text, written by the spreadsheet program in two ways.
                 "<Row><Cell><ss:Data ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\">"
                 "<B>Bold</B><Font> tail</Font></ss:Data></Cell>"
                 "<Cell><Data ss:Type=\"String\"><I>it</I>alic</Data></Cell></Row>\n" +
                 // An index beyond the columns is ignored and ends the row.
                 "<Row>" + Cell("first") + "<Cell ss:Index=\"9\"><Data>far</Data></Cell>" + Cell("lost") +
                 "</Row>\n" +
                 // Two cells on one column: the later one replaces the earlier.
                 "<Row><Cell ss:Index=\"2\"><Data>B</Data></Cell><Cell ss:Index=\"2\"><Data>C</Data></Cell>" +
                 Cell("D") + "<Cell ss:Index=\"1\"><Data>E</Data></Cell></Row>\n"));
    // Five columns: the sixth cell of the first row ("beyond") is dropped, and parameter index 5
    // is out of range.
    CGameplayConfig config(5);
    config.LoadConfig(file);
    // Traced through the last row: Index 2 puts B in column 1, the second Index 2 replaces it with
    // C, D follows in column 2, Index 1 goes back to put E in column 0, and columns 3 and 4 keep
    // "fourth" and "V" from the rows above.
    const std::vector<std::vector<std::string>> expected = {
        {"X", "Y", "Z", "W", "V"},
        {"A", "Y", "C", "W", "V"},
        {"A", "Y", "third", "fourth", "V"},
        {"Bold tail", "italic", "third", "fourth", "V"},
        {"first", "italic", "third", "fourth", "V"},
        {"E", "C", "D", "fourth", "V"},
    };
    EXPECT_EQ(Rows(config, 5), expected);
    // Valid parameter indexes run from 0 to 4 for five columns.
    EXPECT_THROW(config.GetConfig(0).GetParameter(5), std::out_of_range);
}

TEST(GameplayConfig, HeaderOnlyAndFailedLoads) {
    platform::TempFolder dir("gameplay_");
    CGameplayConfig config(2);
    config.LoadConfig(dir.Write("one.xml", Workbook("<Row>" + Cell("1") + Cell("2") + "</Row>")));
    // The header row is not counted, so this one data row gives one config.
    ASSERT_EQ(config.EnumConfigs(), 1);

    // Each broken document is paired with the C string LoadConfig throws for it.
    const std::pair<std::string, std::string> failures[] = {
        {"<Workbook><Worksheet>", "Unable to load XML document into the parser"},
        {"<Book/>", "Unable to locate 'Workbook' XML node"},
        {"<Workbook><Styles/></Workbook>", "Unable to locate 'Worksheet' XML node"},
        {"<Workbook><Worksheet><Names/></Worksheet></Workbook>", "Unable to locate 'Table' XML node"},
    };
    for (const auto& [xml, text] : failures) {
        try {
            config.LoadConfig(dir.Write("bad.xml", xml));
            ADD_FAILURE() << xml;
        } catch (const char* thrown) {
            EXPECT_EQ(std::string(thrown), text);
        }
        EXPECT_EQ(config.EnumConfigs(), 1) << "a failed load keeps the rows";
    }
    // A file that does not exist is reported by the same kind of throw.
    EXPECT_THROW(config.LoadConfig(dir.Path().string() + "/missing.xml"), const char*);

    // A successful load replaces the old rows, here with none, since only the header row is there.
    config.LoadConfig(dir.Write("header.xml", Workbook("")));
    EXPECT_EQ(config.EnumConfigs(), 0);
}

TEST(GameplayConfig, GetConfigGrowsTheTableWithinABound) {
    platform::TempFolder dir("gameplay_");
    CGameplayConfig config(3);
    config.LoadConfig(dir.Write("two.xml", Workbook("<Row>" + Cell("a") + "</Row><Row>" + Cell("b") + "</Row>")));
    ASSERT_EQ(config.EnumConfigs(), 2);
    // Index 4 on a two-row table grows it to five rows and returns the last one.
    CGameplayConfig::CConfig& row = config.GetConfig(4);
    EXPECT_EQ(config.EnumConfigs(), 5);
    // Each added row is expected to report a Size of 4.
    for (unsigned r = 2; r < 5; ++r) EXPECT_EQ(config.GetConfig(r).Size(), 4u);
    EXPECT_EQ(row.GetParameter(3), "");
    EXPECT_EQ(config.GetConfig(1).GetParameter(0), "b");
    // A later call for the same index returns the very same row, at the same address.
    EXPECT_EQ(&config.GetConfig(4), &row);

    // A negative index from Lua arrives as a huge one: an error, not billions of rows.
    EXPECT_THROW(config.GetConfig(unsigned(-1)), std::out_of_range);
    // Any index above kMaxGrowIndex is refused with out_of_range rather than grown to.
    EXPECT_THROW(config.GetConfig(CGameplayConfig::kMaxGrowIndex + 1), std::out_of_range);
    // The refused calls leave the row count as it was.
    EXPECT_EQ(config.EnumConfigs(), 5);
}

}  // namespace
