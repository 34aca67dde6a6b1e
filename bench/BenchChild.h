#pragma once
// A measurement run in a child process: a game of its own, with its players,
// its machines and its memory process-wide, that leaves nothing behind for
// the next one.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace bench {

// Runs `work` in a child process and gives what it wrote into `out`; false
// when the child could not be made, failed or wrote nothing whole.
template <class T>
bool InChild(const std::function<T()>& work, T& out) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    // What is buffered is written once, not once more by the child.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(pipeEnds[0]);
        const T result = work();
        const bool written = write(pipeEnds[1], &result, sizeof result) == ssize_t(sizeof result);
        close(pipeEnds[1]);
        std::fflush(nullptr);
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    const bool read = ::read(pipeEnds[0], &out, sizeof out) == ssize_t(sizeof out);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
