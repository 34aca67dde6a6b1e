// The data-file check: the checksum, a signature file written for a folder,
// and what a changed, unlisted or skipped file does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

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

// Entries of "properties" that are no data file a player could have: a FIFO
// (opened for reading it would wait for a writer, before the window opens),
// a link to nothing, and a file larger than any data file (read whole, it
// would take its size in memory). Each fails the check at once with its
// line, also when "xml.sig" lists it.
TEST(DataFileCheck, FifosDanglingLinksAndHugeFilesFailAtOnce) {
    const size_t huge = k7::kMaxDataFileBytes + 1;
    const struct {
        const char* what;
        const char* name;
        std::function<void(const std::string& path)> make;
        uint32_t listed;  // the checksum "xml.sig" gives it
        const char* line;
    } cases[] = {
        {"a FIFO", "pipe.xml", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 0,
         "crc: file not found \"%\""},
        {"a link to nothing", "gone.xml",
         [](const std::string& p) { ASSERT_EQ(::symlink("nowhere.xml", p.c_str()), 0); }, 0,
         "crc: file not found \"%\""},
        {"a file beyond the bound", "huge.xml",
         [&](const std::string& p) {
             std::ofstream{p};
             std::filesystem::resize_file(p, huge);
         },
         k7::Crc32Update(huge, std::string(huge, '\0').data()), "crc: file \"%\" was not read properly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        const std::string file = game.base + "properties/" + c.name;
        c.make(file);
        std::ofstream(game.base + "xml.sig", std::ios::app) << c.name << "=" << c.listed << "\r\n";
        testing::internal::CaptureStdout();
        std::future<bool> intact = std::async(std::launch::async, [&] { return k7::DataFilesIntact("xml.sig", game.base); });
        // A check that waits on the FIFO fails here and is then let go by a
        // writer; the limit only guards a loaded machine.
        const bool ended = intact.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (!ended) ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK));
        const bool passed = intact.get();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ended) << "the check waited on the entry";
        EXPECT_FALSE(passed);
        std::string line = c.line;
        line.replace(line.find('%'), 1, game.base + "properties\\" + c.name);
        EXPECT_EQ(printed, line);
    }
}

TEST(DataFileCheck, MissingFileIsReported) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(k7::CheckFileCrc("/nonexistent/properties\\gone.xml", 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "crc: file not found \"/nonexistent/properties\\gone.xml\"");
}

}  // namespace
