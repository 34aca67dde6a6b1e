#include "platform/UrlOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {
namespace {

std::atomic<UrlSpawner> g_spawner{nullptr};

}  // namespace

bool SpawnDetached(const std::string& program, const std::string& argument) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // The handler may start a long-lived browser: it must not keep our lock
    // file, sockets or saves open, nor read our input.
    bool ok = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
              posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;

    // Signals we ignore or block must not stay ignored or blocked in the child.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    ok = ok && posix_spawnattr_setsigmask(&attr, &none) == 0 &&
         posix_spawnattr_setsigdefault(&attr, &defaults) == 0 &&
         posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;

    pid_t pid = -1;
    if (ok) {
        std::string prog = program, arg = argument;
        char* argv[] = {&prog[0], &arg[0], nullptr};
        ok = posix_spawnp(&pid, prog.c_str(), &actions, &attr, argv, environ) == 0;
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (!ok) return false;

    // Reaps the child without making the caller wait.
    std::thread([pid] {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool OpenUrl(const std::string& urlOrFile) {
    if (urlOrFile.empty() || urlOrFile[0] == '-' || urlOrFile.find('\0') != std::string::npos)
        return false;
    UrlSpawner spawner = g_spawner.load();
    return (spawner ? spawner : SpawnDetached)("xdg-open", urlOrFile);
}

UrlSpawner SetUrlSpawner(UrlSpawner spawner) { return g_spawner.exchange(spawner); }

}  // namespace platform
