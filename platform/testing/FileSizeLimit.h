#pragma once
// Test support: runs a piece of a test in a child process whose file-size
// limit (RLIMIT_FSIZE) is small, so that a write past it fails there without
// touching the test process. The limit binds every user, root included.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>

#include "platform/testing/ChildProcess.h"

namespace platform {

// Forks (only while no other thread runs); the child gets the limit
// `maxFileBytes`, SIGXFSZ at its default action (as a fresh process has it),
// runs `body` and exits with what it returns (3 when the limit cannot be
// set). A child that has not ended within a minute is killed.
inline ChildEnd RunUnderFileSizeLimit(rlim_t maxFileBytes, const std::function<int()>& body) {
    return RunInChild([&] {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{maxFileBytes, maxFileBytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        return body();
    });
}

}  // namespace platform
