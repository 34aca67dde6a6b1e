// Profiles: the list and the current profile, save-file numbers with files
// on disk, and "saves\state" written, read, and set aside when damaged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "framework/data/CStringTable.h"
#include "game/app/StateFile.h"
#include "game/app/tests/StateFilePatch.h"
#include "game/core/CPlayer.h"
#include "game/core/CProfileManager.h"
#include "game/core/PlayerText.h"
#include "game/records/CRecords.h"
#include "platform/DataPath.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace {

using k7::CProfile;
using k7::CProfileManager;

TEST(Profiles, NewProfile) {
    CProfile p("Ann");
    EXPECT_EQ(p.GetName(), "Ann");
    EXPECT_FALSE(p.IsSaved());
    EXPECT_EQ(p.GetSaveFileNum(), 0);
    EXPECT_TRUE(p.IsHintsEnabled());
    EXPECT_EQ(p.GetGodImage(3), "");
    EXPECT_THROW(p.GetGodImage(4), std::out_of_range);
    EXPECT_THROW(p.SetGodImage(4, "IMAGE_GOD"), std::out_of_range);
    p.SetGodImage(2, "IMAGE_GOD_SUN");
    EXPECT_EQ(p.GetGodImage(2), "IMAGE_GOD_SUN");
}

TEST(Profiles, ListCurrentAndLookups) {
    CProfileManager m;
    int changes = 0;
    m.SetChangeListener([&] { ++changes; });
    m.CreateProfile("A");
    m.CreateProfile("B");
    m.CreateProfile("A");
    EXPECT_EQ(m.EnumProfiles(), 3);
    EXPECT_EQ(m.GetCurrentProfile(), nullptr);  // creating changes no current profile
    EXPECT_EQ(m.GetProfile(3u), nullptr);
    EXPECT_EQ(m.GetProfile("C"), nullptr);
    EXPECT_EQ(m.GetProfile("A"), m.GetProfile(0u));  // the first of two names
    EXPECT_EQ(changes, 3);

    m.SetCurrentProfile(2u);
    EXPECT_EQ(m.GetCurrentProfile(), m.GetProfile(2u));
    m.SetCurrentProfile(7u);
    m.SetCurrentProfile("nobody");
    EXPECT_EQ(m.GetCurrentProfile(), m.GetProfile(2u));
    m.SetCurrentProfile("B");
    EXPECT_EQ(m.GetCurrentProfile()->GetName(), "B");
    m.GetProfile(0u)->SetName("Al");
    m.GetProfile(0u)->EnableHints(false);
    EXPECT_EQ(changes, 7);

    // Deleting a name that is not there changes nothing; deleting the current
    // profile leaves none current. A handle kept (by Lua) stays a valid object.
    m.DeleteProfile("nobody");
    EXPECT_EQ(m.EnumProfiles(), 3);
    std::shared_ptr<CProfile> kept = m.GetCurrentProfile();
    m.DeleteProfile("B");
    EXPECT_EQ(m.EnumProfiles(), 2);
    EXPECT_EQ(m.GetCurrentProfile(), nullptr);
    EXPECT_EQ(kept->GetName(), "B");
    EXPECT_EQ(kept->GetManager(), nullptr);
    const int before = changes;
    kept->SetName("gone");  // no longer one of the manager's
    EXPECT_EQ(changes, before);
    EXPECT_EQ(m.GetProfile(1u)->GetName(), "A");
}

struct SavesFolder {
    platform::TempFolder dir{"profiles_"};
    std::string saves = dir.Path().string() + "/saves";
    SavesFolder() { std::filesystem::create_directories(saves); }
    void Touch(const std::string& name) const { dir.Write("saves/" + name, "x"); }
    bool Has(const std::string& name) const { return std::filesystem::exists(saves + "/" + name); }
};

