#include "platform/AtomicFileWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/FileSizeLimit.h"
#include "platform/testing/StaleTemporary.h"
#include "platform/testing/TempFolder.h"

namespace fs = std::filesystem;
using platform::AtomicFileWriter;
using platform::RemoveStaleTemporaryFiles;
using platform::WriteFileAtomically;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A text of `size` bytes that differs from others of other seeds at every place.
std::string Pattern(size_t size, char seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char(seed + i % 23);
    return s;
}

class AtomicFileWriterTest : public ::testing::Test {
protected:
    std::vector<std::string> Entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    }
    std::vector<std::string> Entries() const { return Entries(folder.Path()); }

    platform::TempFolder folder{"atomic_writer_"};
    std::string target = (folder.Path() / "save.dat").string();
    std::string error;
};

}  // namespace

TEST_F(AtomicFileWriterTest, WritesNewAndReplacesOldContentWithNothingLeftOver) {
    ASSERT_TRUE(WriteFileAtomically(target, "first", &error)) << error;
    EXPECT_EQ(ReadFile(target), "first");
    EXPECT_EQ(error, "");
    ASSERT_TRUE(WriteFileAtomically(target, "", &error)) << error;
    EXPECT_EQ(ReadFile(target), "");

    // Pieces of odd sizes, together larger than the writer's buffer.
    const std::string whole = Pattern(300000, 'a');
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(target, 0600)) << writer.Error();
    EXPECT_THAT(writer.TemporaryPath(), HasSubstr("save.dat.tmp-"));
    for (size_t pos = 0; pos < whole.size(); pos += 7777)
        ASSERT_TRUE(writer.Write(whole.data() + pos, std::min<size_t>(7777, whole.size() - pos)));
    EXPECT_EQ(ReadFile(target), "");  // nothing shows before the commit
    ASSERT_TRUE(writer.Commit()) << writer.Error();
    EXPECT_EQ(ReadFile(target), whole);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_THAT(Entries(), ElementsAre("save.dat"));

    // A relative path writes in the working folder.
    const fs::path old = fs::current_path();
    fs::current_path(folder.Path());
    EXPECT_TRUE(WriteFileAtomically("here.txt", "x", &error)) << error;
    fs::current_path(old);
    EXPECT_EQ(ReadFile(folder.Path() / "here.txt"), "x");
}

