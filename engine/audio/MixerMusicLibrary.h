#pragma once
#include "engine/audio/MusicLibrary.h"
#include "platform/AudioMixer.h"

namespace Brisk {

// The music library on our mixer's music channels: modules through the
// module player, ".ogg" streams decoded while they play, ".wav" streams held
// in memory. ".mp3" files are not supported and fail to load.
class MixerMusicLibrary : public MusicLibrary {
public:
    explicit MixerMusicLibrary(platform::AudioMixer& mixer) : mMixer(mixer) {}

    Handle LoadModule(const std::string& fileName, bool loop) override;
    Handle LoadStream(const std::string& fileName) override;
    void FreeModule(Handle module) override { mMixer.FreeChannel(static_cast<int>(module)); }
    void FreeStream(Handle stream) override { mMixer.FreeChannel(static_cast<int>(stream)); }
    void PlayModule(Handle module, int position, bool loop) override;
    void PlayStream(Handle stream, bool restart, bool loop) override;
    void SetStreamPosition(Handle stream, int64_t offset) override;
    void ChannelStop(Handle channel) override { mMixer.StopChannel(static_cast<int>(channel)); }
    void ChannelPause(Handle channel) override { mMixer.PauseChannel(static_cast<int>(channel)); }
    void ChannelResume(Handle channel) override { mMixer.ResumeChannel(static_cast<int>(channel)); }
    void ChannelSetVolume(Handle channel, int volume) override;
    bool ChannelIsPlaying(Handle channel) override { return mMixer.IsChannelPlaying(static_cast<int>(channel)); }
    void SetGlobalVolume(int volume) override { mMixer.SetMusicVolume(volume / 100.0); }
    void SetAmplify(Handle module, int amount) override;

private:
    platform::AudioMixer& mMixer;
};

}  // namespace Brisk
