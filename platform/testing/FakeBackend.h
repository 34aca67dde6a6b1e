#pragma once
// The backend for tests: a clock that moves only when told (or when the
// program sleeps), the fake window system, the fake display, a sound output
// the test pulls itself and a render device that is absent unless asked for.
// Nothing opens a window or plays a sound.
#include <string>

#include "platform/Backend.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/FakeDisplay.h"
#include "platform/testing/FakeRenderDevice.h"
#include "platform/testing/FakeWindowSystem.h"
#include "platform/testing/NullAudioOutput.h"

namespace platform {

class FakeBackend : public Backend {
public:
    explicit FakeBackend(uint32_t startMs = 1000) : clock(startMs) {}

    // Cleared: Open fails with `problem`.
    bool opens = true;
    std::string problem = "No window system in this test.";
    FakeClock clock;
    FakeWindowSystem windows;
    FakeDisplay display;
    NullAudioOutput audio;
    FakeRenderDevice renderDevice;

    bool Open() override { return opens; }
    std::string Problem() const override { return opens ? std::string() : problem; }
    Clock& GetClock() override { return clock; }
    WindowSystem& GetWindowSystem() override { return windows; }
    Display& GetDisplay() override { return display; }
    AudioOutput& GetAudioOutput() override { return audio; }
    RenderDevice& GetRenderDevice() override { return renderDevice; }
};

}  // namespace platform
