/*
 * Keeps one process-wide stopwatch. ProfilerStart records the start tick. ProfilerStop turns the
 * span up to its stop tick into milliseconds, and ProfilerResultText formats that total, which
 * stays fixed until the next stop.
 */
#include "engine/base/Profiler.h"

#include <chrono>

#include "engine/base/StringUtils.h"

namespace Brisk {
namespace {

struct Stopwatch {
    bool active = false;
    uint64_t startTick = 0;
    uint64_t overheadTicks = 0;
    uint64_t tickFrequency = 0;  // 0 until first asked for
    double totalTime = 0;
};

Stopwatch& TheStopwatch() {
    static Stopwatch stopwatch;
    return stopwatch;
}

uint64_t ReadTicks() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

}  // namespace

void ProfilerStart(bool stayInactive) {
    Stopwatch& sw = TheStopwatch();
    sw.overheadTicks = 0;
    sw.startTick = ReadTicks();
    sw.active = !stayInactive;
}

bool ProfilerActive() { return TheStopwatch().active; }

void ProfilerStop() {
    // The stop tick is read first, so the bookkeeping below is not timed.
    const uint64_t stop = ReadTicks();
    Stopwatch& sw = TheStopwatch();
    sw.active = false;
    // The frequency is asked for once and kept; a 0 answer becomes 1, so the division below never
    // divides by zero.
    if (sw.tickFrequency == 0) {
        sw.tickFrequency = CpuTickFrequency();
        if (sw.tickFrequency == 0) sw.tickFrequency = 1;
    }
    const uint64_t elapsed = stop - sw.overheadTicks - sw.startTick;
    // 3,000,000 ticks give 3.0 ms, shown as "Total Time: 3.00".
    sw.totalTime = double(elapsed) * 1000.0 / double(sw.tickFrequency);
}

std::string ProfilerResultText() { return FormatString("Total Time: %.2f\n", TheStopwatch().totalTime); }

// The ticks are nanoseconds of the monotonic clock, so no calibration is needed.
uint64_t CpuTickFrequency() { return 1000000000u; }

}  // namespace Brisk
