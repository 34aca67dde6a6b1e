#include "framework/data/CLocalString.h"
#include "framework/data/CStringTable.h"
#include "framework/data/TextCodecs.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <type_traits>

namespace fs = std::filesystem;
using wv::CFileWatcher;
using wv::gui::CLocalString;
using wv::gui::CStringTable;

namespace {

class StringTableTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& xml) { return folder_.Write(name, xml); }

    // Tests that watch switch watching on; it is off again after each.
    void TearDown() override { CFileWatcher::SetDisabled(true); }

    platform::MessageBoxRecorder boxes_;
    platform::TempFolder folder_{"string_table_test_"};
    const fs::path dir_ = folder_.Path();
};

TEST_F(StringTableTest, ExpandsReferences) {
    CStringTable t(Write("s.xml", "<data><string id='7' text='Bob'/><string id='0' text='Zero'/></data>"));
    CStringTable noZero(Write("z.xml", "<data><string id='7' text='Bob'/></data>"));
    struct Case {
        const CStringTable& table;
        std::string source, text;
    } cases[] = {
        {noZero, "Hello $7!", "Hello Bob!"},
        {noZero, "$7", "Bob"},
        {noZero, "$$7", "$7"},
        {noZero, "$9 x", " x"},              // a missing id expands to nothing
        {noZero, "$7$7", "Bob$7"},           // the "$" that ends a reference is copied
        {noZero, "a$", "a"},
        {noZero, "$x", "x"},
        {noZero, "100$$ and $$$7.", "100$ and $Bob."},
        {t, "a$", "aZero"},                  // "$" without digits is string 0
        {t, "$x", "Zerox"},
        {noZero, "$4294967303", "Bob"},      // the id wraps at 32 bits: 2^32 + 7
        {noZero, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.table.FormatByStringsID(c.source), c.text) << c.source;
}

TEST_F(StringTableTest, GetStringAnswersAMissWithItsMessage) {
    CStringTable t(Write("s.xml", "<data><string id=' 12' text='Twelve'/><string id='-3' text='Minus'/></data>"));
    EXPECT_EQ(t.GetString(12), "Twelve");
    EXPECT_EQ(t.GetString(-3), "Minus");
    EXPECT_EQ(t.GetString(123), "String \"$123\" has not found!");
    EXPECT_EQ(t.GetString(-5), "String \"$-5\" has not found!");
    // Each answer is the caller's own text, not a shared one that a later
    // miss would write over.
    static_assert(std::is_same_v<decltype(t.GetString(0)), std::string>);
}

TEST_F(StringTableTest, ReadsPlainBase64AndUtf8Files) {
    const std::string caf = "caf\xC3\xA9";  // UTF-8
    struct Case {
        const char* name;
        std::string xml;
    } cases[] = {
        {"plain", "<data><string id='1' text='caf\xE9'/></data>"},
        {"base64", "<data><base64/><string id='1' text='" + wv::Base64EncodeString("caf\xE9") + "'/></data>"},
        {"utf8", "<data><string id='1' text='ignored'>" + caf + "</string><UTF8/></data>"},
        {"both", "<data><UTF8/><base64/><string id='1'>" + wv::Base64EncodeString(caf) + "</string></data>"},
    };
    for (const Case& c : cases) {
        CStringTable t(Write(std::string(c.name) + ".xml", c.xml));
        EXPECT_EQ(t.GetString(1), "caf\xE9") << c.name;
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(StringTableTest, ReloadAddsAndReplacesButKeepsStrings) {
    const std::string path = Write("s.xml", "<data><string id='1' text='one'/><string id='2' text='two'/></data>");
    CStringTable t(path);
    Write("s.xml", "<data><string id='2' text='first'/><string id='2' text='TWO'/><string id='3' text='three'/></data>");
    t.Load(path);
    EXPECT_EQ(t.GetString(1), "one");
    EXPECT_EQ(t.GetString(2), "TWO");  // the later row wins
    EXPECT_EQ(t.GetString(3), "three");
}

TEST_F(StringTableTest, ALoadFailureShowsItsReasonAndKeepsTheStrings) {
    CFileWatcher::SetDisabled(false);
    CStringTable t(Write("s.xml", "<data><string id='1' text='one'/></data>"));
    ASSERT_EQ(t.GetWatcher().GetFileCount(), 1u);
    struct Case {
        std::string path;
        const char* text;
    } cases[] = {
        {(dir_ / "missing.xml").string(), "Unable to load XML document into the parser"},
        {Write("broken.xml", "<data><string id='2' text='two'></data>"), "Unable to load XML document into the parser"},
        {Write("nodata.xml", "<strings><string id='2' text='two'/></strings>"), "Unable to locate 'data' XML node"},
    };
    for (const Case& c : cases) {
        const size_t before = boxes_.Count();
        t.Load(c.path);
        ASSERT_EQ(boxes_.Count(), before + 1) << c.path;
        const platform::BoxRequest box = boxes_.Boxes().back();
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.buttons, platform::BoxButtons::Ok);
        EXPECT_EQ(t.GetString(1), "one");
        EXPECT_EQ(t.GetString(2), "String \"$2\" has not found!");
    }
    EXPECT_EQ(t.GetWatcher().GetFileCount(), 1u);  // failed paths are not watched
}

// The process-wide table and the localized texts registered with it. The
// table is made on its first use in this process, from the working folder,
// which each test points at a folder of its own.
class LocalStringTest : public StringTableTest {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        strings_ = Write("properties/strings.xml", "<data><string id='7' text='Bob'/></data>");
        fs::current_path(dir_);
        CStringTable::Instance().Load(strings_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        StringTableTest::TearDown();
    }

    fs::path previous_;
    std::string strings_;
};

TEST_F(LocalStringTest, ExpandsAndRefreshesEveryCopyWhenTheFileChangesOnDisk) {
    CFileWatcher::SetDisabled(false);
    CStringTable& table = CStringTable::Instance();
    table.Load(strings_);  // now watched
    EXPECT_EQ(boxes_.Count(), 0u);

    CLocalString hello("Hello $7!");
    EXPECT_EQ(hello.GetText(), "Hello Bob!");
    EXPECT_FALSE(hello.IsChanged());
    CLocalString copy(hello);
    CLocalString assigned;
    assigned = hello;
    assigned.Set("$7 again");
    CLocalString plain("$7");
    {
        CLocalString temporary(plain);  // registers and leaves again
    }

    table.CheckChanges();  // nothing changed yet
    EXPECT_FALSE(hello.IsChanged());

    Write("properties/strings.xml", "<data><string id='7' text='Alice'/></data>");
    timespec later[2] = {{2000000000, 0}, {2000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, strings_.c_str(), later, 0), 0);
    // The watcher polls once a second; the limit only guards against a hang.
    for (int i = 0; i < 1000 && !table.GetWatcher().HasChanges(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    table.CheckChanges();

    EXPECT_EQ(table.GetString(7), "Alice");
    for (const CLocalString* s : {&hello, &copy, &assigned, &plain}) EXPECT_TRUE(s->IsChanged()) << s->GetSource();
    EXPECT_EQ(hello.GetText(), "Hello Alice!");
    EXPECT_EQ(copy.GetText(), "Hello Alice!");
    EXPECT_EQ(assigned.GetText(), "Alice again");
    EXPECT_FALSE(table.GetWatcher().HasChanges());
}

TEST_F(LocalStringTest, SetKeepsTheChangedMark) {
    CLocalString s("$7");
    s.OnStringsReloaded();
    s.Set("plain");
    EXPECT_TRUE(s.IsChanged());
    EXPECT_EQ(s.GetText(), "plain");
    s.SetChanged(false);
    EXPECT_FALSE(s.IsChanged());
}

// Records boxes in a process that is about to end.
std::atomic<int> g_boxes{0};
CLocalString* g_late = nullptr;

void DestroyLateText() {
    const int before = g_boxes.load();
    delete g_late;  // runs after the table has been destroyed
    std::_Exit(CStringTable::Exists() || g_boxes.load() != before ? 3 : 0);
}

TEST(StringTableExitTest, ATextDestroyedAfterTheTableLeavesItDestroyed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetMessageBoxSink([](const platform::BoxRequest& r) {
                ++g_boxes;
                return platform::DefaultAnswer(r.buttons);
            });
            // Registered before the table exists, so it runs after the table's
            // own exit handler.
            std::atexit(DestroyLateText);
            g_late = new CLocalString("$1");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
