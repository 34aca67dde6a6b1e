#pragma once
// A display for tests: the CPU surfaces of SurfaceDisplay with a chosen
// desktop, failures injected per step, every call recorded (and handed to
// `onCall`), and the frames it was asked to show kept as copies (each one
// announced to `onShow`).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/DisplaySurfaces.h"

namespace platform {

class FakeDisplay : public SurfaceDisplay {
public:
    // Steps that can be made to fail (the names used by Fail and recorded in Calls).
    // "CreateEx", "QueryBaseInterface", "CreatePlain", "SetNormalMode", "SetExclusiveMode",
    // "SetDisplayMode", "CreatePrimary", "CreateOffscreen", "GetBackBuffer", "CreateClipper",
    // "BindClipper", "AttachClipper", "Flip", "ShowPrimary", "MonitorFrequency".
    FakeDisplay();

    // The step fails with `code` from its `nth` call on (1 = the next call),
    // `times` times (0: until healed).
    void Fail(const std::string& step, uint32_t code, int nth = 1, int times = 0);
    void Heal(const std::string& step) { mFailures.erase(step); }

    std::function<void(const std::string&)> onCall;
    std::function<void()> onShow;

    bool hasCreateEx = true;
    DesktopMode desktop{800, 600, 32, 60};
    bool frequencyKnown = true;

    // Calls in order, and the frames shown (a copy of the primary's pixels,
    // while `keepFrames` is set).
    std::vector<std::string> calls;
    bool keepFrames = true;
    std::vector<std::vector<uint8_t>> shownFrames;
    int Count(const std::string& step) const;

    bool HasCreateEx() const override { return hasCreateEx; }
    uint32_t CreateEx() override;
    uint32_t QueryBaseInterface() override;
    uint32_t CreatePlain() override;
    void Release() override;
    uint32_t SetNormalMode() override;
    uint32_t SetExclusiveMode() override;
    uint32_t SetDisplayMode(int width, int height, int bits) override;
    uint32_t CreateSurface(const SurfaceRequest& request, SurfacePtr& out) override;
    uint32_t GetBackBuffer(SurfacePtr& out) override;
    uint32_t CreateClipper() override;
    uint32_t BindClipper() override;
    uint32_t AttachClipper() override;
    uint32_t Flip() override;
    uint32_t ShowPrimary() override;
    uint32_t MonitorFrequency(int& hz) override;
    DesktopMode Desktop() const override { return desktop; }

private:
    struct Failure {
        uint32_t code;
        int countdown;
        int times;
    };
    // Records the call; a failure code when the step is set to fail now, else 0.
    uint32_t Step(const std::string& step);
    std::map<std::string, Failure> mFailures;
    std::mutex mCallLock;
};

}  // namespace platform
