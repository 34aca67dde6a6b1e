#pragma once
#include <cstdint>

namespace platform {

// The device that draws frames on the graphics card, beside the software
// path of the display. The hardware drawing path of the engine works through
// it; the null device below stands in wherever there is none.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    // Whether a device is there to be started.
    virtual bool Available() const = 0;
    // Starts drawing frames through the device: a display result code
    // (DisplayCodes), DisplayCodes::kNo3D when there is no device.
    virtual uint32_t Start() = 0;
    // Stops the device and drops whatever it holds; nothing when not started.
    virtual void Stop() = 0;
};

// No device: it never starts, and the program draws in software.
class NullRenderDevice : public RenderDevice {
public:
    bool Available() const override { return false; }
    uint32_t Start() override;
    void Stop() override {}
};

}  // namespace platform
