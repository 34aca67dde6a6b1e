#pragma once
#include "platform/Surface.h"
#include "platform/RenderDevice.h"

namespace platform {

// A render device for tests: absent by default, like the null device; with
// `available` set it starts, so that the engine's 3D mode can stay on.
class FakeRenderDevice : public RenderDevice {
public:
    bool available = false;
    int starts = 0;
    int stops = 0;

    bool Available() const override { return available; }
    uint32_t Start() override {
        ++starts;
        return available ? DisplayCodes::kOk : DisplayCodes::kNo3D;
    }
    void Stop() override { ++stops; }
};

}  // namespace platform
