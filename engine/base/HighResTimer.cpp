/*
 * Times spans on the steady clock in nanoseconds: Start records the counter, and Stop or Duration
 * turn the difference into milliseconds.
 */
#include "engine/base/HighResTimer.h"

#include <chrono>

namespace Brisk {

int64_t HighResTimer::Counter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HighResTimer::Start() {
    mRunning = true;
    mStart = Counter();
}

void HighResTimer::Stop() {
    if (!mRunning) return;
    // 2,500,000 ticks give 2.5 ms.
    mDuration = double(Counter() - mStart) * 1000.0 / double(CounterFrequency());
    mRunning = false;
}

double HighResTimer::Duration() {
    if (mRunning) mDuration = double(Counter() - mStart) * 1000.0 / double(CounterFrequency());
    return mDuration;
}

}  // namespace Brisk
