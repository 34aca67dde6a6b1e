#pragma once
// A point in time as the score queue keeps it: 100-nanosecond units since
// 1601-01-01 UTC, stored as two 32-bit halves, low first (8 bytes in saved
// files).
#include <cstdint>

namespace k7 {

struct FileTime {
    uint32_t low = 0;
    uint32_t high = 0;

    uint64_t Ticks() const { return uint64_t(high) << 32 | low; }
    static FileTime FromTicks(uint64_t ticks) { return FileTime{uint32_t(ticks), uint32_t(ticks >> 32)}; }
};

// Units per minute and per day.
constexpr uint64_t kFileTimeMinute = 600000000ull;
constexpr uint64_t kFileTimeDay = 864000000000ull;
// 1970-01-01 UTC in these units.
constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ull;

// The system's current UTC time.
uint64_t SystemTimeAsFileTime();

}  // namespace k7
