#pragma once
#include <cstdint>

#include "platform/AudioOutput.h"

namespace platform {

// The sound output on one SDL audio device (44.1 kHz, 16-bit stereo) whose
// callback pulls from the mixer. When no device can be opened, Open() returns
// false after one line on standard error and the program runs silent.
class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool Open(AudioMixer& mixer) override;
    void Close() override;
    bool IsOpen() const override { return mDevice != 0; }
    void Pause(bool paused) override;

private:
    static void Callback(void* self, uint8_t* stream, int len);

    AudioMixer* mMixer = nullptr;
    uint32_t mDevice = 0;
    bool mSubsystem = false;
};

}  // namespace platform