TEST_F(AtomicFileWriterTest, FailureKeepsTheOldTargetAndLeavesNoTemporaryFile) {
    WriteFile(folder.Path() / "plain", "x");
    fs::create_directories(folder.Path() / "full" / "inner");
    struct Case {
        std::string path, reason;
    } cases[] = {
        {(folder.Path() / "plain" / "save.dat").string(), "cannot create a temporary file"},  // parent is a file
        {(folder.Path() / "none" / "save.dat").string(), "cannot create a temporary file"},   // no such folder
        {(folder.Path() / "full").string(), "cannot replace"},  // a non-empty folder stands there
        {"", "cannot write"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WriteFileAtomically(c.path, "new", &error)) << c.path;
        EXPECT_THAT(error, HasSubstr(c.reason)) << c.path;
    }
    EXPECT_THAT(Entries(), UnorderedElementsAre("plain", "full"));
    EXPECT_THAT(Entries(folder.Path() / "full"), ElementsAre("inner"));
    EXPECT_EQ(ReadFile(folder.Path() / "plain"), "x");

    // A writer given up, or never committed, leaves the old content alone.
    WriteFile(target, "old");
    {
        AtomicFileWriter dropped;
        ASSERT_TRUE(dropped.Open(target));
        ASSERT_TRUE(dropped.Write("new"));
        AtomicFileWriter discarded;
        ASSERT_TRUE(discarded.Open(target));
        ASSERT_TRUE(discarded.Write("new"));
        discarded.Discard();
        EXPECT_FALSE(discarded.Commit());
        EXPECT_THAT(discarded.Error(), HasSubstr("no file is open"));
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_THAT(Entries(), UnorderedElementsAre("plain", "full", "save.dat"));
}

// Writing past the file-size limit fails cleanly instead of ending the
// process: the writer has SIGXFSZ ignored.
TEST_F(AtomicFileWriterTest, WriteOverTheFileSizeLimitFailsAndKeepsTheOldTarget) {
    WriteFile(target, "old");
    const platform::ChildEnd end = platform::RunUnderFileSizeLimit(4096, [this] {
        std::string why;
        if (WriteFileAtomically(target, Pattern(100000, 'a'), &why)) return 1;
        return why.find("cannot write") != std::string::npos && why.find("too large") != std::string::npos ? 0 : 2;
    });
    ASSERT_TRUE(end.exited) << end.text;
    EXPECT_EQ(end.code, 0) << "1: reported success, 2: no reason given, 3: no limit";
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_THAT(Entries(), ElementsAre("save.dat"));
}

// Under the writer's buffer, every byte goes out in the commit's last flush:
// its failure must keep the old file as well, not rename a part over it.
TEST_F(AtomicFileWriterTest, CommitWhoseLastFlushFailsKeepsTheOldTarget) {
    WriteFile(target, "old");
    const platform::ChildEnd end = platform::RunUnderFileSizeLimit(4096, [this] {
        AtomicFileWriter writer;
        if (!writer.Open(target) || !writer.Write(Pattern(10000, 'a'))) return 4;  // nothing written yet
        if (writer.Commit()) return 1;
        return writer.Error().find("too large") != std::string::npos ? 0 : 2;
    });
    ASSERT_TRUE(end.exited) << end.text;
    EXPECT_EQ(end.code, 0) << "1: reported success, 2: no reason given, 3: no limit, 4: failed before the commit";
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_THAT(Entries(), ElementsAre("save.dat"));
}

TEST_F(AtomicFileWriterTest, TwoWritersAtOnceLeaveOneWholeFile) {
    const std::string a = Pattern(200000, 'a'), b = Pattern(200001, 'A');
    bool okA = true, okB = true;
    auto writeMany = [this](const std::string& text, bool& ok) {
        std::string why;
        for (int i = 0; i < 20; ++i) ok = WriteFileAtomically(target, text, &why) && ok;
    };
    std::thread first(writeMany, std::cref(a), std::ref(okA));
    std::thread second(writeMany, std::cref(b), std::ref(okB));
    first.join();
    second.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
    const std::string result = ReadFile(target);
    EXPECT_TRUE(result == a || result == b) << "a mixture of " << result.size() << " bytes";
    EXPECT_THAT(Entries(), ElementsAre("save.dat"));
}

TEST_F(AtomicFileWriterTest, StaleTemporaryFilesOfOneTargetAreRemoved) {
    // What a writer killed before its commit leaves behind.
    WriteFile(target, "kept");
    const platform::ChildEnd end = platform::RunInChild([this] {
        AtomicFileWriter writer;
        if (writer.Open(target) && writer.Write(Pattern(100000, 'a'))) ::kill(::getpid(), SIGKILL);
        return 1;
    });
    ASSERT_EQ(end.signal, SIGKILL) << end.text;
    const std::vector<std::string> leftover = Entries();
    ASSERT_EQ(leftover.size(), 2u);
    const std::string ours[] = {platform::StaleTemporaryName("save.dat"), platform::StaleTemporaryName("save.dat", 17)};
    const char* const others[] = {"save.dat.tmp-Ab12Cd", "save.dat.tmp-1-", "save.dat.tmp-1-2x", "save.dat.tmp--1",
                                  "other.dat.tmp-1-2", "xsave.dat.tmp-1-2", "save.dat.tmp-1-2.bak"};
    for (const std::string& name : ours) WriteFile(folder.Path() / name, "stale");
    for (const char* name : others) WriteFile(folder.Path() / name, "keep");
    // A writer that still runs may be about to rename its file.
    const std::string running = "save.dat.tmp-" + std::to_string(::getppid()) + "-3";
    WriteFile(folder.Path() / running, "in flight");
    fs::create_directory(folder.Path() / "save.dat.tmp-5-6");  // not a file we make

    EXPECT_EQ(RemoveStaleTemporaryFiles(target, &error), 3);
    EXPECT_EQ(error, "");
    std::vector<std::string> expected(std::begin(others), std::end(others));
    expected.push_back("save.dat");
    expected.push_back("save.dat.tmp-5-6");
    expected.push_back(running);
    EXPECT_THAT(Entries(), ::testing::UnorderedElementsAreArray(expected));
    EXPECT_EQ(ReadFile(target), "kept");

    EXPECT_EQ(RemoveStaleTemporaryFiles((folder.Path() / "none" / "save.dat").string(), &error), 0);
    EXPECT_EQ(error, "");  // no folder, no leftovers
    EXPECT_EQ(RemoveStaleTemporaryFiles((folder.Path() / "save.dat" / "inner.dat").string(), &error), 0);
    EXPECT_EQ(error, "");  // a file where the folder would be

    // A whole folder at once: the temporaries of every name, no other file.
    WriteFile(folder.Path() / platform::StaleTemporaryName("other.dat", 1), "stale");
    WriteFile(folder.Path() / platform::StaleTemporaryName("save.dat", 2), "stale");
    EXPECT_EQ(platform::RemoveStaleTemporaryFilesIn(folder.Path().string(), &error), 2);
    EXPECT_EQ(error, "");
    EXPECT_THAT(Entries(), ::testing::UnorderedElementsAreArray(expected));
}

namespace {

// The writer's system calls, watched: each call is noted with the name of
// what it acts on (a folder as "folder <name>"), and the step named in
// `failing` fails with EIO instead of running.
std::vector<std::string> gSteps;
std::string gFailing;

std::string NameOf(int fd) {
    struct stat st {};
    const std::string name = fs::read_symlink("/proc/self/fd/" + std::to_string(fd)).filename().string();
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? "folder " + name : name;
}

bool Fails(const std::string& step) {
    gSteps.push_back(step);
    if (step.rfind(gFailing, 0) != 0 || gFailing.empty()) return false;
    errno = EIO;
    return true;
}

ssize_t WatchedWrite(int fd, const void* data, size_t size) {
    return Fails("write " + NameOf(fd)) ? -1 : ::write(fd, data, size);
}
int WatchedFsync(int fd) { return Fails("fsync " + NameOf(fd)) ? -1 : ::fsync(fd); }
int WatchedRename(const char* from, const char* to) {
    return Fails("rename " + fs::path(from).filename().string() + " " + fs::path(to).filename().string())
               ? -1
               : ::rename(from, to);
}

class WatchedCommitTest : public AtomicFileWriterTest {
protected:
    void SetUp() override {
        gSteps.clear();
        gFailing.clear();
        real = platform::ReplaceFileCommitCalls({WatchedWrite, WatchedFsync, WatchedRename});
    }
    void TearDown() override { platform::ReplaceFileCommitCalls(real); }
    platform::FileCommitCalls real{};
};

}  // namespace

// The new content is on the disk before its name is: the data is written and
// synced, then renamed over the target, then the folder holding the new name
// is synced.
TEST_F(WatchedCommitTest, DataIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    WriteFile(target, "old");
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(target)) << writer.Error();
    const std::string temporary = fs::path(writer.TemporaryPath()).filename().string();
    ASSERT_TRUE(writer.Write("new"));
    ASSERT_TRUE(writer.Commit()) << writer.Error();
    const std::string folderName = "folder " + folder.Path().filename().string();
    EXPECT_THAT(gSteps, ElementsAre("write " + temporary, "fsync " + temporary, "rename " + temporary + " save.dat",
                                    "fsync " + folderName));
    EXPECT_EQ(ReadFile(target), "new");
}

