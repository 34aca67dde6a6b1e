#pragma once
// The program itself in a folder of its own, run as a child process.
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace gametest {

// A game folder of its own beside the build's, holding the program (linked,
// or copied where linking fails), so that the program's folder is this one;
// the program also starts in it, with its settings and its single-instance
// lock in it too.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::filesystem::path& program = ZELQ_PROGRAM)
        : mName(program.filename().string()) {
        namespace fs = std::filesystem;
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
        std::filesystem::remove_all(mPath, ec);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    // The process id of the last run (its main thread's id too).
    pid_t LastPid() const { return mLastPid; }

    // Starts the program with `arguments`; its process id, or -1.
    pid_t Start(const std::vector<std::string>& arguments) {
        std::vector<std::string> args = {(mPath / mName).string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        // No window, no sound; the sanitizer leaves the fault to the program's handler.
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                        "ASAN_OPTIONS=handle_segv=0:detect_leaks=0", "XDG_CONFIG_HOME=" + mPath.string(),
                                        "XDG_RUNTIME_DIR=" + mPath.string()};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("SDL_", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0 &&
                entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0)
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
        return pid;
    }

    // The wait status of the program started last, or -1 when it did not
    // end within `seconds` (it is then killed).
    int Wait(int seconds) {
        int status = 0;
        for (int waited = 0; waited < seconds * 20; ++waited) {
            if (waitpid(mLastPid, &status, WNOHANG) == mLastPid) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(mLastPid, SIGKILL);
        waitpid(mLastPid, &status, 0);
        return -1;
    }

    // Runs the program with `arguments`; its wait status, or -1 when it did
    // not end within `seconds` (it is then killed).
    int Run(const std::vector<std::string>& arguments, int seconds) {
        if (Start(arguments) < 0) return -1;
        return Wait(seconds);
    }

    std::string Read(const std::string& name) const {
        std::ifstream in(mPath / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string mName;
    std::filesystem::path mPath;
    pid_t mLastPid = -1;
};

}  // namespace gametest
