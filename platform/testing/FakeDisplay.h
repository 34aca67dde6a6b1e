#pragma once
// A display for tests: the CPU surfaces of SurfaceDisplay with a chosen
// desktop, failures injected per step, every call recorded (and handed to
// `onCall`), and the frames it was asked to show kept as copies (each one
// announced to `onShow`).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/SurfaceDisplay.h"

namespace platform {

class FakeDisplay : public SurfaceDisplay {
public:
    // Steps that can be made to fail (the names used by Fail and recorded in Calls).
    // "Open", "CheckOpen", "OpenBasic", "SetWindowedMode", "TakeFullScreen",
    // "SetMode", "CreatePrimary", "CreateOffscreen", "BackBuffer", "MakeClip",
    // "ClipToWindow", "ClipPrimary", "SwapAndPresent", "Present", "RefreshRate".
    FakeDisplay();

    // The step fails with `code` from its `nth` call on (1 = the next call),
    // `times` times (0: until healed).
    void Fail(const std::string& step, uint32_t code, int nth = 1, int times = 0);
    void Heal(const std::string& step) { mFailures.erase(step); }

    std::function<void(const std::string&)> onCall;
    std::function<void()> onShow;

    bool hasOpen = true;
    DesktopMode desktop{800, 600, 32, 60};
    bool frequencyKnown = true;
    // What the display says of its presents: that they wait for the refresh.
    bool waitsForRefresh = false;

    // Calls in order, and the frames shown (a copy of the primary's pixels,
    // while `keepFrames` is set).
    std::vector<std::string> calls;
    bool keepFrames = true;
    std::vector<std::vector<uint8_t>> shownFrames;
    int Count(const std::string& step) const;

    bool HasOpen() const override { return hasOpen; }
    uint32_t Open() override;
    uint32_t CheckOpen() override;
    uint32_t OpenBasic() override;
    void Close() override;
    uint32_t SetWindowedMode() override;
    uint32_t TakeFullScreen() override;
    uint32_t SetMode(int width, int height, int bits) override;
    uint32_t CreateSurface(const SurfaceRequest& request, SurfacePtr& out) override;
    uint32_t BackBuffer(SurfacePtr& out) override;
    uint32_t MakeClip() override;
    uint32_t ClipToWindow() override;
    uint32_t ClipPrimary() override;
    uint32_t SwapAndPresent() override;
    uint32_t Present() override;
    uint32_t RefreshRate(int& hz) override;
    DesktopMode Desktop() const override { return desktop; }
    bool PresentWaitsForRefresh() const override { return waitsForRefresh; }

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
