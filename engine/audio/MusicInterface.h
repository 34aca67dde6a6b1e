#pragma once
#include <string>

namespace Brisk {

// The engine's music: songs loaded under numeric ids and played, paused,
// stopped, faded and given volumes by id. Volumes are 0.0..1.0. This base is
// the silent music: loading fails and nothing plays.
class MusicInterface {
public:
    virtual ~MusicInterface() = default;
    virtual bool LoadMusic(int /*id*/, const std::string& /*fileName*/) { return false; }
    virtual void PlayMusic(int /*id*/, int /*offset*/, bool /*noLoop*/) {}
    virtual void StopMusic(int /*id*/) {}
    virtual void PauseSong(int /*id*/) {}
    virtual void ResumeSong(int /*id*/) {}
    virtual void StopAllMusic() {}
    virtual void FreeSong(int /*id*/) {}
    virtual void FreeAllSongs() {}
    virtual void PauseAllSongs() {}
    virtual void ResumeAllSongs() {}
    virtual void FadeInPlaying(int /*id*/, double /*speed*/) {}
    virtual void FadeIn(int /*id*/, int /*offset*/, double /*speed*/, bool /*noLoop*/) {}
    virtual void FadeOut(int /*id*/, bool /*stopWhenSilent*/, double /*speed*/) {}
    virtual void FadeOutEverySong(bool /*stopWhenSilent*/, double /*speed*/) {}
    virtual void SetSongVolume(int /*id*/, double /*volume*/) {}
    virtual void SetSongVolumeLimit(int /*id*/, double /*limit*/) {}
    virtual bool IsPlaying(int /*id*/) { return false; }
    virtual void SetVolume(double /*volume*/) {}
    virtual void SetSongAmplification(int /*id*/, double /*amount*/) {}
    // Advances the fades by one update tick.
    virtual void StepFades() {}
};

}  // namespace Brisk
