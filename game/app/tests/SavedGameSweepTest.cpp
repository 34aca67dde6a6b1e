// Every one-byte change of a saved game written before files had a header:
// such a file carries no checksum, so only the reader's own checks stand
// between a damaged byte and the game. Each changed copy is loaded into the
// game as it ships and, when it loads, played a few updates with drawing and
// the pointer moving over the screen. A change is refused (one box, the file
// set aside), loads as the same game, or loads altered; no change may crash
// the game or raise a sanitizer report.
//
// The copies are loaded in child processes forked from the started game, so
// that one that brings the game down is counted and the sweep goes on; the
// game's other threads are stopped first, so that no child inherits a lock
// that one of them held. A copy that keeps its child silent for two minutes
// hung the game; the whole sweep ends after ten minutes whatever happens. The
// test takes every ZELQ_SWEEP_STRIDE-th byte (397 unless set) in
// ZELQ_SWEEP_JOBS children at a time (3 unless set); `make damage-sweep`
// takes every byte.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/AppArchive.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/core/ArchiveFile.h"
#include "platform/testing/ChildProcess.h"

namespace gametest {
namespace sweep {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(BRISK_SOURCE_DIR) / "game/app/tests/headerless_saves";

int EnvNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// The changes made to each byte: its bits turned over (small numbers become
// huge or negative), and 0x7F (0x80 where it is 0x7F already), which makes a
// number's high byte, or a float's exponent, near the largest.
char Changed(char byte, int change) {
    if (change == 0) return char(byte ^ 0xFF);
    return byte == 0x7F ? char(0x80) : char(0x7F);
}
constexpr int kChanges = 2;

class SavedGameSweepTest : public PointerGameTest {
public:
    // The game in play, written as a saved game is.
    std::string Fingerprint() {
        k7::SavedGame game{app->GetArchiveFlag(), app->GetRootAgent(), app->GetCurrentState()};
        std::string bytes, error;
        if (!k7::BuildArchive([&game](Brisk::ArchiveWriter& ar) { k7::WriteSavedGame(ar, game); }, bytes, &error))
            return "not written: " + error;
        return bytes;
    }

    // Loads `bytes` as the saved game "saves\<name>" with the fixture's
    // script state beside it. 'R' refused (the file set aside), 'I' the
    // same game as `baseline`, 'A' another one.
    char Load(const std::string& name, const std::string& bytes, const std::string& baseline) {
        const fs::path file = fs::path("saves") / name;
        for (const fs::path& left : {fs::path(file.string() + ".damaged"), file})
            fs::remove(left);
        k7demo::WriteWholeFile(file.string(), bytes);
        k7demo::WriteWholeFile(file.string() + ".lua", mCompanion);
        app->LoadState("saves\\" + name);
        if (!fs::exists(file)) return 'R';
        return Fingerprint() == baseline ? 'I' : 'A';
    }

    // A few updates with a frame drawn after each, the pointer going over
    // the board, the conveyor and the side panel.
    void Play() {
        static const int kPoints[][2] = {{300, 200}, {300, 520}, {700, 100}, {700, 300}, {690, 500}, {50, 580}};
        for (const auto& point : kPoints) {
            app->GetRootAgent()->MouseMove(point[0], point[1]);
            Step();
            app->DrawAndPresent();
        }
    }

    std::string mCompanion;
};

// Runs in a forked child: loads the changed copies of `indices`, telling the
// parent "<index> start" before each and "<index> <outcome>" after it.
[[noreturn]] void RunWorker(SavedGameSweepTest& test, const std::string& original, const std::string& baseline,
                            const std::vector<size_t>& indices, int slot, int out) {
    const std::string name = "sweep" + std::to_string(slot);
    auto tell = [out](size_t index, char what) {
        const std::string line = std::to_string(index) + " " + what + "\n";
        if (write(out, line.data(), line.size()) != ssize_t(line.size())) _exit(3);
    };
    for (size_t index : indices) {
        tell(index, 'S');
        std::string bytes = original;
        bytes[index / kChanges] = Changed(bytes[index / kChanges], int(index % kChanges));
        const char outcome = test.Load(name, bytes, baseline);
        if (outcome != 'R') test.Play();
        tell(index, outcome);
    }
    _exit(0);
}

// A copy that takes longer than this has hung the game.
constexpr auto kHangTime = std::chrono::seconds(120);
// The sweep's limit: the children still running then are killed.
constexpr auto kSweepLimit = std::chrono::minutes(10);

struct Worker {
    pid_t pid = -1;
    int in = -1;
    std::chrono::steady_clock::time_point heard;  // the last line
    bool killed = false;          // for keeping silent too long
    std::string pending;          // a line not whole yet
    std::vector<size_t> indices;  // still to do, in order
};

TEST_F(SavedGameSweepTest, EveryOneByteChangeOfAHeaderlessSaveIsRefusedOrPlays) {
    const size_t stride = size_t(EnvNumber("ZELQ_SWEEP_STRIDE", 397));
    const int jobs = EnvNumber("ZELQ_SWEEP_JOBS", 3);
    for (const char* name : {"1", "1.lua", "state"}) fs::copy_file(kFixture / name, fs::path("saves") / name);
    StartToMenu();
    const std::string original = k7demo::ReadWholeFile((kFixture / "1").string());
    mCompanion = k7demo::ReadWholeFile((kFixture / "1.lua").string());
    ASSERT_GT(original.size(), 20000u);
    ASSERT_NE(original.compare(0, 8, "ZELQARC\x1A"), 0) << "the fixture has no header";

    // The fixture as it is loads, twice the same.
    ASSERT_EQ(Load("sweep", original, ""), 'A');
    ASSERT_TRUE(Game());
    const std::string baseline = Fingerprint();
    ASSERT_EQ(Load("sweep", original, baseline), 'I');
    ExpectNoBoxes();
    ASSERT_TRUE(StopThreadsForFork());

    // A copy's number: the byte times kChanges plus the change.
    std::vector<size_t> all;
    for (size_t i = 0; i < original.size(); i += stride)
        for (int change = 0; change < kChanges; ++change) all.push_back(i * kChanges + size_t(change));
    std::vector<Worker> workers(size_t(std::max(jobs, 1)));
    for (size_t i = 0; i < all.size(); ++i) workers[i % workers.size()].indices.push_back(all[i]);

    auto start = [&](Worker& w, int slot) {
        int ends[2];
        if (w.indices.empty()) return;
        const std::vector<std::string> others = platform::OtherThreads();
        if (!others.empty()) {
            ADD_FAILURE() << "not forked while " << others.front() << " runs: copies left undone";
            return;
        }
        if (pipe(ends) != 0) return;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            RunWorker(*this, original, baseline, w.indices, slot, ends[1]);
        }
        close(ends[1]);
        w.pid = pid;
        w.in = ends[0];
        w.pending.clear();
        w.killed = false;
        w.heard = std::chrono::steady_clock::now();
    };
    for (size_t k = 0; k < workers.size(); ++k) start(workers[k], int(k));

