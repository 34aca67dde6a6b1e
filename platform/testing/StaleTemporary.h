#pragma once
// Test support: the name of a temporary file that an atomic writer left when
// it was killed ("<name>.tmp-<process>-<count>"), with a process id that no
// running process can have (the system's bound), so that the file counts as
// stale however many processes run beside the test.
#include <fstream>
#include <string>

namespace platform {

inline std::string StaleTemporaryName(const std::string& name, int count = 0) {
    long bound = 4194304;  // the largest bound the system allows
    std::ifstream("/proc/sys/kernel/pid_max") >> bound;
    return name + ".tmp-" + std::to_string(bound + count) + "-" + std::to_string(count);
}

}  // namespace platform
