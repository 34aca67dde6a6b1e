#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

// Milliseconds of the monotonic clock, cut to 32 bits: like a Windows tick
// count it wraps after about 49.7 days, so callers compare by subtraction.
class RealClock : public Clock {
public:
    uint32_t Milliseconds() override {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
    }
    void Sleep(uint32_t ms) override {
        if (ms == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

}  // namespace

Clock& Clock::Real() {
    // Never destroyed, so threads still running at exit can keep using it.
    static RealClock* clock = new RealClock;
    return *clock;
}

uint32_t TickCount() { return Clock::Real().Milliseconds(); }

void SleepMs(uint32_t ms) { Clock::Real().Sleep(ms); }

}  // namespace platform
