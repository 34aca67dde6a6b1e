// What the player is told of the files the game refuses, and how often the
// game writes the settings file: a box says in plain words what is wrong
// with the file and what became of it, the program's own terms go to
// standard error, and a settings file is written only for a value that
// changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/SettingsBackend.h"
#include "game/app/StateFile.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/core/ArchiveFile.h"
#include "game/demo/DemoSession.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Checksum.h"
#include "platform/testing/ReadOnlyFolder.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

const fs::path kHeaderlessSaves = fs::path(BRISK_SOURCE_DIR) / "game/app/tests/headerless_saves";

class FileBoxesTest : public PointerGameTest {
protected:
    // The player "Fixture" with saved game 1, at the menu.
    void StartWithSavedGame() {
        for (const char* name : {"1", "1.lua", "state"})
            fs::copy_file(kHeaderlessSaves / name, fs::path("saves") / name);
        StartToMenu();
    }
    // The last box, and what was said on standard error meanwhile.
    std::string LoadAndTell(const std::string& file, std::string& said) {
        const size_t before = boxes.Count();
        ::testing::internal::CaptureStderr();
        app->LoadState(file);
        said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(boxes.Count(), before + 1) << said;
        return boxes.Count() > before ? boxes.Boxes().back().text : "";
    }
};

// A sealed file (header, checksum) of the archive `archive` whose header
// names the format `format`.
std::string SealedAs(const std::string& archive, uint32_t format) {
    std::string file = k7::SealArchive(archive, std::nullopt);
    for (unsigned i = 0; i < 4; ++i) file[8 + i] = char(uint8_t(format >> (8 * i)));
    const uint32_t checksum = platform::Crc32(file.data() + 16, file.size() - 16, platform::Crc32(file.data(), 12));
    for (unsigned i = 0; i < 4; ++i) file[12 + i] = char(uint8_t(checksum >> (8 * i)));
    return file;
}

