// The program itself, run as a child process: the developer switch "-crash"
// faults through the crash handler, which leaves a readable "crash.txt" in
// the program's folder (and the mark that the next start offers it), and the
// process ends by the fault's signal. A program whose static constructor
// faults before main() leaves its report too.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A game folder of its own beside the build's, holding the program (linked,
// or copied where linking fails), so that the program's folder is this one;
// the program also starts in it.
class ProgramFolder {
public:
    explicit ProgramFolder(const fs::path& program = ZELQ_PROGRAM) : mName(program.filename().string()) {
        std::string pattern = (program.parent_path().parent_path() / "zelq-run-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        mPath = pattern;
        std::error_code ec;
        fs::create_hard_link(program, mPath / mName, ec);
        if (ec) fs::copy_file(program, mPath / mName, ec);
        if (ec) throw std::runtime_error("cannot place the program: " + ec.message());
        // The product name comes from the string table of the game folder.
        fs::create_directories(mPath / "properties");
        fs::copy_file(fs::path(BRISK_GAME_DIR) / "properties" / "strings.xml", mPath / "properties" / "strings.xml");
    }
    ~ProgramFolder() {
        std::error_code ec;
        fs::remove_all(mPath, ec);
    }
    const fs::path& Path() const { return mPath; }
    // The process id of the last run (its main thread's id too).
    pid_t LastPid() const { return mLastPid; }

    // Runs the program with `arguments`; its wait status, or -1 when it did
    // not end within `seconds` (it is then killed).
    int Run(const std::vector<std::string>& arguments, int seconds) {
        std::vector<std::string> args = {(mPath / mName).string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        // No window, no sound; the sanitizer leaves the fault to the program's handler.
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                        "ASAN_OPTIONS=handle_segv=0:detect_leaks=0", "XDG_CONFIG_HOME=" + mPath.string()};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("SDL_", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0 &&
                entry.rfind("XDG_CONFIG_HOME=", 0) != 0)
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, mPath.c_str());
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        mLastPid = pid;
        int status = 0;
        for (int waited = 0; waited < seconds * 20; ++waited) {
            if (waitpid(pid, &status, WNOHANG) == pid) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    std::string Read(const std::string& name) const {
        std::ifstream in(mPath / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string mName;
    fs::path mPath;
    pid_t mLastPid = -1;
};

std::string ToHex(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lX", value);
    return text;
}

// Runs the program to its fault: it ends by the fault's signal and leaves a
// report of the access violation, with the mark that the next start offers
// it. The report, or an empty text when there is none.
std::string FaultReport(ProgramFolder& folder, const std::vector<std::string>& arguments) {
    const int status = folder.Run(arguments, 60);
    if (status == -1 || !WIFSIGNALED(status)) {
        ADD_FAILURE() << (status == -1 ? "the program did not end" : "exit status " + std::to_string(status));
        return std::string();
    }
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string report = folder.Read("crash.txt");
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    EXPECT_TRUE(fs::exists(folder.Path() / "crash.pending"));
    return report;
}

}  // namespace

TEST(Program, CrashSwitchLeavesAReadableReport) {
    ProgramFolder folder;
    const std::string report = FaultReport(folder, {"-crash"});
    ASSERT_FALSE(report.empty());
    EXPECT_NE(report.find("platform::FaultNow()"), std::string::npos) << "names the faulting function\n" << report;
    // The switch faults on the main thread, which the application's lines name too.
    const std::string firstLine = report.substr(0, report.find("\r\n"));
    const std::string thread = firstLine.substr(firstLine.rfind(' ') + 1);
    EXPECT_EQ(thread, ToHex(folder.LastPid())) << firstLine;
    EXPECT_NE(report.find("\r\nPrimary ThreadId: " + thread + "\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nProduct: Zelq\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("SDL Ver: "), std::string::npos) << report;
}

// The crash handler is installed before the program's static objects are
// made: a registrar that faults while they are made leaves a report (in the
// folder the program started in, where it still is).
TEST(Program, FaultInAStaticConstructorLeavesAReport) {
    ProgramFolder folder(STATIC_FAULT_PROGRAM);
    const std::string report = FaultReport(folder, {});
    ASSERT_FALSE(report.empty());
    EXPECT_NE(report.find("FaultingRegistrar"), std::string::npos) << "names the static constructor\n" << report;
}
