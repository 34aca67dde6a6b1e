#pragma once
#include "platform/Clock.h"

#include <atomic>

namespace platform {

// A clock for tests of code that runs in simulated time: it stands still
// until advanced, and sleeping advances it at once instead of waiting.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t start = 0) : now_(start) {}
    uint32_t Milliseconds() override { return now_; }
    void Sleep(uint32_t ms) override { now_ += ms; }
    void Advance(uint32_t ms) { now_ += ms; }
    void Set(uint32_t ms) { now_ = ms; }

private:
    std::atomic<uint32_t> now_;
};

}  // namespace platform
