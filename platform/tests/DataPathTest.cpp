#include "platform/DataPath.h"

#include <gtest/gtest.h>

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
