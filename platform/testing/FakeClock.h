#pragma once
#include "platform/Clock.h"

#include <atomic>

namespace platform {

// A clock for tests of code that runs in simulated time: it stands still
// until advanced, and sleeping advances it at once instead of waiting.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t start = 0) : mNow(start) {}
    uint32_t Milliseconds() override { return mNow; }
    void Sleep(uint32_t ms) override { mNow += ms; }
    void Advance(uint32_t ms) { mNow += ms; }
    void Set(uint32_t ms) { mNow = ms; }

private:
    std::atomic<uint32_t> mNow;
};

}  // namespace platform
