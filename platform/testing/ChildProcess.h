#pragma once
// Test support for tests that fork. A forked child has only the thread that
// called fork: a lock that another thread held at that moment stays locked in
// the child for ever, and whatever waits for another thread waits for ever.
// So a child that does more than async-signal-safe work needs a parent with
// no other thread (`OtherThreads`, which `RunInChild` checks), and a child
// that hangs all the same must not hang the test: every wait for a child has
// a limit, after which the child is killed and the wait says so.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// The threads of this process other than the calling one, by name and id
// ("SDLAudioP2 (4711)").
inline std::vector<std::string> OtherThreads() {
    std::vector<std::string> others;
    const std::string self = std::to_string(::syscall(SYS_gettid));
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string id = task.path().filename().string();
        if (id == self) continue;
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        others.push_back(name + " (" + id + ")");
    }
    if (error) others.push_back("/proc/self/task cannot be read: " + error.message());
    return others;
}

// How a child ended, or why there was none.
struct ChildEnd {
    pid_t pid = -1;
    bool exited = false;  // it ended through exit
    int code = -1;        // its exit code when exited
    int signal = 0;       // the signal that ended it when not
    bool hung = false;    // still running at the limit: killed
    // For failure messages: "exit code 2", "signal 11", "hung: killed after
    // 60000 ms", or why no child was started.
    std::string text = "no child";
};

// Waits for the child `pid` for up to `limit`; a child still running then is
// killed and reaped, and the end says that it hung.
inline ChildEnd WaitForChild(pid_t pid, std::chrono::milliseconds limit) {
    ChildEnd end;
    end.pid = pid;
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) break;
        if (got < 0 && errno != EINTR) {
            end.text = "not a child of this process";
            return end;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            end.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    end.exited = WIFEXITED(status);
    end.code = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (end.hung)
        end.text = "hung: killed after " + std::to_string(limit.count()) + " ms";
    else if (end.exited)
        end.text = "exit code " + std::to_string(end.code);
    else
        end.text = "signal " + std::to_string(end.signal);
    return end;
}

// Runs `body` in a forked child that exits with what it returns, and waits
// for it up to `limit`. Refuses (no child; the text says why) while other
// threads run.
inline ChildEnd RunInChild(const std::function<int()>& body,
                           std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    ChildEnd end;
    const std::vector<std::string> others = OtherThreads();
    if (!others.empty()) {
        end.text = "not forked while other threads run:";
        for (const std::string& other : others) end.text += " " + other;
        return end;
    }
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid < 0) {
        end.text = "fork failed";
        return end;
    }
    if (pid == 0) ::_exit(body());
    return WaitForChild(pid, limit);
}

// Reads one byte from `fd`, waiting up to `limit`; false when none came
// (the writer closed its end, or the time ran out).
inline bool ReadByteWithin(int fd, char& byte, std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 1) return true;
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return false;
    }
}

}  // namespace platform
