/*
 * Tests CDataTable: rows are read only from declared tables directly under the "data" element,
 * with column defaults, C-style integers, row texts, replacement on a second load, the thrown
 * failure texts and path handling. Each test writes its XML into a temporary folder through the
 * fixture and loads it by the path that Write returns.
 */
#include "framework/data/CDataTable.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace fs = std::filesystem;
using wv::CDataTable;

namespace {

class DataTableTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& xml) { return folder_.Write(name, xml); }
    // Loads and returns the thrown text; empty when the load succeeds.
    static std::string LoadError(CDataTable& table, const std::string& path) {
        try {
            table.Load(path);
        } catch (const char* text) {
            return text;
        }
        return "";
    }

    platform::TempFolder folder_{"data_table_test_"};
    // Declared after folder_, so it is initialized from a folder that already exists.
    const fs::path dir_ = folder_.Path();
};

// Each row probes one rule: an extra attribute is ignored, "Shape" differs in case from "shape",
// "colour" is never declared, and the "shape" inside "other" sits outside "data".
const char* const kShapes =
    "<?xml version='1.0'?>\n"
    "<other><shape name='not me'/></other>\n"
    "<data>\n"
    "  <shape name='ring' size='12abc' extra='ignored'>  a   b  </shape>\n"
    "  <colour name='red'/>\n"
    "  <shape size='abc'><inner/>text after an element</shape>\n"
    "  <Shape name='other case'/>\n"
    "  <colour name='blue'/>\n"
    "  <shape name='last' size='  -7'/>\n"
    "</data>\n";

TEST_F(DataTableTest, ReadsDeclaredRowsWithDefaultsAndTexts) {
    CDataTable t;
    t.AddColumn("shape", "name", "unnamed");
    t.AddColumn("shape", "size", "5");
    t.AddTable("shape");  // declaring again changes nothing
    t.Load(Write("shapes.xml", kShapes));

    EXPECT_TRUE(t.IsLoaded());
    EXPECT_EQ(t.GetRowCount("shape"), 3);   // not "Shape", not the rows outside "data"
    EXPECT_EQ(t.GetRowCount("colour"), 0);  // present in the file, never declared
    EXPECT_EQ(t.GetRowText("shape", 0), "a b");  // the XML reader's white-space condensing
    EXPECT_EQ(t.GetRowText("shape", 1), "");     // first child is an element
    EXPECT_EQ(t.GetRowText("shape", 3), "");

    struct Case {
        int row;
        std::string name;
        int size;
    } cases[] = {{0, "ring", 12}, {1, "unnamed", 0}, {2, "last", -7}};
    for (const Case& c : cases) {
        std::string name;
        int size = 99;
        // GetRow returns how many outputs it filled, here one per declared column.
        EXPECT_EQ(t.GetRow("shape", c.row, name, size), 2);
        EXPECT_EQ(name, c.name) << c.row;
        EXPECT_EQ(size, c.size) << c.row;
    }
}

TEST_F(DataTableTest, GetRowFillsAsManyOutputsAsBothHave) {
    CDataTable t;
    t.AddColumn("row", "a", "1");
    t.AddColumn("row", "a", "2");  // the same attribute twice: two values
    t.AddTable("empty");
    t.Load(Write("rows.xml", "<data><row a='7'/><empty/></data>"));

    int a = 0, b = 0, c = 42;
    // Three outputs but two columns: a and b both get the attribute's 7 and c stays as it was; the
    // defaults go unused because the attribute is present.
    EXPECT_EQ(t.GetRow("row", 0, a, b, c), 2);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(c, 42);  // untouched
    EXPECT_EQ(t.GetRow("row", 0, a), 1);

    std::string s = "untouched";
    // Each miss returns 0 and leaves the output alone: a row without columns, rows past the end or
    // negative, and a table never declared.
    EXPECT_EQ(t.GetRow("empty", 0, s), 0);  // a row without columns has no values
    EXPECT_EQ(t.GetRow("row", 1, s), 0);
    EXPECT_EQ(t.GetRow("row", -1, s), 0);
    EXPECT_EQ(t.GetRow("undeclared", 0, s), 0);
    EXPECT_EQ(t.GetRowText("row", 5), "");
    EXPECT_EQ(s, "untouched");

    // Clear reports success and leaves the table as if never loaded.
    EXPECT_TRUE(t.Clear());
    EXPECT_FALSE(t.IsLoaded());
    EXPECT_EQ(t.GetRowCount("row"), 0);
    EXPECT_EQ(t.GetRow("row", 0, a), 0);
}

