#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/app/tests/AppTestSupport.h"
#include "platform/AtomicFileWriter.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/StaleTemporary.h"
#include "platform/testing/TempFolder.h"

using namespace apptest;

namespace {

const char* const kKey = "Veltrane Studio\\Zelq";

class SettingsFixture : public ::testing::Test {
protected:
    // A fresh application object that has read its settings.
    std::unique_ptr<TestGame> Load() {
        auto game = std::make_unique<TestGame>(world);
        game->Configure();
        game->LoadSettings();
        return game;
    }
    // Records from here on, into a file of the world's own.
    void Record(TestGame& game) {
        game.GetDemo()->SetDemoFileName(world.File("settings.dmo"));
        game.GetDemo()->SetRecording(true);
    }
    uint32_t Stored(const std::string& name) {
        uint32_t v = 0xDEAD;
        EXPECT_TRUE(world.settings.Dword(kKey, name, v)) << name;
        return v;
    }

    platform::MessageBoxRecorder boxes;
    TestWorld world;
};

}  // namespace

TEST_F(SettingsFixture, ValuesReadBackAreTakenOverAndClamped) {
    struct Case {
        const char* name;
        uint32_t stored;
        std::function<void(TestGame&)> check;
    };
    const Case cases[] = {
        {"MusicVolume", 37, [](TestGame& g) { EXPECT_DOUBLE_EQ(g.mMusicVolume, 0.37); }},
        {"MusicVolume", 5000, [](TestGame& g) { EXPECT_DOUBLE_EQ(g.mMusicVolume, 1.0); }},
        {"SfxVolume", 0, [](TestGame& g) { EXPECT_DOUBLE_EQ(g.mSfxVolume, 0.0); }},
        {"Muted", 1, [](TestGame& g) { EXPECT_EQ(g.mMuteCount, 1); }},
        {"Muted", 0xFFFFFFFF, [](TestGame& g) { EXPECT_EQ(g.mMuteCount, 1); }},
        {"ScreenMode", 0, [](TestGame& g) { EXPECT_TRUE(g.mIsWindowed); }},
        {"ScreenMode", 7, [](TestGame& g) { EXPECT_FALSE(g.mIsWindowed); }},
        {"PreferredX", uint32_t(-1), [](TestGame& g) { EXPECT_EQ(g.mPreferredX, -1); }},
        {"PreferredY", 240, [](TestGame& g) { EXPECT_EQ(g.mPreferredY, 240); }},
        {"CustomCursors", 5, [](TestGame& g) { EXPECT_TRUE(g.mCustomCursorsEnabled); }},
        {"WaitForVSync", 1, [](TestGame& g) { EXPECT_TRUE(g.mWaitForVSync); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.stored));
        world.settings.values.clear();
        world.settings.SetDword(kKey, c.name, c.stored);
        auto game = Load();
        c.check(*game);
    }
}

TEST_F(SettingsFixture, MissingOrMistypedValuesKeepTheDefaults) {
    Value text;
    text.type = platform::SettingsStore::Type::String;
    text.text = "37";
    world.settings.values[{kKey, "MusicVolume"}] = text;
    auto game = Load();
    EXPECT_DOUBLE_EQ(game->mMusicVolume, 0.85);
    EXPECT_DOUBLE_EQ(game->mSfxVolume, 0.85);
    EXPECT_EQ(game->mMuteCount, 0);
    EXPECT_FALSE(game->mIsWindowed);  // as the game configured it
    EXPECT_EQ(game->mPreferredX, -1);
    EXPECT_FALSE(game->mCustomCursorsEnabled);
    EXPECT_TRUE(game->mSettingsLoaded);
}

// Volumes go through any number of save and load rounds unchanged.
TEST_F(SettingsFixture, VolumesSurviveSaveAndLoad) {
    for (double volume : {0.0, 0.29, 0.37, 0.58, 0.85, 1.0}) {
        SCOPED_TRACE(volume);
        double value = volume;
        for (int round = 0; round < 3; ++round) {
            auto game = Load();
            game->mMusicVolume = value;
            game->mSfxVolume = value;
            game->SaveSettings();
            game = Load();
            value = game->mMusicVolume;
            EXPECT_DOUBLE_EQ(game->mSfxVolume, value);
        }
        EXPECT_NEAR(value, volume, 1e-12);
        EXPECT_EQ(Stored("MusicVolume"), uint32_t(volume * 100 + 0.5));
    }
}