TEST(Profiles, SaveNumbersSkipNumbersInUseAndFilesOnDisk) {
    SavesFolder folder;
    CProfileManager m;
    m.SetSavesFolder(folder.saves);
    for (const char* name : {"a", "b", "c", "d"}) m.CreateProfile(name);
    m.GetProfile(0u)->PrepareSave();
    EXPECT_EQ(m.GetProfile(0u)->GetSaveFileNum(), 1);
    m.GetProfile(0u)->PrepareSave();  // a number is kept
    EXPECT_EQ(m.GetProfile(0u)->GetSaveFileNum(), 1);

    // Stray files of numbers 2 and 3 (left by a run that lost its profiles),
    // and names that only start with a number, which belong to nobody.
    folder.Touch("2.lua");
    folder.Touch("3");
    folder.Touch("40");
    folder.Touch("4x");
    m.GetProfile(1u)->PrepareSave();
    EXPECT_EQ(m.GetProfile(1u)->GetSaveFileNum(), 4);
    EXPECT_TRUE(m.GetProfile(1u)->IsSaved());

    // Numbers come free again: with 1 and 4 in use and the strays gone, 2.
    std::filesystem::remove(folder.saves + "/2.lua");
    std::filesystem::remove(folder.saves + "/3");
    m.GetProfile(2u)->PrepareSave();
    EXPECT_EQ(m.GetProfile(2u)->GetSaveFileNum(), 2);
}

TEST(Profiles, ClearSaveDeletesOnlyTheProfilesFiles) {
    SavesFolder folder;
    CProfileManager m;
    m.SetSavesFolder(folder.saves);
    m.CreateProfile("a");
    m.CreateProfile("b");
    std::shared_ptr<CProfile> a = m.GetProfile(0u);
    std::shared_ptr<CProfile> b = m.GetProfile(1u);
    a->PrepareSave();
    b->PrepareSave();
    ASSERT_EQ(b->GetSaveFileNum(), 2);
    for (const char* name : {"2", "2.lua", "2.bak.old", "2.damaged-x", "20", "21.lua", "2x", "1"}) folder.Touch(name);
    // Files set aside as damaged are kept, as the player was told.
    const char* const aside[] = {"2.damaged", "2.damaged-2", "2.lua.damaged", "2.lua.damaged-13"};
    for (const char* name : aside) folder.Touch(name);
    std::filesystem::create_directories(folder.saves + "/2.dir");

    b->ClearSave();
    EXPECT_EQ(b->GetSaveFileNum(), 0);
    EXPECT_FALSE(folder.Has("2"));
    EXPECT_FALSE(folder.Has("2.lua"));
    EXPECT_FALSE(folder.Has("2.bak.old"));
    EXPECT_FALSE(folder.Has("2.damaged-x"));
    for (const char* name : {"20", "21.lua", "2x", "1", "2.dir"}) EXPECT_TRUE(folder.Has(name)) << name;
    for (const char* name : aside) EXPECT_TRUE(folder.Has(name)) << name;
    // They hold no saved game: the number is free again.
    b->PrepareSave();
    EXPECT_EQ(b->GetSaveFileNum(), 2);

    // Deleting a profile deletes its files too, but for those set aside.
    m.DeleteProfile("b");
    EXPECT_FALSE(folder.Has("2"));
    for (const char* name : aside) EXPECT_TRUE(folder.Has(name)) << name;
    m.DeleteProfile("a");
    EXPECT_FALSE(folder.Has("1"));
    EXPECT_TRUE(folder.Has("20"));
}

// The process-wide manager emptied, so each test starts from no profiles,
// with save numbers chosen among the files of the test's own saves folder:
// the test program runs in the staged game folder, where a player's saved
// games may lie.
struct StateFileTest : testing::Test {
    SavesFolder folder;
    std::string file = folder.saves + "/state";
    void SetUp() override {
        Reset();
        CProfileManager::Instance().SetSavesFolder(folder.saves);
    }
    void TearDown() override {
        Reset();
        CProfileManager::Instance().SetSavesFolder(CProfileManager().GetSavesFolder());
    }
    static void Reset() {
        CProfileManager empty;
        CProfileManager::Instance().ReplaceProfiles(empty);
        CProfileManager::Instance().SetChangeListener(nullptr);
        k7::CRecords noRecords;
        k7::CRecords::Instance().ReplaceRecords(noRecords);
    }
};