// A file made ready with Sync is written and synced there and then, and its
// Commit only renames it and syncs the folder; a piece written after a Sync
// is synced again. A Sync that fails fails the Commit and keeps the old content.
TEST_F(WatchedCommitTest, ASyncedFileCommitsWithTheRenameAlone) {
    WriteFile(target, "old");
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(target)) << writer.Error();
    const std::string temporary = fs::path(writer.TemporaryPath()).filename().string();
    const std::string folderName = "folder " + folder.Path().filename().string();
    ASSERT_TRUE(writer.Write("ne"));
    ASSERT_TRUE(writer.Sync()) << writer.Error();
    EXPECT_THAT(gSteps, ElementsAre("write " + temporary, "fsync " + temporary));
    EXPECT_EQ(ReadFile(target), "old");
    ASSERT_TRUE(writer.Write("w"));
    ASSERT_TRUE(writer.Sync()) << writer.Error();
    gSteps.clear();
    ASSERT_TRUE(writer.Commit()) << writer.Error();
    EXPECT_THAT(gSteps, ElementsAre("rename " + temporary + " save.dat", "fsync " + folderName));
    EXPECT_EQ(ReadFile(target), "new");

    gFailing = "fsync save.dat.tmp-";
    AtomicFileWriter failing;
    ASSERT_TRUE(failing.Open(target)) << failing.Error();
    ASSERT_TRUE(failing.Write("newer"));
    EXPECT_FALSE(failing.Sync());
    EXPECT_FALSE(failing.Commit());
    EXPECT_THAT(failing.Error(), HasSubstr("cannot sync"));
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_THAT(Entries(), ElementsAre("save.dat"));
}

// Each step that fails is told. Up to the rename the old content stays and
// no temporary file is left; a folder that cannot be synced leaves the new
// content in place, but the commit still fails.
TEST_F(WatchedCommitTest, EachFailingStepIsToldAndUpToTheRenameKeepsTheOldContent) {
    const struct Case {
        const char* failing;
        const char* reason;
        const char* content;
    } cases[] = {
        {"write", "cannot write", "old"},
        {"fsync save.dat.tmp-", "cannot sync", "old"},
        {"rename", "cannot replace", "old"},
        {"fsync folder", "was replaced, but its folder could not be synced to disk", "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        WriteFile(target, "old");
        gFailing = c.failing;
        EXPECT_FALSE(WriteFileAtomically(target, "new", &error));
        EXPECT_THAT(error, HasSubstr(c.reason));
        EXPECT_THAT(error, HasSubstr(std::strerror(EIO)));
        EXPECT_EQ(ReadFile(target), c.content);
        EXPECT_THAT(Entries(), ElementsAre("save.dat"));
    }
}