TEST_F(SettingsFixture, SaveWritesEveryValue) {
    auto game = Load();
    EXPECT_EQ(Stored("InProgress"), 1u);  // written at once by the load
    game->mMusicVolume = 0.85;
    game->mIsWindowed = true;
    game->mPreferredX = -1;
    game->mPreferredY = 64;
    game->mCustomCursorsEnabled = true;
    game->Mute(false);
    game->Mute(true);
    Record(*game);
    game->SaveSettings();
    EXPECT_EQ(Stored("MusicVolume"), 85u);
    EXPECT_EQ(Stored("Muted"), 1u);
    EXPECT_EQ(Stored("ScreenMode"), 0u);
    EXPECT_EQ(Stored("PreferredX"), 0xFFFFFFFFu);
    EXPECT_EQ(Stored("PreferredY"), 64u);
    EXPECT_EQ(Stored("CustomCursors"), 1u);
    EXPECT_EQ(Stored("InProgress"), 0u);
    EXPECT_EQ(Stored("WaitForVSync"), 0u);
    // Nine writes, each a demo record (their order is the next test's).
    EXPECT_EQ(RecordTexts(*game->GetDemo()), std::vector<std::string>(9, "write 1"));
}

// Every settings read and write is a demo record, so the order in which the
// engine reads the settings at start and writes them at the end is part of
// the demo format: a recording holds the values read in this order, and a
// playback hands them out in it.
TEST_F(SettingsFixture, ReadAndWriteOrderIsTheDemoFormats) {
    const std::vector<std::string> readOrder = {"MusicVolume", "SfxVolume",     "Muted",        "ScreenMode", "PreferredX",
                                                "PreferredY",  "CustomCursors", "WaitForVSync", "InProgress"};
    const std::vector<std::string> writeOrder = {"MusicVolume", "SfxVolume",     "Muted",      "ScreenMode",  "PreferredX",
                                                 "PreferredY",  "CustomCursors", "InProgress", "WaitForVSync"};
    // Each value holds its place in the read order, so the records tell which was read when.
    for (size_t i = 0; i < readOrder.size(); ++i) world.settings.SetDword(kKey, readOrder[i], uint32_t(i + 1));
    auto game = std::make_unique<TestGame>(world);
    game->Configure();
    Record(*game);
    world.settings.journal.clear();
    game->LoadSettings();

    std::vector<std::string> reads;
    for (const std::string& name : readOrder) reads.push_back("read " + name);
    reads.push_back("write InProgress");  // the mark that the game runs
    EXPECT_EQ(world.settings.journal, reads);
    Brisk::DemoStream stream;
    stream.StartReading(game->GetDemo()->Stream().Bytes());
    std::vector<uint32_t> recorded;
    Brisk::DemoRecord r;
    while (stream.ReadRecord(r))
        if (!r.isShort && r.type == Brisk::kDemoSettingRead && r.bytes.size() == 4)
            recorded.push_back(uint8_t(r.bytes[0]) | uint8_t(r.bytes[1]) << 8 | uint8_t(r.bytes[2]) << 16 |
                               uint32_t(uint8_t(r.bytes[3])) << 24);
    EXPECT_EQ(recorded, std::vector<uint32_t>({1, 2, 3, 4, 5, 6, 7, 8, 9}));

    world.settings.journal.clear();
    game->SaveSettings();
    std::vector<std::string> writes;
    for (const std::string& name : writeOrder) writes.push_back("write " + name);
    EXPECT_EQ(world.settings.journal, writes);
    EXPECT_EQ(RecordTexts(*game->GetDemo()).size(), readOrder.size() + 1 + writeOrder.size());
}

