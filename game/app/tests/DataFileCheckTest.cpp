// The data-file check: the checksum, a signature file written for a folder,
// and what a changed, unlisted or skipped file does.
#include <gtest/gtest.h>

#include <string>

#include "game/app/DataFileCheck.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace {

TEST(DataFileCheck, ChecksumStartsAtZeroWithoutFinalInversion) {
    EXPECT_EQ(k7::Crc32Update(3, "abc"), 0xCA6598D0u);
    EXPECT_EQ(k7::Crc32Update(0, ""), 0u);
    // Continuing from a part gives the checksum of the whole.
    const std::string text = "properties and more properties";
    EXPECT_EQ(k7::Crc32Update(text.size() - 10, text.data() + 10, k7::Crc32Update(10, text.data())),
              k7::Crc32Update(text.size(), text.data()));
}

// A game folder with data files, the string table, a sub-folder and an
// empty file, and a signature file written for it as the build writes it.
struct GameFolder {
    platform::TempFolder dir{"datacheck_"};
    std::string base = dir.Path().string() + "/";

    GameFolder() {
        dir.Write("properties/constants.xml", "<data><constant group=\"a\" name=\"b\" value=\"1\"/></data>");
        dir.Write("properties/shapes.xml", "<data><shape id=\"1\" image=\"IMAGE_SHAPE_1\"/></data>");
        dir.Write("properties/templates/menu.xml", "<window/>");
        dir.Write("properties/Strings.XML", "<data/>");
        std::string text, error;
        EXPECT_TRUE(k7::MakeSignatureText(base, text, error)) << error;
        dir.Write("xml.sig", text);
        // Added after the signature: the string table is never checked, an
        // empty file passes without an entry (its checksum is 0).
        dir.Write("properties/Strings.XML", "<data><string id=\"45\" text=\"changed\"/></data>");
        dir.Write("properties/empty.xml", "");
    }
};

TEST(DataFileCheck, SignatureOfTheFolderPasses) {
    GameFolder game;
    platform::MessageBoxRecorder boxes;
    testing::internal::CaptureStdout();
    bool failed = false;
    EXPECT_TRUE(k7::CheckDataFiles("xml.sig", [&] { failed = true; }, game.base));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(failed);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(k7::ListCheckedDataFiles(game.base + "properties"),
              (std::vector<std::string>{"constants.xml", "empty.xml", "shapes.xml"}));
}

TEST(DataFileCheck, OneChangedByteFailsWithOneLineAndTheBox) {
    GameFolder game;
    game.dir.Write("properties/constants.xml", "<data><constant group=\"a\" name=\"b\" value=\"2\"/></data>");
    platform::MessageBoxRecorder boxes;
    testing::internal::CaptureStdout();
    int failures = 0;
    EXPECT_FALSE(k7::CheckDataFiles("xml.sig", [&] { ++failures; }, game.base));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "crc: \"" + game.base + "properties\\constants.xml\" file crc is not valid");
    EXPECT_EQ(failures, 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Some files are modified or missing. Game will not run. Try to re-install the game.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error!");
}

TEST(DataFileCheck, UnlistedFileFailsAndMissingSignatureFailsEveryFile) {
    GameFolder game;
    game.dir.Write("properties/backup.xml~", "left by an editor");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(k7::DataFilesIntact("xml.sig", game.base));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "crc: \"" + game.base + "properties\\backup.xml~\" file crc is not valid");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(k7::DataFilesIntact("other.sig", game.base));
    // The first failing file (in name order) ends the check.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "crc: \"" + game.base + "properties\\backup.xml~\" file crc is not valid");
}

TEST(DataFileCheck, ChecksumsAreComparedAsThirtyTwoBitPatterns) {
    platform::TempFolder dir("datacheck_");
    const std::string base = dir.Path().string() + "/";
    // "abc" has a checksum above 2^31, written unsigned or as a signed value.
    dir.Write("properties/a.xml", "abc");
    for (const char* value : {"3395655888", "-899311408", "0xCA6598D0"}) {
        dir.Write("xml.sig", std::string("[crc]\na.xml=") + value + "\n");
        EXPECT_TRUE(k7::DataFilesIntact("xml.sig", base)) << value;
    }
    dir.Write("xml.sig", "[crc]\na.xml=3395655889\n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(k7::DataFilesIntact("xml.sig", base));
    testing::internal::GetCapturedStdout();
}

TEST(DataFileCheck, NoPropertiesFolderPassesSilently) {
    platform::TempFolder dir("datacheck_");
    platform::MessageBoxRecorder boxes;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(k7::CheckDataFiles("xml.sig", nullptr, dir.Path().string() + "/"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(DataFileCheck, MissingFileIsReported) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(k7::CheckFileCrc("/nonexistent/properties\\gone.xml", 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "crc: file not found \"/nonexistent/properties\\gone.xml\"");
}

}  // namespace
