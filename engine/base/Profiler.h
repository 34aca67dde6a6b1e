#pragma once
#include <cstdint>
#include <string>

namespace Brisk {

// The developer stopwatch (one per process, main thread only). Ticks come from
// the monotonic clock in nanoseconds.

// Restarts the stopwatch; it counts as active unless stayInactive is set.
void ProfilerStart(bool stayInactive = false);
bool ProfilerActive();
// Stops and fixes the total time in milliseconds.
void ProfilerStop();
// "Total Time: %.2f\n" with the total time in milliseconds.
std::string ProfilerResultText();
// Stopwatch ticks per second.
uint64_t CpuTickFrequency();

}  // namespace Brisk