// The options the player changes are written as they change, not only at
// the end of the run: only the values that differ from the file, and, while
// changes keep coming (a dragged slider), at most once per gap of updates,
// the last value once the gap is over. A change after a quiet while is
// written at once again.
TEST_F(SettingsFixture, KeptSettingsAreWrittenAtOnceAndADragIsCoalesced) {
    world.settings.SetDword(kKey, "MusicVolume", 50);
    world.settings.SetDword(kKey, "SfxVolume", 50);
    world.settings.SetDword(kKey, "ScreenMode", 1);
    world.settings.SetDword(kKey, "CustomCursors", 1);
    auto game = Load();
    Record(*game);
    game->SetMusicVolume(0.3);
    game->KeepSettings();
    EXPECT_EQ(Stored("MusicVolume"), 30u) << "written before the call returns";
    EXPECT_EQ(RecordTexts(*game->GetDemo()), std::vector<std::string>{"write 1"}) << "only what changed";

    for (int step = 1; step <= 40; ++step) {
        game->SetMusicVolume(0.3 + step * 0.01);
        game->KeepSettings();
        if (step % 4 == 0) game->TickUpdate();
    }
    game->SetSfxVolume(0.2);
    game->KeepSettings();
    EXPECT_EQ(Stored("SfxVolume"), 50u) << "in the middle of the drag: not yet";
    for (int i = 0; i < Brisk::BriskAppBase::kKeepSettingsGap; ++i) game->TickUpdate();
    EXPECT_EQ(Stored("MusicVolume"), 70u);
    EXPECT_EQ(Stored("SfxVolume"), 20u);
    EXPECT_EQ(Stored("ScreenMode"), 1u);
    EXPECT_EQ(Stored("CustomCursors"), 1u);
    // 41 changes over 10 updates and the gap after them: a write each gap.
    EXPECT_LE(RecordTexts(*game->GetDemo()).size(), 6u);

    for (int i = 0; i < Brisk::BriskAppBase::kKeepSettingsGap; ++i) game->TickUpdate();
    game->SetMusicVolume(0.9);
    game->KeepSettings();
    EXPECT_EQ(Stored("MusicVolume"), 90u);
}

TEST_F(SettingsFixture, ScreensaverModeDoesNotMarkTheRunInProgress) {
    auto game = std::make_unique<TestGame>(world);
    game->Configure();
    game->mScreensaverMode = true;
    game->LoadSettings();
    EXPECT_EQ(world.settings.values.count({kKey, "InProgress"}), 0u);
}

TEST_F(SettingsFixture, EmptyKeyDisablesEveryReadAndWrite) {
    auto game = std::make_unique<TestGame>(world);
    Record(*game);
    game->LoadSettings();  // not configured: no registry key
    EXPECT_TRUE(game->mSettingsLoaded);
    EXPECT_FALSE(game->WriteSettingDword("Is3D", 1));
    uint32_t v = 0;
    EXPECT_FALSE(game->ReadSettingDword("Is3D", v));
    game->SaveSettings();
    EXPECT_EQ(world.settings.accesses, 0);
    EXPECT_TRUE(RecordTexts(*game->GetDemo()).empty());
}

TEST_F(SettingsFixture, NamesWithABackslashAddressASubKey) {
    auto game = Load();
    game->mRegistryKey = "Veltrane Studio\\Zelq\\";  // one trailing separator is dropped
    EXPECT_TRUE(game->WriteSettingString("Test3D\\RuntimeError", "device lost"));
    auto it = world.settings.values.find({"Veltrane Studio\\Zelq\\Test3D", "RuntimeError"});
    ASSERT_NE(it, world.settings.values.end());
    EXPECT_EQ(it->second.type, platform::SettingsStore::Type::String);
    EXPECT_EQ(it->second.text, "device lost");
    game->EraseSettingValue("Test3D\\RuntimeError");
    EXPECT_EQ(world.settings.values.count({"Veltrane Studio\\Zelq\\Test3D", "RuntimeError"}), 0u);
}

TEST_F(SettingsFixture, RegistryKeyEngineStringOverridesTheKey) {
    world.settings.SetDword("Other\\Key", "MusicVolume", 12);
    auto game = std::make_unique<TestGame>(world);
    game->Configure();
    EXPECT_EQ(game->GetEngineString("RegistryKey", "none"), "none");
    game->SetString("RegistryKey", "Other\\Key");
    game->LoadSettings();
    EXPECT_EQ(game->mRegistryKey, "Other\\Key");
    EXPECT_DOUBLE_EQ(game->mMusicVolume, 0.12);
}