TEST_F(StateFileTest, ProfilesAndTheCurrentOneComeBack) {
    CProfileManager& m = CProfileManager::Instance();
    m.CreateProfile("Ann");
    m.CreateProfile("Bo");
    m.GetProfile(1u)->PrepareSave();
    m.GetProfile(1u)->EnableHints(false);
    m.GetProfile(1u)->SetGodImage(3, "IMAGE_GOD_MOON");
    m.SetCurrentProfile("Bo");
    std::string error;
    ASSERT_TRUE(k7::SaveStateFile(file, &error)) << error;

    Reset();
    ASSERT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded);
    ASSERT_EQ(m.EnumProfiles(), 2);
    std::shared_ptr<CProfile> bo = m.GetProfile(1u);
    EXPECT_EQ(bo->GetName(), "Bo");
    EXPECT_EQ(bo->GetSaveFileNum(), 1);
    EXPECT_FALSE(bo->IsHintsEnabled());
    EXPECT_EQ(bo->GetGodImage(3), "IMAGE_GOD_MOON");
    EXPECT_EQ(m.GetCurrentProfile(), bo);  // the same object as the list's
    EXPECT_EQ(bo->GetManager(), &m);
    EXPECT_TRUE(m.GetProfile(0u)->IsHintsEnabled());
}

TEST_F(StateFileTest, ChangesCanBeWrittenAsTheyHappen) {
    CProfileManager& m = CProfileManager::Instance();
    m.SetChangeListener([this] { k7::SaveStateFile(file); });
    m.CreateProfile("Ann");
    m.SetCurrentProfile(0u);
    Reset();
    ASSERT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded);
    ASSERT_NE(m.GetCurrentProfile(), nullptr);
    EXPECT_EQ(m.GetCurrentProfile()->GetName(), "Ann");
}

TEST_F(StateFileTest, MissingFileOrFolder) {
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Missing);
    CProfileManager::Instance().CreateProfile("Ann");
    EXPECT_FALSE(k7::SaveStateFile(folder.dir.Path().string() + "/no saves/state"));
    EXPECT_FALSE(std::filesystem::exists(folder.dir.Path() / "no saves"));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(StateFileTest, DamagedFileIsSetAsideOnce) {
    CProfileManager& m = CProfileManager::Instance();
    m.CreateProfile("Ann");
    ASSERT_TRUE(k7::SaveStateFile(file));
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(file, bytes));
    const std::string damaged = bytes.substr(0, bytes.size() - 12);  // cut inside the profile
    folder.dir.Write("saves/state", damaged);
    folder.dir.Write("saves/state.damaged", "an older one");
    Reset();
    m.CreateProfile("kept until a file is read");

    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::SetAside);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Message");
    EXPECT_NE(boxes.Boxes()[0].text.find("state.damaged-2"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_FALSE(folder.Has("state"));
    std::string aside;
    ASSERT_TRUE(platform::ReadWholeFile(folder.saves + "/state.damaged-2", aside));
    EXPECT_EQ(aside, damaged);
    ASSERT_TRUE(platform::ReadWholeFile(folder.saves + "/state.damaged", aside));
    EXPECT_EQ(aside, "an older one");
    // Nothing half-read was taken.
    ASSERT_EQ(m.EnumProfiles(), 1);
    EXPECT_EQ(m.GetProfile(0u)->GetName(), "kept until a file is read");
}

// The file as the game wrote it before its files had a header still loads:
// the players with the current one, and the high scores.
TEST_F(StateFileTest, FileWithoutTheHeaderStillLoads) {
    std::filesystem::copy_file(std::string(BRISK_SOURCE_DIR) + "/game/app/tests/headerless_saves/state", file);
    ASSERT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded);
    CProfileManager& m = CProfileManager::Instance();
    ASSERT_EQ(m.EnumProfiles(), 2);
    ASSERT_NE(m.GetCurrentProfile(), nullptr);
    EXPECT_EQ(m.GetCurrentProfile()->GetName(), "Fixture");
    EXPECT_EQ(m.GetCurrentProfile()->GetSaveFileNum(), 1);
    EXPECT_EQ(k7::CRecords::Instance().GetRecord(0, 0).score, 1234);
}