    // Refused, identical and altered loads of each change.
    size_t counts[kChanges][3] = {};
    std::vector<size_t> crashed;
    const auto began = std::chrono::steady_clock::now();
    for (;;) {
        std::vector<pollfd> fds;
        for (const Worker& w : workers)
            if (w.in >= 0) fds.push_back({w.in, POLLIN, 0});
        if (fds.empty()) break;
        if (std::chrono::steady_clock::now() - began > kSweepLimit) {
            for (Worker& w : workers) {
                if (w.in < 0) continue;
                kill(w.pid, SIGKILL);
                waitpid(w.pid, nullptr, 0);
                close(w.in);
                w.in = -1;
                ADD_FAILURE() << "the sweep was stopped after " << kSweepLimit.count() << " min with "
                              << w.indices.size() << " copies of worker " << &w - workers.data() << " undone";
            }
            break;
        }
        ASSERT_GE(poll(fds.data(), fds.size(), 1000), 0);
        for (size_t k = 0; k < workers.size(); ++k) {
            Worker& w = workers[k];
            if (w.in < 0) continue;
            pollfd ready{w.in, POLLIN, 0};
            if (poll(&ready, 1, 0) <= 0) {
                if (!w.killed && std::chrono::steady_clock::now() - w.heard > kHangTime) {
                    kill(w.pid, SIGKILL);
                    w.killed = true;
                }
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(w.in, buffer, sizeof buffer);
            if (got < 0) continue;
            if (got > 0) {
                w.heard = std::chrono::steady_clock::now();
                w.pending.append(buffer, size_t(got));
                for (size_t end; (end = w.pending.find('\n')) != std::string::npos; w.pending.erase(0, end + 1)) {
                    const size_t index = std::stoul(w.pending);
                    const char what = w.pending[w.pending.find(' ') + 1];
                    if (what == 'S') continue;
                    if (!w.indices.empty() && w.indices.front() == index) w.indices.erase(w.indices.begin());
                    counts[index % kChanges][what == 'R' ? 0 : what == 'I' ? 1 : 2] += 1;
                }
                continue;
            }
            // The worker has ended: a copy it had started and not finished
            // brought it down; the rest goes to a new worker.
            close(w.in);
            w.in = -1;
            int status = 0;
            waitpid(w.pid, &status, 0);
            if (!w.indices.empty()) {
                crashed.push_back(w.indices.front());
                ADD_FAILURE() << "the copy with change " << w.indices.front() % kChanges << " at byte "
                              << w.indices.front() / kChanges
                              << (w.killed ? " hung the game: no word from its child for " +
                                                 std::to_string(kHangTime.count()) + " s"
                                           : " ended the game (status " + std::to_string(status) + ")");
                w.indices.erase(w.indices.begin());
                start(w, int(k));
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    size_t counted = crashed.size();
    std::printf("one-byte changes of %zu bytes (every %zu-th byte), %zu copies in %.1f s, %zu crashed\n",
                original.size(), stride, all.size(), seconds, crashed.size());
    const char* const names[kChanges] = {"bits turned over", "set to 0x7F"};
    for (int change = 0; change < kChanges; ++change) {
        const size_t* c = counts[change];
        std::printf("  %s: %zu refused, %zu identical, %zu altered\n", names[change], c[0], c[1], c[2]);
        counted += c[0] + c[1] + c[2];
    }
    EXPECT_EQ(counted, all.size());
    EXPECT_TRUE(crashed.empty());
    app->ShutdownGame();
}

}  // namespace sweep
}  // namespace gametest