TEST_F(SettingsFixture, FailedWriteIsReportedAndRecordedAsFailed) {
    auto game = Load();
    world.settings.writable = false;
    Record(*game);
    EXPECT_FALSE(game->WriteSettingDword("Is3D", 1));
    EXPECT_EQ(RecordTexts(*game->GetDemo()), std::vector<std::string>{"write 0"});
}

// The 3D path's runtime error is a setting like any other: written through
// the demo funnel, so that a replay meets the write where it was recorded.
TEST_F(SettingsFixture, RuntimeErrorOfThe3DPathIsARecordedSettingWrite) {
    auto game = Load();
    Record(*game);
    game->StoreRuntimeError("Present: DDERR_SURFACELOST");
    auto it = world.settings.values.find({std::string(kKey) + "\\Test3D", "RuntimeError"});
    ASSERT_NE(it, world.settings.values.end());
    EXPECT_EQ(it->second.text, "Present: DDERR_SURFACELOST");
    EXPECT_EQ(RecordTexts(*game->GetDemo()), std::vector<std::string>{"write 1"});

    auto player = std::make_unique<TestGame>(world);
    player->Configure();
    PlayRecords(*player->GetDemo(), [](Brisk::Demo& d) { d.RecordSettingWrite(true); });
    const int accesses = world.settings.accesses;
    player->StoreRuntimeError("Present: DDERR_SURFACELOST");
    EXPECT_EQ(world.settings.accesses, accesses);
    EXPECT_EQ(player->GetDemo()->NextRecord(), nullptr);  // the write took its record
}

// While a demo plays, the recorded outcomes stand in for the settings, which
// are never touched (not even erased).
TEST_F(SettingsFixture, PlaybackReplaysRecordedOutcomes) {
    Value recorded;
    recorded.type = platform::SettingsStore::Type::Dword;
    recorded.dword = 40;
    world.settings.SetDword(kKey, "Is3D", 1);
    auto game = std::make_unique<TestGame>(world);
    game->Configure();
    PlayRecords(*game->GetDemo(), [&recorded](Brisk::Demo& d) {
        d.RecordSettingRead(true, recorded);
        d.RecordSettingRead(false, Value());
        d.RecordSettingWrite(false);
    });
    uint32_t v = 0;
    EXPECT_TRUE(game->ReadSettingDword("MusicVolume", v));
    EXPECT_EQ(v, 40u);
    EXPECT_FALSE(game->ReadSettingDword("SfxVolume", v));
    EXPECT_FALSE(game->WriteSettingDword("Is3D", 0));
    game->EraseSettingValue("Is3D");
    EXPECT_EQ(world.settings.accesses, 0);

    game->GetDemo()->SetClosedDuringPlayback();  // writes succeed, reads fail
    EXPECT_TRUE(game->WriteSettingDword("Is3D", 0));
    EXPECT_FALSE(game->ReadSettingDword("Is3D", v));
    EXPECT_EQ(world.settings.accesses, 0);
}

