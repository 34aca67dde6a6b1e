#include "platform/DataPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/testing/TempFolder.h"

namespace fs = std::filesystem;

class DataPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "Scripts" / "Sub");
        std::ofstream(root / "Scripts" / "Init.lua") << "x";
        std::ofstream(root / "Scripts" / "Sub" / "a.txt") << "y";
    }
    platform::TempFolder folder{"datapath-", platform::TempFolder::kEnter};
    const fs::path root = folder.Path();
};

TEST_F(DataPathTest, MapsBackslashesAndCase) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Scripts/Init.lua", "Scripts/Init.lua"},        // exact
        {"scripts\\init.lua", "Scripts/Init.lua"},       // backslash and case
        {"SCRIPTS\\SUB\\A.TXT", "Scripts/Sub/a.txt"},    // every component
        {"scripts\\missing.lua", "Scripts/missing.lua"}, // new file in a matched folder
        {"nothere\\x\\y.lua", "nothere/x/y.lua"},        // nothing matches: as written
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FilePath(c.in), c.out) << c.in;
}

// Several names that differ only in case: the choice is the same on every
// file system, whatever order the folder lists them in.
TEST_F(DataPathTest, CaseTwinsAreChosenTheSameWayEverywhere) {
    for (const char* name : {"abc", "Abc", "ABC"}) fs::create_directories(root / "Twins" / name);
    for (const char* name : {"zeta.TXT", "Zeta.txt"}) std::ofstream(root / "Twins" / name) << name;
    fs::create_directories(root / "Only");
    std::ofstream(root / "Only" / "init.lua.bak") << "old";
    // The folder named exactly lacks the file; its twin holds it.
    fs::create_directories(root / "data");
    fs::create_directories(root / "DATA");
    std::ofstream(root / "DATA" / "X.TXT") << "x";
    std::ofstream(root / "data" / "Y.TXT") << "y";
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"twins\\aBc", "Twins/ABC"},             // byte order: "ABC" < "Abc" < "abc"
        {"twins\\Abc", "Twins/Abc"},             // the exact name first
        {"twins\\zeta.txt", "Twins/Zeta.txt"},   // "Zeta.txt" < "zeta.TXT"
        {"twins\\aBc\\new.lua", "Twins/ABC/new.lua"},
        {"only\\INIT.LUA", "Only/INIT.LUA"},     // a longer name is no match
        {"data\\x.txt", "DATA/X.TXT"},           // past the exact folder to its twin
        {"data\\y.txt", "data/Y.TXT"},
        {"Data\\y.txt", "data/Y.TXT"},
        {"data\\z.txt", "data/z.txt"},           // in no twin: the exact folder
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FilePath(c.in), c.out) << c.in;
}

TEST_F(DataPathTest, PathWithAZeroByteNamesNoFile) {
    const std::string cut("scripts\\init.lua\0.txt", 21);
    EXPECT_EQ(platform::FilePath(cut), "");
    errno = 0;
    EXPECT_EQ(platform::OpenFile(cut, "rb"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(platform::OpenFile(std::string("new\0", 4), "wb"), nullptr);
    EXPECT_FALSE(fs::exists(root / "new"));
    std::string text = "kept";
    EXPECT_FALSE(platform::ReadWholeFile(cut, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(platform::PathExists(std::string("Scripts\0", 8)));
    EXPECT_TRUE(platform::PathExists("Scripts"));
}

TEST_F(DataPathTest, AbsolutePathsKeepTheirRoot) {
    std::string abs = (root / "scripts" / "INIT.LUA").string();
    EXPECT_EQ(platform::FilePath(abs), (root / "Scripts" / "Init.lua").string());
}

TEST_F(DataPathTest, OpenFileAndExists) {
    FILE* f = platform::OpenFile("scripts\\init.lua", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'x');
    std::fclose(f);
    EXPECT_TRUE(platform::PathExists("SCRIPTS"));
    EXPECT_FALSE(platform::PathExists("scripts\\none.lua"));
}

// A whole file is read only when it is a regular file within the bound; what
// stands there instead is refused at once, without opening a FIFO for good
// or reading a device without end.
TEST_F(DataPathTest, ReadRegularFileRefusesWhatIsNoFileOfItsSize) {
    std::ofstream(root / "ten.txt") << "0123456789";
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "zero");
    using platform::FileRead;
    struct Case {
        const char* path;
        size_t max;
        FileRead result;
        const char* error;
    } cases[] = {
        {"TEN.TXT", 10, FileRead::Read, ""},  // through the funnel, exactly at the bound
        {"ten.txt", 9, FileRead::Refused, "it is larger than 9 bytes"},
        {"none.txt", 10, FileRead::Missing, ""},
        {"ten.txt\\inner", 10, FileRead::Missing, ""},
        {"scripts", 10, FileRead::Refused, "it is a folder, not a file"},
        {"pipe", 10, FileRead::Refused, "it is not a regular file"},
        {"zero", size_t(1) << 30, FileRead::Refused, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        std::string out = "kept", error;
        EXPECT_EQ(platform::ReadRegularFile(c.path, c.max, out, &error), c.result) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(out, c.result == FileRead::Read ? "0123456789" : "") << c.path;
    }
    std::string out;
    EXPECT_FALSE(platform::ReadWholeFile("pipe", out));
}