// Damage, a newer game's file and what cannot be read as a file at all: one
// box each, in plain words, with the file set aside and the detail only on
// standard error.
TEST_F(FileBoxesTest, TheBoxesSayWhatIsWrongAndWhatBecameOfTheFile) {
    StartWithSavedGame();
    const std::string archive = k7demo::ReadWholeFile((kHeaderlessSaves / "1").string());
    // The players and high scores as this game writes them: whole, sealed.
    app->SaveProfiles("saves\\state");
    const std::string state = k7demo::ReadWholeFile("saves/state");
    ASSERT_EQ(state.compare(0, 8, "ZELQARC\x1A"), 0);
    const std::string damaged = "The saved game \"saves/1\" is damaged. It was set aside as \"saves/1.damaged\"; "
                                "the game goes on without it.";
    const struct {
        const char* name;
        std::string bytes;  // empty: a link to itself
        std::string box, said;
    } cases[] = {
        {"cut short", archive.substr(0, archive.size() / 2), damaged, "The saved game \"saves/1\" is damaged: "},
        {"a whole file of another kind", state, damaged, "std::shared_ptr<wv::gui::CBriskWidgetAgent>"},
        {"a newer game's file", SealedAs(archive, 2),
         "The saved game \"saves/1\" was written by a newer version of the game. It was set aside as "
         "\"saves/1.damaged\"; the game goes on without it.",
         "format 2"},
        {"a newer format, damaged", SealedAs(archive, 2).substr(0, 200), damaged, "cut short"},
        {"a link to itself", "",
         "The saved game \"saves/1\" cannot be read. It was set aside as \"saves/1.damaged\"; the game goes on "
         "without it.",
         "it is a symbolic link that leads back to itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes.empty())
            fs::create_symlink("1", "saves/1");
        else
            ASSERT_TRUE(k7demo::WriteWholeFile("saves/1", c.bytes));
        std::string said;
        EXPECT_EQ(LoadAndTell("saves\\1", said), c.box);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_TRUE(fs::exists(fs::symlink_status("saves/1.damaged")));
        fs::remove("saves/1.damaged");
    }
    EXPECT_FALSE(Game());

    // The players and high scores at the next start.
    for (const std::string& bytes : {std::string("not the players"), std::string()}) {
        if (bytes.empty())
            fs::create_symlink("state", "saves/state");
        else
            ASSERT_TRUE(k7demo::WriteWholeFile("saves/state", bytes));
        const size_t before = boxes.Count();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(k7::LoadStateFile("saves\\state"), k7::StateFileLoad::SetAside);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(boxes.Count(), before + 1);
        EXPECT_EQ(boxes.Boxes().back().text,
                  std::string("The file of players and high scores \"saves/state\" ") +
                      (bytes.empty() ? "cannot be read" : "is damaged") +
                      ". It was set aside as \"saves/state.damaged\"; the game starts without players and high "
                      "scores.");
        EXPECT_NE(said.find(bytes.empty() ? "leads back to itself" : "the archive is damaged"), std::string::npos)
            << said;
        fs::remove("saves/state.damaged");
    }
    app->ShutdownGame();
}

// A player's saved game that is a link to itself shows as one to continue,
// and Continue tells that it cannot be read, as for a folder or a pipe.
TEST_F(FileBoxesTest, ContinuingASavedGameThatLinksToItselfIsTold) {
    for (const char* name : {"1.lua", "state"}) fs::copy_file(kHeaderlessSaves / name, fs::path("saves") / name);
    fs::create_symlink("1", "saves/1");
    StartToMenu();
    ASSERT_TRUE(ContinueEnabled());
    Click(400, 343);
    ASSERT_TRUE(StepUntil([&] { return boxes.Count() > 0; }, 10)) << "Continue did nothing";
    EXPECT_EQ(boxes.Boxes()[0].text, "The saved game \"saves/1\" cannot be read. It was set aside as "
                                     "\"saves/1.damaged\"; the game goes on without it.");
    EXPECT_TRUE(fs::is_symlink("saves/1.damaged"));
    EXPECT_TRUE(Step());
    EXPECT_FALSE(ContinueEnabled());
    app->ShutdownGame();
}

// A save that fails claims the previous saved game only where one stands
// under the name, not where the name is taken by a folder (or free).
TEST_F(FileBoxesTest, AFailedSaveClaimsThePreviousSavedGameOnlyWhereThereIsOne) {
    StartToMenu();
    auto toldAfter = [this](const std::string& file) {
        const size_t before = boxes.Count();
        app->SaveState(file);
        EXPECT_EQ(boxes.Count(), before + 1) << file;
        const std::string text = boxes.Count() > before ? boxes.Boxes().back().text : "";
        EXPECT_EQ(text.rfind("The game could not be saved: ", 0), 0u) << text;
        return text;
    };
    auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    fs::create_directory("saves/7");  // where the saved game would go
    std::string text = toldAfter("saves\\7");
    EXPECT_TRUE(endsWith(text, ". There is no earlier saved game to go back to.")) << text;
    EXPECT_EQ(text.find("previous saved game"), std::string::npos) << text;

    ASSERT_TRUE(k7demo::WriteWholeFile("saves/8", "an earlier saved game"));
    {
        platform::ReadOnlyFolder readOnly("saves");
        ASSERT_TRUE(readOnly.Active());
        text = toldAfter("saves\\8");
    }
    EXPECT_TRUE(endsWith(text, ". The previous saved game is kept.")) << text;
    EXPECT_EQ(k7demo::ReadWholeFile("saves/8"), "an earlier saved game");
    app->ShutdownGame();
}

// The game with its settings store counting the saves of the settings file.
class CountingSettingsFactory : public GameFactory {
public:
    CountingSettingsFactory(platform::Backend& backend, std::string folder, int& saves)
        : GameFactory(backend, std::move(folder)), mSaves(saves) {}
    std::unique_ptr<Brisk::SettingsBackend> MakeSettingsBackend(const std::string& key) override {
        auto settings = std::make_unique<Brisk::StoreSettingsBackend>(platform::SettingsStore::DefaultFile(key));
        platform::SettingsStore::FileCalls calls;
        int& saves = mSaves;
        calls.write = [&saves](const std::string& path, const std::string& text, std::string* error) {
            ++saves;
            return platform::WriteFileAtomically(path, text, error, 0600);
        };
        settings->Store().SetFileCalls(calls);
        return settings;
    }

private:
    int& mSaves;
};

// Starting the game reads every setting and writes back the ones it keeps:
// the file is written once for a start (the mark that the game runs, as soon
// as the settings are read), once more for the very first (the 3D
// self-test's outcome), once for its end, and not at all for a start when
// the settings are as they were.
TEST_F(FileBoxesTest, TheSettingsFileIsWrittenOnlyWhenAValueChanges) {
    int saves = 0;
    auto start = [&] {
        saves = 0;
        auto factory = std::make_unique<CountingSettingsFactory>(backend, folder.Text(), saves);
        app = std::make_unique<TestApplication>(std::move(factory));
        app->Configure();
        app->mSingleInstance = false;
        app->mIsWindowed = true;
        app->StartUp();
        ASSERT_TRUE(app->mInitialized);
        app->LaunchLoadingThread();
        app->JoinLoadingThread();
        ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") != nullptr; }));
    };
    auto end = [&] {
        app->Shutdown();
        app->ShutdownGame();
        app.reset();
    };
    start();
    const int first = saves;
    end();
    const int firstRun = saves;
    start();
    const int second = saves;
    RecordProperty("settings_saves_first_start", first);
    RecordProperty("settings_saves_first_run", firstRun);
    RecordProperty("settings_saves_second_start", second);
    EXPECT_EQ(first, 2) << "the first start wrote the settings file " << first << " times";
    EXPECT_EQ(firstRun, 3) << "the first start and its end wrote the settings file " << firstRun << " times";
    EXPECT_EQ(second, 1) << "the second start wrote the settings file " << second << " times";
    // A start after one that did not end: nothing changes.
    app.reset();
    start();
    EXPECT_EQ(saves, 0);
    end();
}

}  // namespace
}  // namespace gametest