// Damaged copies, and what is no file at all: each refused before it is read,
// set aside with one box, and the players in memory stay as they were.
TEST_F(StateFileTest, DamagedCopiesAreSetAsideWithOneBoxEach) {
    CProfileManager& m = CProfileManager::Instance();
    for (const char* name : {"Ann", "Bo", "Cy"}) m.CreateProfile(name);
    ASSERT_TRUE(k7::SaveStateFile(file));
    std::string good, player;
    ASSERT_TRUE(platform::ReadWholeFile(file, good));
    ASSERT_TRUE(k7::CPlayer().Save(folder.saves + "/player"));
    ASSERT_TRUE(platform::ReadWholeFile(folder.saves + "/player", player));
    std::string zeroed = good;
    std::fill(zeroed.begin() + 40, zeroed.begin() + 104, '\0');
    std::vector<std::string> copies = {"", good.substr(0, 10), good.substr(0, 32), good.substr(0, good.size() / 2),
                                       good.substr(0, good.size() - 1), zeroed, player};
    for (size_t at = 0; at < good.size(); at += good.size() / 8) {
        std::string flipped = good;
        flipped[at] = char(flipped[at] ^ 0x20);
        copies.push_back(flipped);
    }
    platform::MessageBoxRecorder boxes;
    size_t told = 0;
    auto expectSetAside = [&](const std::string& what) {
        Reset();
        m.CreateProfile("kept");
        EXPECT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::SetAside) << what;
        EXPECT_EQ(boxes.Count(), ++told) << what;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file))) << what;
        ASSERT_EQ(m.EnumProfiles(), 1) << what;
        EXPECT_EQ(m.GetProfile(0u)->GetName(), "kept") << what;
    };
    for (size_t i = 0; i < copies.size(); ++i) {
        folder.dir.Write("saves/state", copies[i]);
        expectSetAside("copy " + std::to_string(i));
    }
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    expectSetAside("a FIFO");
    std::filesystem::create_symlink("/dev/zero", file);
    expectSetAside("the zero device");
    std::filesystem::create_directories(file + "/inner");
    ::testing::internal::CaptureStderr();
    expectSetAside("a folder");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(boxes.Boxes().back().text.find("\" cannot be read. It was set aside as "), std::string::npos)
        << boxes.Boxes().back().text;
    EXPECT_NE(said.find("it is a folder"), std::string::npos) << said;
}

// Every text of "saves\state" is held to what the game stores, as the name
// box holds a name: at most 20 characters, no blanks around it, control
// characters as blanks, a level or a god picture within 64 bytes, the score
// server's address within 2048 bytes or none. A file written with more (here
// by the game's own writer, given what the scripts never store) reads with
// every player and high score, the one text held; a name that becomes
// another player's takes a number. Written back, the file reads as it is.
TEST_F(StateFileTest, TextsBeyondWhatTheGameStoresAreHeld) {
    CProfileManager& m = CProfileManager::Instance();
    k7::CRecords& r = k7::CRecords::Instance();
    const std::string firstName = k7::PlayerName(wv::gui::CStringTable::Instance().GetString(98));
    auto name = [&] { return m.GetProfile(1u)->GetName(); };
    auto god = [&] { return m.GetProfile(0u)->GetGodImage(1); };
    auto scoreName = [&] { return r.GetRecord(0, 0).name; };
    auto queuedName = [&] { return r.GetSendQueue().back().record.name; };
    auto level = [&] { return r.GetRecord(0, 0).level; };
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<std::string()> read;
        std::string held;
    } cases[] = {
        {"a name of 8 MB", [&] { m.CreateProfile(std::string(size_t(8) << 20, 'N')); }, name, std::string(20, 'N')},
        {"a name of 21 characters", [&] { m.CreateProfile(std::string(21, 'a')); }, name, std::string(20, 'a')},
        {"blanks and a tab around a name", [&] { m.CreateProfile("  Bo\t "); }, name, "Bo"},
        {"a line break in the name", [&] { m.CreateProfile("Bo\nCy"); }, name, "Bo Cy"},
        {"a blank before the other's name", [&] { m.CreateProfile(" Ann"); }, name, "Ann 2"},
        {"a blank after the other's name", [&] { m.CreateProfile("Ann "); }, name, "Ann 2"},
        {"a name of blanks only", [&] { m.CreateProfile(" \t "); }, name, firstName},
        {"a god picture of 65 bytes", [&] { m.GetProfile(0u)->SetGodImage(1, std::string(65, 'G')); }, god,
         std::string(64, 'G')},
        {"a high score's name of 1 MB", [&] { r.AddRecord(std::string(1 << 20, 'W'), 5, "1 - 1", 0, 0.f); },
         scoreName, std::string(20, 'W')},
        {"a queued score's name with a tab", [&] { r.AddRecord("A\tB", 5, "1 - 1", 0, 0.f); }, queuedName, "A B"},
        {"a high score's name of a blank", [&] { r.AddRecord(" ", 5, "1 - 1", 0, 0.f); }, scoreName,
         k7::CRecords::DefaultRecord().name},
        {"a high score's level of 65 bytes", [&] { r.AddRecord("Ann", 5, std::string(65, '1'), 0, 0.f); }, level,
         std::string(64, '1')},
    };
    platform::MessageBoxRecorder boxes;
    for (const auto& c : cases) {
        Reset();
        m.CreateProfile("Ann");
        c.make();
        std::string error;
        ASSERT_TRUE(k7::SaveStateFile(file, &error)) << c.what << ": " << error;
        Reset();
        EXPECT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded) << c.what;
        ASSERT_EQ(m.GetProfile(0u) ? m.GetProfile(0u)->GetName() : "", "Ann") << c.what;
        EXPECT_EQ(c.read(), c.held) << c.what;
        ASSERT_TRUE(k7::SaveStateFile(file)) << c.what;
        Reset();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded) << c.what;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.what << ": written back held, nothing to mend";
        EXPECT_EQ(c.read(), c.held) << c.what;
    }
    EXPECT_EQ(boxes.Count(), 0u);

    // An address with a control character is none.
    Reset();
    r.SetUrl("http://scores.test/list");
    ASSERT_TRUE(k7::SaveStateFile(file));
    ASSERT_TRUE(gametest::PatchStateFile(file, "/list", "/l\x01st"));
    Reset();
    EXPECT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded);
    EXPECT_EQ(r.GetUrl(), "");

    // Texts at their bounds, with blanks inside and letters of the upper
    // half of the code page, read back as they were.
    Reset();
    const std::string full = "Zo\xEB Ann-Marie Smith!";
    ASSERT_EQ(full.size(), 20u);
    m.CreateProfile(full);
    m.GetProfile(0u)->SetGodImage(3, std::string(64, 'G'));
    r.AddRecord(full, 5, std::string(64, '1'), 0, 0.f);
    r.SetUrl("http://scores.test/" + std::string(k7::CRecords::kMaxUrlBytes - 19, 'u'));
    EXPECT_THROW(r.SetUrl(r.GetUrl() + "u"), std::invalid_argument);
    ASSERT_TRUE(k7::SaveStateFile(file));
    Reset();
    ASSERT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded);
    EXPECT_EQ(m.GetProfile(0u)->GetName(), full);
    EXPECT_EQ(r.GetRecord(0, 0).level.size(), 64u);
    EXPECT_EQ(r.GetUrl().size(), k7::CRecords::kMaxUrlBytes);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Two players of one name, or on one save number, are files the game never
