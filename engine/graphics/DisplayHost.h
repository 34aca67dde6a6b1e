#pragma once
// What the display needs of the application: the wanted mode, the 3D wishes,
// the hooks it calls and the flags it sets. The application implements it
// (or hands over an adapter); the defaults are those of a fresh application.
#include <string>

#include "engine/graphics/ImageRegistry.h"
#include "platform/Lock.h"

namespace Brisk {

class DisplayHost {
public:
    virtual ~DisplayHost() = default;

    virtual int WantedWidth() const { return 800; }
    virtual int WantedHeight() const { return 600; }
    virtual int WantedBitsPerPixel() const { return 16; }
    virtual bool WantsAuto3D() const { return false; }
    virtual bool WantsD3DTest() const { return false; }
    virtual int MinVidMemory() const { return 6; }
    virtual int RecommendedVidMemory() const { return 14; }
    // Called when the 3D self-test has just produced a fresh result.
    virtual void On3DTestRun() {}
    // The measured refresh rate could not be used (unreadable or out of 60..100 Hz).
    virtual void SetRefreshUnusable() {}
    // Full screen shows a system dialog: present with a single blit, no flip.
    virtual bool FlippedToSystemSurface() const { return false; }
    // The registry the display's own images (screen, cursor areas) join.
    virtual ImageRegistry* Registry() { return AppImageRegistry(); }
    // The application's display lock, when it keeps one; null: the display's own.
    virtual platform::RecursiveLock* DisplayLock() { return nullptr; }
    // The window is minimized: the 3D path draws nothing.
    virtual bool IsMinimized() const { return false; }
    // The 3D device refused (true) or accepted again (false) its frame target.
    virtual void SetRenderTargetLost(bool lost) { (void)lost; }
    // Stores the 3D path's first failure after a start ("Test3D\RuntimeError").
    virtual void StoreRuntimeError(const std::string& text) { (void)text; }
};

// The outcome of the 3D hardware self-test.
struct D3DTestOutcome {
    bool fresh = true;  // made now, not read from the cache
    std::string failureReason;
    std::string warning;
};

// Runs the 3D hardware self-test once.
class D3DTestRunner {
public:
    virtual ~D3DTestRunner() = default;
    virtual D3DTestOutcome Run(int minVidMemory, int recommendedVidMemory) = 0;
};

}  // namespace Brisk