// The settings file of the platform layer behind the application's settings.
TEST(StoreSettingsBackend, KeepsTypedValuesAcrossInstancesAndReportsFailedSaves) {
    platform::TempFolder folder{"app-settings-"};
    const std::filesystem::path dir = folder.Path();
    const std::string file = (dir / "settings.ini").string();
    using Type = platform::SettingsStore::Type;
    {
        Brisk::StoreSettingsBackend store(file);
        Value dword;
        dword.type = Type::Dword;
        dword.dword = 85;
        Value text;
        text.type = Type::String;
        text.text = "a \\ b";
        EXPECT_TRUE(store.Write(kKey, "MusicVolume", dword));
        EXPECT_TRUE(store.Write(std::string(kKey) + "\\Test3D", "RuntimeError", text));
        EXPECT_TRUE(store.Write(kKey, "Is3D", dword));
        EXPECT_TRUE(store.Erase(kKey, "Is3D"));
        EXPECT_FALSE(store.Erase(kKey, "Is3D"));
    }
    {
        Brisk::StoreSettingsBackend store(file);
        Value v;
        ASSERT_TRUE(store.Read(kKey, "MusicVolume", v));
        EXPECT_EQ(v.type, Type::Dword);
        EXPECT_EQ(v.dword, 85u);
        ASSERT_TRUE(store.Read(std::string(kKey) + "\\Test3D", "RuntimeError", v));
        EXPECT_EQ(v.type, Type::String);
        EXPECT_EQ(v.text, "a \\ b");
        EXPECT_FALSE(store.Read(kKey, "Is3D", v));

        // A value written meanwhile through another handle on the file survives.
        Brisk::StoreSettingsBackend other(file);
        Value jump;
        jump.type = Type::String;
        jump.text = "120";
        EXPECT_TRUE(other.Write(kKey, "DemoJumpTime", jump));
        EXPECT_TRUE(store.Write(kKey, "SfxVolume", v));
        ASSERT_TRUE(other.Read(kKey, "DemoJumpTime", v));
        EXPECT_EQ(v.text, "120");
    }
    {
        // A file stands where the settings folder would be: nothing can be
        // saved, and that is said once, until a save goes through again.
        const std::filesystem::path blocker = dir / "blocker";
        std::ofstream(blocker.string()) << "x";
        Brisk::StoreSettingsBackend store((blocker / "settings.ini").string());
        Value v;
        v.dword = 1;
        auto failures = [&](int writes) {
            ::testing::internal::CaptureStderr();
            for (int i = 0; i < writes; ++i) EXPECT_FALSE(store.Write(kKey, "Is3D", v));
            return ::testing::internal::GetCapturedStderr();
        };
        std::string err = failures(3);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_THAT(err, ::testing::StartsWith("Warning: the settings could not be saved (cannot make the folder"));
        EXPECT_THAT(err, ::testing::HasSubstr("changed settings will not be kept"));

        std::filesystem::remove(blocker);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(store.Write(kKey, "Is3D", v));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

        std::filesystem::remove_all(blocker);
        std::ofstream(blocker.string()) << "x";
        err = failures(2);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    {
        // What saves stopped by a crash left beside the file goes when the
        // application opens its settings.
        const std::filesystem::path stale = dir / platform::StaleTemporaryName("settings.ini", 7);
        std::ofstream(stale.string()) << "stale";
        Brisk::StoreSettingsBackend store(file);
        EXPECT_FALSE(std::filesystem::exists(stale));
    }
}

// The mark that the game runs reaches the file as soon as the settings are
// read, before the window and the 3D self-test are set up: a game killed
// there is still known to have run. The very first start (no settings file)
// then writes the self-test's outcome in one more save, and its end writes
// the file once, with every setting. Reading a value that is not there, with
// its default, writes nothing.
TEST_F(SettingsFixture, AFirstStartMarksTheRunAtOnceAndItsEndWritesTheFileOnce) {
    struct QuitAtOnce : TestGame {
        using TestGame::TestGame;
        void TickUpdate() override {
            TestGame::TickUpdate();
            Shutdown();
        }
    };
    const std::string file = world.File("config/settings.ini");
    std::vector<std::string> saves;
    world.makeSettings = [&] {
        auto backend = std::make_unique<Brisk::StoreSettingsBackend>(file);
        platform::SettingsStore::FileCalls calls;
        calls.write = [&saves](const std::string& path, const std::string& text, std::string* error) {
            saves.push_back(text);
            return platform::WriteFileAtomically(path, text, error);
        };
        backend->Store().SetFileCalls(calls);
        return backend;
    };
    // What a kill at the first step of the window's set-up would leave.
    std::string onDiskAtTheWindow = "no window made";
    world.windows.onCall = [&](const std::string& call) {
        world.log.Add(call);
        if (call == "CreateInvisibleWindow") {
            std::ifstream in(file, std::ios::binary);
            onDiskAtTheWindow.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    };
    auto game = std::make_unique<QuitAtOnce>(world);
    game->Configure();
    game->StartUp();
    EXPECT_THAT(onDiskAtTheWindow, ::testing::HasSubstr("InProgress = dword:1"));
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_THAT(saves[0], ::testing::HasSubstr("InProgress = dword:1"));
    EXPECT_THAT(saves[0], ::testing::Not(::testing::HasSubstr("Test3D")));
    EXPECT_THAT(saves[1], ::testing::HasSubstr("InProgress = dword:1"));
    EXPECT_THAT(saves[1], ::testing::HasSubstr("[Veltrane Studio\\Zelq\\Test3D]"));
    game->mLoadingDone = true;
    game->RunMainLoop();
    game.reset();
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_THAT(saves[2], ::testing::HasSubstr("InProgress = dword:0"));
    EXPECT_THAT(saves[2], ::testing::HasSubstr("MusicVolume = dword:85"));
    EXPECT_THAT(saves[2], ::testing::HasSubstr("[Veltrane Studio\\Zelq\\Test3D]"));

    // A later start writes the mark alone: the self-test's outcome is kept.
    saves.clear();
    onDiskAtTheWindow = "no window made";
    game = std::make_unique<QuitAtOnce>(world);
    game->Configure();
    game->StartUp();
    EXPECT_THAT(onDiskAtTheWindow, ::testing::HasSubstr("InProgress = dword:1"));
    EXPECT_EQ(saves.size(), 1u);
    game.reset();
}

// A batch reads the file once, sees its own writes, and saves once at the
// end of the outermost batch, only when something changed; a save that
// fails there is the batch's answer.
TEST(StoreSettingsBackend, ABatchSavesOnceAtItsEnd) {
    platform::TempFolder folder{"app-settings-batch-"};
    const std::string file = (folder.Path() / "settings.ini").string();
    Brisk::StoreSettingsBackend store(file);
    int saves = 0;
    bool writable = true;
    platform::SettingsStore::FileCalls calls;
    calls.write = [&](const std::string& path, const std::string& text, std::string* error) {
        ++saves;
        if (!writable) {
            if (error) *error = "refused";
            return false;
        }
        return platform::WriteFileAtomically(path, text, error);
    };
    store.Store().SetFileCalls(calls);
    Value v;
    v.type = platform::SettingsStore::Type::Dword;

    store.BeginBatch();
    store.BeginBatch();
    v.dword = 1;
    EXPECT_TRUE(store.Write(kKey, "InProgress", v));
    v.dword = 85;
    EXPECT_TRUE(store.Write(kKey, "MusicVolume", v));
    EXPECT_TRUE(store.Erase(kKey, "MusicVolume"));
    EXPECT_TRUE(store.Write(kKey, "SfxVolume", v));
    EXPECT_TRUE(store.EndBatch());
    Value read;
    ASSERT_TRUE(store.Read(kKey, "SfxVolume", read));
    EXPECT_EQ(read.dword, 85u);
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(store.EndBatch());
    EXPECT_EQ(saves, 1);
    {
        Brisk::StoreSettingsBackend other(file);
        ASSERT_TRUE(other.Read(kKey, "InProgress", read));
        EXPECT_EQ(read.dword, 1u);
        EXPECT_FALSE(other.Read(kKey, "MusicVolume", read));
    }

    store.BeginBatch();  // nothing changes: nothing is saved
    EXPECT_TRUE(store.Write(kKey, "SfxVolume", v));
    EXPECT_TRUE(store.EndBatch());
    EXPECT_EQ(saves, 1);

    writable = false;
    store.BeginBatch();
    v.dword = 0;
    EXPECT_TRUE(store.Write(kKey, "InProgress", v));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.EndBatch());
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("could not be saved (refused)"));
    EXPECT_EQ(saves, 2);
}

// Settings that were never read are not saved, at the end of the main loop
// nor at shutdown: the defaults would replace what the player stored.
TEST_F(SettingsFixture, SettingsNeverReadAreNotWrittenOver) {
    struct Unread : TestGame {
        using TestGame::TestGame;
        void LoadSettings() override {}  // the game reads nothing
        void TickUpdate() override {
            TestGame::TickUpdate();
            Shutdown();
        }
    };
    world.settings.SetDword(kKey, "MusicVolume", 37);
    auto game = std::make_unique<Unread>(world);
    game->Configure();
    game->StartUp();
    game->mLoadingDone = true;
    game->RunMainLoop();
    ASSERT_TRUE(game->mShuttingDown);
    EXPECT_FALSE(game->mSettingsLoaded);
    EXPECT_EQ(Stored("MusicVolume"), 37u);
    EXPECT_EQ(world.settings.values.count({kKey, "InProgress"}), 0u);
    game.reset();

    // Read, they are saved.
    auto loaded = std::make_unique<TestGame>(world);
    loaded->Configure();
    loaded->StartUp();
    loaded->mMusicVolume = 0.5;
    loaded->Shutdown();
    EXPECT_EQ(Stored("MusicVolume"), 50u);
}