// writes (the Players screen refuses a name that is taken, a new number is
// one nobody uses): such a file reads with every player, the later of two
// names numbered ("Ann 3", since a player is named "Ann 2" already), and the
// later of two numbers without a saved game, so that its next new game
// neither asks about nor deletes the earlier player's game. Told in one line
// on standard error; written back, the file reads without a word.
TEST_F(StateFileTest, PlayersSharingANameOrASaveNumberAreMended) {
    CProfileManager& m = CProfileManager::Instance();
    for (const char* name : {"Ann", "Bo", "Ann", "Ann 2", "Cy"}) m.CreateProfile(name);
    m.GetProfile(0u)->PrepareSave();
    m.GetProfile(1u)->PrepareSave();
    m.GetProfile(4u)->PrepareSave();
    ASSERT_EQ(m.GetProfile(4u)->GetSaveFileNum(), 3);
    m.SetCurrentProfile("Cy");
    ASSERT_TRUE(k7::SaveStateFile(file));
    // Cy on Ann's number 1.
    ASSERT_TRUE(gametest::PatchStateFile(file, gametest::ArchivedText("Cy") + gametest::ArchivedInt(3),
                                         gametest::ArchivedText("Cy") + gametest::ArchivedInt(1)));
    folder.Touch("1");
    folder.Touch("1.lua");

    Reset();
    platform::MessageBoxRecorder boxes;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("1 player(s) renamed"), std::string::npos) << said;
    EXPECT_NE(said.find("\"Ann\" is now \"Ann 3\""), std::string::npos) << said;
    EXPECT_NE(said.find("1 player(s) without a saved game"), std::string::npos) << said;
    EXPECT_EQ(boxes.Count(), 0u);
    const struct {
        const char* name;
        int number;
    } expected[] = {{"Ann", 1}, {"Bo", 2}, {"Ann 3", 0}, {"Ann 2", 0}, {"Cy", 0}};
    ASSERT_EQ(m.EnumProfiles(), int(std::size(expected)));
    for (unsigned i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(m.GetProfile(i)->GetName(), expected[i].name) << i;
        EXPECT_EQ(m.GetProfile(i)->GetSaveFileNum(), expected[i].number) << i;
    }
    std::shared_ptr<CProfile> cy = m.GetCurrentProfile();
    ASSERT_EQ(cy, m.GetProfile(4u));

    // Cy's new game (what Play does) keeps Ann's saved game.
    cy->ClearSave();
    cy->PrepareSave();
    EXPECT_EQ(cy->GetSaveFileNum(), 3);
    EXPECT_TRUE(folder.Has("1"));
    EXPECT_TRUE(folder.Has("1.lua"));
    // Each name reaches its own player.
    m.DeleteProfile("Ann 3");
    EXPECT_EQ(m.GetProfile("Ann")->GetSaveFileNum(), 1);
    EXPECT_TRUE(folder.Has("1"));

    ASSERT_TRUE(k7::SaveStateFile(file));
    Reset();
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m.EnumProfiles(), 4);
}

