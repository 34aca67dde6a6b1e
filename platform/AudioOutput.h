#pragma once

namespace platform {

class AudioMixer;

// The sound output device: while it is open, it pulls mixed blocks from the
// mixer on its own thread (the mixer takes its own lock for each block).
// Without a device the program runs silent: Open returns false and the mixer
// simply is not pulled.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts pulling from `mixer`, which must outlive the open device; false
    // when no device can be opened. Opening an open device changes nothing.
    virtual bool Open(AudioMixer& mixer) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Stops and restarts the pulling (while the window is inactive, say).
    virtual void Pause(bool paused) = 0;
};

}  // namespace platform
