#pragma once
#include <memory>

#include "engine/audio/BassMusicInterface.h"
#include "engine/audio/DSoundManager.h"
#include "engine/audio/MixerMusicLibrary.h"
#include "platform/AudioMixer.h"
#include "platform/AudioOutput.h"

namespace Brisk {

// The sound side of the program: the mixer, the output device that pulls
// from it and the music library on it. The application's factory keeps one
// and makes the sound manager and the music interface from it; both must be
// deleted before it. Without an output device the managers it makes are the
// silent ones: loads succeed without loading, instances do not sound, music
// does not load.
class AudioSystem {
public:
    // `output` is the backend's sound output (not owned; it outlives this object).
    explicit AudioSystem(platform::AudioOutput& output) : mOutput(output), mLibrary(mMixer) {}
    // The output stops pulling before the mixer goes.
    ~AudioSystem() { mOutput.Close(); }
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Opens the output device on the mixer; false (and silence) when there is none.
    bool Open() { return mOutput.Open(mMixer); }
    bool HasOutput() const { return mOutput.IsOpen(); }
    void Pause(bool paused) { mOutput.Pause(paused); }
    platform::AudioMixer& Mixer() { return mMixer; }
    MusicLibrary& Library() { return mLibrary; }

    std::unique_ptr<DSoundManager> MakeSoundManager(DSoundManager::TickSource ticks = {}) {
        return std::make_unique<DSoundManager>(HasOutput() ? &mMixer : nullptr, std::move(ticks));
    }
    std::unique_ptr<BassMusicInterface> MakeMusicInterface() {
        return std::make_unique<BassMusicInterface>(HasOutput() ? &mLibrary : nullptr);
    }

private:
    platform::AudioOutput& mOutput;
    platform::AudioMixer mMixer;
    MixerMusicLibrary mLibrary;
};

}  // namespace Brisk