// Names numbered to tell them apart still fit the name box, and many
// players of one name are numbered in turn.
TEST(Profiles, NumberedNamesFitTheNameBox) {
    CProfileManager m;
    const std::string twenty(20, 'W');
    for (int i = 0; i < 12; ++i) m.CreateProfile(twenty);
    m.Mend();
    EXPECT_EQ(m.GetProfile(0u)->GetName(), twenty);
    EXPECT_EQ(m.GetProfile(1u)->GetName(), std::string(18, 'W') + " 2");
    EXPECT_EQ(m.GetProfile(11u)->GetName(), std::string(17, 'W') + " 12");
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(k7::IsPlayerName(m.GetProfile(unsigned(i))->GetName())) << i;
    EXPECT_EQ(m.Mend(), "") << "mended once is mended";
}

// The players are bounded to what one machine makes: ten thousand are kept
// and read back, a further one is not made, and a file that holds more was
// not written by the game and is set aside with one box, like any other.
TEST_F(StateFileTest, ThePlayersAreBoundedToWhatOneMachineMakes) {
    CProfileManager& m = CProfileManager::Instance();
    char name[16];
    for (int i = 0; i < CProfileManager::kMaxProfiles; ++i) {
        std::snprintf(name, sizeof name, "P%05d", i);
        m.CreateProfile(name);
    }
    ASSERT_EQ(m.EnumProfiles(), 10000);
    m.CreateProfile("One more");
    EXPECT_EQ(m.EnumProfiles(), 10000);
    EXPECT_EQ(m.GetProfile("One more"), nullptr);
    m.SetCurrentProfile(9999u);
    ASSERT_TRUE(k7::SaveStateFile(file));
    Reset();
    ASSERT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::Loaded);
    ASSERT_EQ(m.EnumProfiles(), 10000);
    EXPECT_EQ(m.GetCurrentProfile(), m.GetProfile(9999u));

    // One player more: a copy of the second player's bytes, renamed, and the count.
    const std::string archive = gametest::StateArchive(file);
    const size_t second = archive.find(gametest::ArchivedText("P00001"));
    const size_t third = archive.find(gametest::ArchivedText("P00002"));
    ASSERT_TRUE(second != std::string::npos && third != std::string::npos && second < third);
    std::string extra = archive.substr(second, third - second);
    extra.replace(8, 6, "P10000");
    ASSERT_TRUE(gametest::PatchStateFile(file, gametest::ArchivedText("P00002"),
                                         extra + gametest::ArchivedText("P00002")));
    ASSERT_TRUE(gametest::PatchStateFile(file, gametest::ArchivedCount(10000), gametest::ArchivedCount(10001)));
    Reset();
    m.CreateProfile("kept");
    platform::MessageBoxRecorder boxes;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(k7::LoadStateFile(file), k7::StateFileLoad::SetAside);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("more players than the game makes"), std::string::npos) << said.substr(0, 300);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(folder.Has("state.damaged"));
    ASSERT_EQ(m.EnumProfiles(), 1);
    EXPECT_EQ(m.GetProfile(0u)->GetName(), "kept");
}

}  // namespace
