#pragma once
#include <memory>

#include "engine/audio/BassMusicInterface.h"
#include "engine/audio/DSoundManager.h"
#include "engine/audio/MixerMusicLibrary.h"
#include "platform/AudioMixer.h"
#include "platform/sdl/SdlAudio.h"

namespace Brisk {

// The sound output of the program: the mixer, the device that pulls from it
// and the music library on it. The application keeps one and makes its sound
// manager and music interface from it; both must be deleted before it.
// Without an output device the managers it makes are the silent ones: loads
// succeed without loading, instances do not sound, music does not load.
class AudioSystem {
public:
    AudioSystem() : mOutput(mMixer), mLibrary(mMixer) {}
    ~AudioSystem() { mOutput.Close(); }
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Opens the output device; false (and silence) when there is none.
    bool Open() { return mOutput.Open(); }
    bool HasOutput() const { return mOutput.IsOpen(); }
    void Pause(bool paused) { mOutput.Pause(paused); }
    platform::AudioMixer& Mixer() { return mMixer; }

    std::unique_ptr<DSoundManager> MakeSoundManager(DSoundManager::TickSource ticks = {}) {
        return std::make_unique<DSoundManager>(HasOutput() ? &mMixer : nullptr, std::move(ticks));
    }
    std::unique_ptr<BassMusicInterface> MakeMusicInterface() {
        return std::make_unique<BassMusicInterface>(HasOutput() ? &mLibrary : nullptr);
    }

private:
    platform::AudioMixer mMixer;
    platform::SdlAudioOutput mOutput;
    MixerMusicLibrary mLibrary;
};

// How the application plays a sound effect: a new instance of the id, its
// pan when one is given, started once and reaped when it has finished. False
// when it could not be started (no such sound, no free slot, no output).
inline bool PlaySoundOnce(SoundManager& manager, int id, int pan, bool withPan) {
    SoundInstance* instance = manager.AcquireInstance(id);
    if (!instance) return false;
    if (withPan) instance->SetPlayPan(pan);
    return instance->Start(false, true);
}

}  // namespace Brisk
