#pragma once
// Everything the engine needs of the operating system, in one object: the
// window system, the display, the sound output, the device that could draw
// frames on the graphics card, and the clock. The program's entry makes the
// SDL backend (platform/sdl/SdlBackend.h) and hands it to the engine's
// application factory, which builds everything else on it; tests hand in the
// fake backend of platform/testing.
#include <string>

namespace platform {

class AudioOutput;
class Clock;
class Display;
class RenderDevice;
class WindowSystem;

class Backend {
public:
    virtual ~Backend() = default;
    // Starts the window system; false, with the reason in Problem(), when
    // there is none. Once open, it stays open: further calls answer true.
    virtual bool Open() = 0;
    virtual std::string Problem() const = 0;

    virtual Clock& GetClock() = 0;
    virtual WindowSystem& GetWindowSystem() = 0;
    virtual Display& GetDisplay() = 0;
    virtual AudioOutput& GetAudioOutput() = 0;
    virtual RenderDevice& GetRenderDevice() = 0;

    // Lines naming the libraries the backend runs on and their versions
    // ("<library> Ver: <version>\r\n" each), for crash reports; may be empty.
    virtual std::string LibraryVersions() const { return std::string(); }
};

}  // namespace platform
