#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/AudioOutput.h"

namespace platform {

// A sound output for tests: no device and no thread. While open, the test
// pulls the mixer itself (Render), as far as its simulated time has come.
// With `available` cleared it cannot be opened and the program runs silent.
class NullAudioOutput : public AudioOutput {
public:
    bool available = true;
    int opens = 0;

    bool Open(AudioMixer& mixer) override {
        ++opens;
        if (!available) return false;
        mMixer = &mixer;
        return true;
    }
    void Close() override { mMixer = nullptr; }
    bool IsOpen() const override { return mMixer != nullptr; }
    void Pause(bool paused) override { mPaused = paused; }
    bool Paused() const { return mPaused; }

    // The next `frames` stereo frames of the mixer; silence while closed.
    std::vector<int16_t> Render(size_t frames) {
        std::vector<int16_t> out(frames * 2, 0);
        if (mMixer) mMixer->Render(out.data(), frames);
        return out;
    }
    // The largest sample magnitude of the next `frames` frames.
    int Loudest(size_t frames) {
        int loudest = 0;
        for (int16_t sample : Render(frames)) loudest = std::max(loudest, sample < 0 ? -int(sample) : int(sample));
        return loudest;
    }

private:
    AudioMixer* mMixer = nullptr;
    bool mPaused = false;
};

}  // namespace platform
