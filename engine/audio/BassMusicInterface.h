#pragma once
#include <map>

#include "engine/audio/MusicInterface.h"
#include "engine/audio/MusicLibrary.h"

namespace Brisk {

// The music interface over a music library: one record per loaded song with
// its volume, maximum volume, fade step and stop-when-silent flag; fades are
// advanced once per update tick by StepFades. Without a library (no audio
// output) it stays silent like its base.
class BassMusicInterface : public MusicInterface {
public:
    struct Song {
        MusicLibrary::Handle module = 0;
        MusicLibrary::Handle stream = 0;
        double volume = 0.0;
        double fadeStep = 0.0;
        double maxVolume = 1.0;
        bool stopWhenSilent = false;

        MusicLibrary::Handle Channel() const { return module ? module : stream; }
    };

    // The library is not owned; it outlives the interface.
    explicit BassMusicInterface(MusicLibrary* library);
    ~BassMusicInterface() override;

    bool LoadMusic(int id, const std::string& fileName) override;
    void PlayMusic(int id, int offset, bool noLoop) override;
    void StopMusic(int id) override;
    void PauseSong(int id) override;
    void ResumeSong(int id) override;
    void StopAllMusic() override;
    void FreeSong(int id) override;
    void FreeAllSongs() override;
    void PauseAllSongs() override;
    void ResumeAllSongs() override;
    void FadeInPlaying(int id, double speed) override;
    void FadeIn(int id, int offset, double speed, bool noLoop) override;
    void FadeOut(int id, bool stopWhenSilent, double speed) override;
    void FadeOutEverySong(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int id, double volume) override;
    void SetSongVolumeLimit(int id, double limit) override;
    bool IsPlaying(int id) override;
    void SetVolume(double volume) override;
    void SetSongAmplification(int id, double amount) override;
    void StepFades() override;

    // The record of a song, or null.
    const Song* FindSong(int id) const;

private:
    Song* Find(int id);
    void ApplyVolume(const Song& song);
    void Start(Song& song, int offset, bool noLoop);
    void Free(Song& song);

    MusicLibrary* mLibrary;
    std::map<int, Song> mSongs;
};

}  // namespace Brisk
