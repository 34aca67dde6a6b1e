#pragma once
#include <cstdint>

namespace Brisk {

// A stopwatch on the system's monotonic clock, in milliseconds.
class HighResTimer {
public:
    void Start();
    // Fixes the duration and stops; does nothing when not running.
    void Stop();
    // The duration in milliseconds; while running, the time since Start (the
    // timer keeps running).
    double Duration();
    bool IsRunning() const { return mRunning; }

    // The monotonic counter and its ticks per second.
    static int64_t Counter();
    static int64_t CounterFrequency() { return 1000000000; }

private:
    int64_t mStart = 0;
    double mDuration = 0;
    bool mRunning = false;
};

}  // namespace Brisk
