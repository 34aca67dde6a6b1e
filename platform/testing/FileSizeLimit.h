#pragma once
// Test support: runs a piece of a test in a child process whose file-size
// limit (RLIMIT_FSIZE) is small, so that a write past it fails there without
// touching the test process. The limit binds every user, root included.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace platform {

// What a child ended with: its exit code, or the signal that ended it.
struct ChildEnd {
    bool exited = false;
    int code = -1;    // the exit code when exited
    int signal = 0;   // the signal when not
};

// Forks; the child gets the limit `maxFileBytes`, SIGXFSZ at its default
// action (as a fresh process has it), runs `body` and exits with what it
// returns (3 when the limit cannot be set).
inline ChildEnd RunUnderFileSizeLimit(rlim_t maxFileBytes, const std::function<int()>& body) {
    ChildEnd end;
    const pid_t child = ::fork();
    if (child < 0) return end;
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{maxFileBytes, maxFileBytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return end;
    end.exited = WIFEXITED(status);
    end.code = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

}  // namespace platform