TEST_F(DataTableTest, NothingReadsFromATableNeverLoaded) {
    CDataTable t;
    t.AddColumn("row", "a", "1");
    int a = 5;
    EXPECT_EQ(t.GetRowCount("row"), 0);
    EXPECT_EQ(t.GetRow("row", 0, a), 0);
    EXPECT_EQ(t.GetRowText("row", 0), "");
    EXPECT_EQ(a, 5);
}

TEST_F(DataTableTest, IntegersReadTheCWayAndClampToTheIntRange) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"12abc", 12}, {"abc", 0}, {"  -7", -7}, {"+3", 3}, {"", 0}, {"- 3", 0}, {"0x1F", 0}, {"1e3", 1},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(CDataTable::ReadInt(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(DataTableTest, ASecondLoadReplacesAllRows) {
    CDataTable t;
    t.AddColumn("row", "v", "");
    t.Load(Write("one.xml", "<data><row v='1'/><row v='2'/></data>"));
    // Unlike CStringTable, which merges files into its map, a CDataTable load replaces its rows,
    // so "1" and "2" are gone.
    t.Load(Write("two.xml", "<data><row v='3'/></data>"));
    std::string v;
    ASSERT_EQ(t.GetRowCount("row"), 1);
    t.GetRow("row", 0, v);
    EXPECT_EQ(v, "3");
}

TEST_F(DataTableTest, FailedLoadsThrowTheirTextsAndLeaveNoRows) {
    const std::string good = Write("good.xml", "<data><row/></data>");
    struct Case {
        std::string path;
        const char* text;
    } cases[] = {
        {(dir_ / "missing.xml").string(), CDataTable::kLoadError},
        {Write("empty.xml", ""), CDataTable::kLoadError},
        {Write("broken.xml", "<data><row></data>"), CDataTable::kLoadError},
        {Write("nodata.xml", "<table><row/></table>"), CDataTable::kNoDataError},
    };
    for (const Case& c : cases) {
        CDataTable t;
        t.AddTable("row");
        // Loading the good file first shows that a failed load also drops the rows from before it.
        t.Load(good);
        ASSERT_EQ(t.GetRowCount("row"), 1);
        // The failure is also logged to stderr, captured here to check that the message names the
        // path.
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadError(t, c.path), c.text) << c.path;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.path), std::string::npos);  // the log names the file
        EXPECT_FALSE(t.IsLoaded());
        EXPECT_EQ(t.GetRowCount("row"), 0);  // the good load's rows are gone too
    }
    EXPECT_EQ(std::string(CDataTable::kLoadError), "Unable to load XML document into the parser");
    EXPECT_EQ(std::string(CDataTable::kNoDataError), "Unable to locate 'data' XML node");
}

TEST_F(DataTableTest, PathsGoThroughTheDataPathFunnel) {
    Write("Props/Shapes.xml", "<data><row/><row/></data>");
    CDataTable t;
    t.AddTable("row");
    // The file was written as "Props/Shapes.xml"; Load has to map the backslashes and the other
    // letter case onto it to find the two rows.
    t.Load(dir_.string() + "\\props\\SHAPES.xml");
    EXPECT_EQ(t.GetRowCount("row"), 2);
}

}  // namespace
