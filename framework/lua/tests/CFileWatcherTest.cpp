#include "framework/lua/CFileWatcher.h"
#include "platform/IniFile.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using wv::CFileWatcher;

namespace {

constexpr uint32_t kPollMs = 20;

class FileWatcherTest : public ::testing::Test {
protected:
    // The watcher polls only while a test runs. The folder goes with the
    // fixture, after TearDown has stopped the polling.
    void SetUp() override { CFileWatcher::SetDisabled(false); }
    void TearDown() override { CFileWatcher::SetDisabled(true); }

    std::string Write(const std::string& name, const std::string& text, long seconds) {
        fs::path p = mDir / name;
        std::ofstream(p) << text;
        SetTime(p.string(), seconds);
        return p.string();
    }
    static void SetTime(const std::string& path, long seconds) {
        timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // Waits for an event the watcher raises within two polls; the generous
    // limit only guards against a hang on a loaded machine.
    static bool WaitForChange(CFileWatcher& w) {
        for (int i = 0; i < 1000 && !w.HasChanges(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return w.HasChanges();
    }
    // Lets several polls pass, for checks that nothing is reported.
    static void SeveralPolls() { std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs * 5)); }

    platform::TempFolder mFolder{"watch_test_"};
    const fs::path mDir = mFolder.Path();
};

TEST_F(FileWatcherTest, SeesAWriteAndReportsItUntilReset) {
    std::string a = Write("a.txt", "one", 1000000);
    std::string b = Write("b.txt", "two", 1000000);
    CFileWatcher w(kPollMs);
    w.AddFile(a);
    w.AddFile(b);
    SeveralPolls();
    EXPECT_FALSE(w.HasChanges());

    SetTime(b, 2000000);
    ASSERT_TRUE(WaitForChange(w));
    EXPECT_EQ(w.GetChangedFiles(), std::vector<std::string>{b});
    EXPECT_EQ(w.GetChangedFiles(), std::vector<std::string>{b});  // reading does not clear
    w.ResetChanges();
    EXPECT_FALSE(w.HasChanges());
    SeveralPolls();
    EXPECT_FALSE(w.HasChanges());  // until the next change

    Write("a.txt", "one, edited", 3000000);
    ASSERT_TRUE(WaitForChange(w));
    EXPECT_EQ(w.GetChangedFiles(), std::vector<std::string>{a});
}

TEST_F(FileWatcherTest, SeesAFileReplacedByRename) {
    std::string a = Write("a.txt", "old", 1000000);
    CFileWatcher w(kPollMs);
    w.AddFile(a);
    // As editors save: a new file with the same time, renamed over the old one.
    std::string tmp = Write("a.txt.new", "new", 1000000);
    ASSERT_EQ(::rename(tmp.c_str(), a.c_str()), 0);
    ASSERT_TRUE(WaitForChange(w));
    EXPECT_EQ(w.GetChangedFiles(), std::vector<std::string>{a});
}

TEST_F(FileWatcherTest, AFileBrieflyMissingIsNoChange) {
    std::string a = Write("a.txt", "old", 1000000);
    CFileWatcher w(kPollMs);
    w.AddFile(a);
    fs::rename(a, mDir / "aside.txt");
    SeveralPolls();
    EXPECT_FALSE(w.HasChanges());
    fs::rename(mDir / "aside.txt", a);
    SeveralPolls();
    EXPECT_FALSE(w.HasChanges());
    SetTime(a, 2000000);  // and the thread still runs
    EXPECT_TRUE(WaitForChange(w));
}

TEST_F(FileWatcherTest, DisabledOrMissingFilesAreNeverReported) {
    std::string a = Write("a.txt", "x", 1000000);
    std::string missing = (mDir / "later.txt").string();
    CFileWatcher::SetDisabled(true);
    CFileWatcher off(kPollMs);
    off.AddFile(a);
    EXPECT_EQ(off.GetFileCount(), 0u);

    CFileWatcher::SetDisabled(false);
    CFileWatcher w(kPollMs);
    w.AddFile(missing);
    EXPECT_EQ(w.GetFileCount(), 1u);
    Write("later.txt", "now here", 2000000);
    SetTime(a, 3000000);
    SeveralPolls();
    EXPECT_FALSE(off.HasChanges());
    EXPECT_FALSE(w.HasChanges());
}

TEST_F(FileWatcherTest, PathsAreComparedAsTexts) {
    std::string a = Write("a.txt", "x", 1000000);
    CFileWatcher w(kPollMs);
    w.AddFile(a);
    w.AddFile(a);
    EXPECT_EQ(w.GetFileCount(), 1u);
    w.AddFile((mDir / "." / "a.txt").string());
    EXPECT_EQ(w.GetFileCount(), 2u);
}

TEST_F(FileWatcherTest, TakingChangesClearsOnlyWhatWasTaken) {
    std::string a = Write("a.txt", "x", 1000000);
    std::string b = Write("b.txt", "y", 1000000);
    CFileWatcher w(60000);  // no poll happens during this test
    w.AddFile(a);
    w.AddFile(b);
    w.MarkChanged({b, a, "not watched"});
    EXPECT_EQ(w.TakeChangedFiles(), (std::vector<std::string>{a, b}));  // order of adding
    EXPECT_FALSE(w.HasChanges());
    EXPECT_TRUE(w.TakeChangedFiles().empty());
    w.MarkChanged({b});  // a failed reload gives a file back
    EXPECT_EQ(w.GetChangedFiles(), std::vector<std::string>{b});
}

TEST_F(FileWatcherTest, DestructionWakesSleepingThreads) {
    std::string a = Write("a.txt", "x", 1000000);
    // The threads poll every ten minutes; the destructor must wake them
    // rather than wait for their next poll. It runs on a thread of its own,
    // so that a destructor that waits fails here instead of hanging the run.
    auto w = std::make_unique<CFileWatcher>(600000);
    w->AddFile(a);
    w->AddFile((mDir / "." / "a.txt").string());
    ASSERT_EQ(w->GetFileCount(), 2u);
    auto destroyed = std::make_shared<std::promise<void>>();
    std::future<void> done = destroyed->get_future();
    std::thread destroyer([watcher = w.release(), destroyed] {
        delete watcher;
        destroyed->set_value();
    });
    const bool finished = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (finished) {
        destroyer.join();
    } else {
        destroyer.detach();  // still waiting for a poll minutes away
    }
    EXPECT_TRUE(finished) << "destroying the watcher waited for its threads' next poll";
}

TEST_F(FileWatcherTest, TheDeveloperSwitchComesFromGameIni) {
    struct Case { const char* ini; bool disabled; };
    for (const Case& c : {Case{"[debug]\nmonitor_files=1\n", false}, Case{"[DEBUG]\nMonitor_Files=2\n", false},
                          Case{"[debug]\nmonitor_files=0\n", true}, Case{"[debug]\nfps=1\n", true},
                          Case{"", true}}) {
        platform::IniFile ini;
        ini.Parse(c.ini);
        CFileWatcher::SetDisabled(!c.disabled);
        CFileWatcher::ReadSwitch(ini);
        EXPECT_EQ(CFileWatcher::IsDisabled(), c.disabled) << c.ini;
    }
}

}  // namespace
