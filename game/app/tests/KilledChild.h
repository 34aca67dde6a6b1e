#pragma once
// A game killed as a player's game is (SIGKILL, a power cut): no shutdown,
// nothing saved on the way out. The test process forks a child that plays
// up to the moment wanted and tells what it saw in one line; the test then
// kills it and starts the game again in the same folder, as the next start.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace gametest {

// Runs `play` in a forked child (fork before the game starts: a child has
// only the forking thread), which then waits to be killed. The line `play`
// returned; a text starting with "failed: " when the child told nothing or
// did not die by the kill.
inline std::string PlayInChildUntilKilled(const std::function<std::string()>& play) {
    int ends[2];
    if (pipe(ends) != 0) return "failed: no pipe";
    const pid_t child = fork();
    if (child < 0) return "failed: no fork";
    if (child == 0) {
        // Gone with the test, and never left to hang it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        alarm(600);
        close(ends[0]);
        const std::string line = play() + "\n";
        if (write(ends[1], line.data(), line.size()) != ssize_t(line.size())) _exit(3);
        for (;;) pause();
    }
    close(ends[1]);
    std::string told;
    char c;
    while (read(ends[0], &c, 1) == 1 && c != '\n') told += c;
    close(ends[0]);
    kill(child, SIGKILL);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return "failed: the child was not killed (" + std::to_string(status) + "); it told: " + told;
    return told.empty() ? "failed: the child told nothing" : told;
}

}  // namespace gametest
