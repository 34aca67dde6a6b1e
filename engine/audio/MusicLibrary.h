#pragma once
#include <cstdint>
#include <string>

namespace Brisk {

// What the music interface asks of its music library: channels for tracker
// modules and for sampled streams, addressed by non-zero handles.
class MusicLibrary {
public:
    using Handle = uint32_t;
    virtual ~MusicLibrary() = default;

    // 0 when the file cannot be opened or decoded.
    virtual Handle LoadModule(const std::string& fileName, bool loop) = 0;
    virtual Handle LoadStream(const std::string& fileName) = 0;
    virtual void FreeModule(Handle module) = 0;
    virtual void FreeStream(Handle stream) = 0;
    // Plays a module from `position` (order in the low 16 bits, row in the
    // high 16 bits), or from where it stands when position is -1.
    virtual void PlayModule(Handle module, int position, bool loop) = 0;
    // Plays a stream, from its beginning when `restart` is set.
    virtual void PlayStream(Handle stream, bool restart, bool loop) = 0;
    // Moves a stream to `offset` milliseconds.
    virtual void SetStreamPosition(Handle stream, int64_t offset) = 0;
    virtual void ChannelStop(Handle channel) = 0;
    virtual void ChannelPause(Handle channel) = 0;
    virtual void ChannelResume(Handle channel) = 0;
    // Volume 0..100.
    virtual void ChannelSetVolume(Handle channel, int volume) = 0;
    // Playing: started, not paused, not stopped and not at its end.
    virtual bool ChannelIsPlaying(Handle channel) = 0;
    // Global music volume 0..100.
    virtual void SetGlobalVolume(int volume) = 0;
    // Module amplification in hundredths (100 = unchanged).
    virtual void SetAmplify(Handle module, int amount) = 0;
};

}  // namespace Brisk
