#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start (steady), and sleeping. Code that is
// tested in simulated time takes a Clock& and gets a fake in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t Milliseconds() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // The process-wide real clock.
    static Clock& Real();
};

// Shortcuts for the real clock.
uint32_t TickCount();
void SleepMs(uint32_t ms);

}  // namespace platform
