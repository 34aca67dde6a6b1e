// Saved games as outside input: the shipped demo's saved game reads whole in
// the fuzz target's setting, every saved game that once crashed the reader
// (kept in crashing_saves/) is refused with an archive error, and a saved
// game nested beyond the reader's bound is refused without using up the
// stack. The sanitizers check that nothing is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/archive_exception.hpp>

#include "game/app/AppArchive.h"
#include "game/fuzz/FuzzGameData.h"

void ReadSavedGameBytes(const std::string& bytes, k7::SavedGame& game);

namespace {

const std::string kFuzzDir = std::string(BRISK_SOURCE_DIR) + "/game/fuzz";
const std::string kCrashDir = std::string(BRISK_SOURCE_DIR) + "/game/app/tests/crashing_saves";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What reading a saved game's archive as the game does throws; empty when it
// reads. An error that is not the reader's refusal fails the test.
std::string Refusal(const std::string& bytes) {
    k7::SavedGame game;
    try {
        ReadSavedGameBytes(bytes, game);
    } catch (const Brisk::ArchiveDamaged& e) {
        return e.what();
    } catch (const boost::archive::archive_exception& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not an archive error: " << e.what();
        return e.what();
    }
    if (game.root) game.root->ClearWidgets();
    return "";
}

TEST(SavedGameReader, TheShippedDemosSavedGameReadsWhole) {
    ASSERT_TRUE(fuzzgame::SetUpGameData());
    const std::string bytes = ReadFile(kFuzzDir + "/corpus/savegame/menu_save");
    ASSERT_GT(bytes.size(), 1000u);
    k7::SavedGame game;
    ReadSavedGameBytes(bytes, game);
    ASSERT_NE(game.root, nullptr);
    EXPECT_NE(game.root->FindWidget("game"), nullptr);
    game.root->ClearWidgets();
}

TEST(SavedGameReader, SavedGamesThatCrashedTheReaderAreRefused) {
    ASSERT_TRUE(fuzzgame::SetUpGameData());
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kCrashDir)) files.push_back(entry.path());
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_NE(Refusal(ReadFile(file)), "");
    }
}

// Compositions inside each other, deeper than the reader reads: each is
// several levels (the pointer, the object, its base, its child list).
TEST(SavedGameReader, ASavedGameNestedTooDeepIsRefused) {
    k7::SavedGame game;
    game.root = std::make_shared<wv::gui::CBriskWidgetAgent>();
    wv::gui::CWidgetComposition* last = game.root.get();
    for (int i = 0; i < Brisk::ArchiveReader::kMaxNesting / 3; ++i) {
        auto inner = std::make_shared<wv::gui::CWidgetComposition>("level", 0);
        last->AddWidget(inner);
        last = inner.get();
    }
    std::ostringstream out;
    {
        Brisk::ArchiveWriter ar(out);
        k7::WriteSavedGame(ar, game);
    }
    EXPECT_EQ(Refusal(out.str()), "the archive is damaged: objects are nested deeper than " +
                                      std::to_string(Brisk::ArchiveReader::kMaxNesting) + " levels");
}

}  // namespace
