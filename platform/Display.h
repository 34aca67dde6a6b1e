#pragma once
// The display of the platform layer: it opens the screen for the program,
// sets the screen mode, makes the surfaces (platform/Surface.h) and presents
// the primary one. Its operations return the result codes of DisplayCodes.
// Nothing here calls a window system: presenting goes through a
// FramePresenter, which the SDL backend implements and which is only used on
// the main thread.
#include <cstdint>
#include <string>

#include "platform/Surface.h"

namespace platform {

enum class SurfaceKind {
    Primary,          // the screen; in full screen with one back buffer
    OffscreenSystem,  // plain surface in system memory
    OffscreenVideo,   // plain surface in video memory (same as system here)
};

struct SurfaceRequest {
    SurfaceKind kind = SurfaceKind::OffscreenSystem;
    int width = 0;   // ignored for the primary
    int height = 0;  // ignored for the primary
    bool for3D = false;
};

struct DesktopMode {
    int width = 0;
    int height = 0;
    int bits = 32;
    int refreshRate = 0;  // Hz; 0 when unknown
};

// The card as the 3D self-test sees it; a stand-in here.
struct DeviceIdentifier {
    std::string driver;
    std::string description;
    uint8_t guid[16] = {};
    int driverYear = 0;
};

// Shows a primary surface on the screen. Main thread only.
class FramePresenter {
public:
    virtual ~FramePresenter() = default;
    // Puts the whole surface on the screen; false when it could not.
    virtual bool Show(const Surface& primary) = 0;
    // The desktop's mode; false when it cannot be read.
    virtual bool Desktop(DesktopMode& mode) const = 0;
    // Switches the window between framed and the whole desktop.
    virtual bool SetFullScreen(bool on, int width, int height) = 0;
    // Whether showing a frame waits for the monitor's next refresh.
    virtual bool WaitsForRefresh() const { return false; }
};

// The display: opening it, windowed or full-screen use, the screen mode,
// surfaces, the clip to the window, presenting. Surface creation may be
// called from any thread; everything else from the main thread (the engine
// serializes the calls with its display lock).
class Display {
public:
    virtual ~Display() = default;

    // Opening: Open makes the display ready for modes and surfaces, and
    // CheckOpen confirms that the opened display answers. A display without
    // Open (HasOpen false: only the fake removes it) is opened with
    // OpenBasic instead. Close gives up everything Open made.
    virtual bool HasOpen() const = 0;
    virtual uint32_t Open() = 0;
    virtual uint32_t CheckOpen() = 0;
    virtual uint32_t OpenBasic() = 0;
    virtual void Close() = 0;

    // The size of the window's client area: the size of a windowed primary.
    virtual void SetWindowSize(int width, int height) = 0;
    // Shares the desktop with other windows (windowed use; leaves full screen).
    virtual uint32_t SetWindowedMode() = 0;
    // Takes the whole screen for the program (full-screen use).
    virtual uint32_t TakeFullScreen() = 0;
    // Full screen: the picture's size and bits per pixel.
    virtual uint32_t SetMode(int width, int height, int bits) = 0;

    // Makes a surface; offscreen surfaces take the primary's format (the
    // desktop's before a primary exists).
    virtual uint32_t CreateSurface(const SurfaceRequest& request, SurfacePtr& out) = 0;
    // The back buffer of the full-screen primary.
    virtual uint32_t BackBuffer(SurfacePtr& out) = 0;
    // Keeping presents inside the window: MakeClip prepares the clip,
    // ClipToWindow binds it to the window, and ClipPrimary attaches it to the
    // primary (only after a successful ClipToWindow).
    virtual uint32_t MakeClip() = 0;
    virtual uint32_t ClipToWindow() = 0;
    virtual uint32_t ClipPrimary() = 0;

    // Full screen: swaps the primary and the back buffer and shows the new primary.
    virtual uint32_t SwapAndPresent() = 0;
    // Shows the primary as it is now (after a blit onto it). Main thread only.
    virtual uint32_t Present() = 0;
    // Whether presenting waits for the monitor's next refresh, so that a loop
    // that presents is paced by the refresh. False unless known to.
    virtual bool PresentWaitsForRefresh() const { return false; }

    // The monitor's refresh rate in Hz.
    virtual uint32_t RefreshRate(int& hz) = 0;
    virtual DesktopMode Desktop() const = 0;
    // Video memory figures; 64-bit so that large cards do not wrap.
    virtual uint32_t AvailableVideoMemory(uint64_t& total, uint64_t& free) = 0;
    virtual DeviceIdentifier Identifier() const = 0;
};

}  // namespace platform
