#pragma once
#include <cstdint>

namespace platform {

class AudioMixer;

// The sound output: one SDL audio device (44.1 kHz, 16-bit stereo) whose
// callback pulls from the mixer; the mixer takes its own lock for each block.
// When no device can be opened the program runs silent: Open() returns false
// after one line on standard error, and the mixer simply is not pulled.
class SdlAudioOutput {
public:
    explicit SdlAudioOutput(AudioMixer& mixer) : mixer_(mixer) {}
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool Open();
    void Close();
    bool IsOpen() const { return device_ != 0; }
    // Stops and restarts the pulling (while the window is inactive, for instance).
    void Pause(bool paused);

private:
    static void Callback(void* self, uint8_t* stream, int len);

    AudioMixer& mixer_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
};

}  // namespace platform
