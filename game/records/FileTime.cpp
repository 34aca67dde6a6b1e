#include "game/records/FileTime.h"

#include <ctime>

namespace k7 {

uint64_t SystemTimeAsFileTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A clock before 1970 counts as 1970.
    if (now.tv_sec < 0) return kFileTimeUnixEpoch;
    return kFileTimeUnixEpoch + uint64_t(now.tv_sec) * 10000000ull + uint64_t(now.tv_nsec) / 100;
}

}  // namespace k7
