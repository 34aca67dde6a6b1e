/*
 * Maps script song ids to loaded songs, each holding a stream (wav, ogg, mp3) or a module, and
 * drives the library's channels for them. Each song keeps its volume as a double from 0 to
 * maxVolume and sends it to the library in hundredths. Fades only set fadeStep; StepFades adds
 * that step on each call, clamps at maxVolume or 0 and can stop the channel once silent. With no
 * library, LoadMusic fails, so no song is ever found and the per-song calls do nothing.
 */
#include "engine/audio/BassMusicInterface.h"
#include "engine/base/TruncToInt.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Brisk {
namespace {

// truncate(value x 100) within the int range; NaN gives 0.
int Hundredths(double value) { return TruncToInt(value * 100.0); }

// Takes the text after the last dot and lowercases it; "Theme.OGG" gives "ogg", and a name with no
// dot gives an empty string.
std::string LowerExtension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    return platform::AsciiLower(ext);
}

}  // namespace

BassMusicInterface::BassMusicInterface(MusicLibrary* library) : mLibrary(library) {
    if (!mLibrary) std::fprintf(stderr, "Music: no music output; music is silent.\n");
}

BassMusicInterface::~BassMusicInterface() {
    if (mLibrary) FreeAllSongs();  // the library's channels do not outlive their songs
    mSongs.clear();
}

BassMusicInterface::Song* BassMusicInterface::Find(int id) {
    auto it = mSongs.find(id);
    return it == mSongs.end() ? nullptr : &it->second;
}

const BassMusicInterface::Song* BassMusicInterface::FindSong(int id) const {
    auto it = mSongs.find(id);
    return it == mSongs.end() ? nullptr : &it->second;
}

// A volume of 0.75 reaches the library as 75.
void BassMusicInterface::ApplyVolume(const Song& song) { mLibrary->ChannelSetVolume(song.Channel(), Hundredths(song.volume)); }

bool BassMusicInterface::LoadMusic(int id, const std::string& fileName) {
    if (!mLibrary) return false;
    const std::string ext = LowerExtension(fileName);
    Song song;
    // Any other extension, including none, goes to the module loader.
    if (ext == "wav" || ext == "ogg" || ext == "mp3")
        song.stream = mLibrary->LoadStream(fileName);
    else
        song.module = mLibrary->LoadModule(fileName, true);
    // A zero channel means the load failed; nothing is stored.
    if (!song.Channel()) return false;
    // An id in use keeps its song (scripts load a song again each time they
    // play it); the new copy is not kept, so it is freed at once.
    if (!mSongs.emplace(id, song).second) Free(song);
    return true;
}

// A module gets the offset as is. A stream is told to restart unless the offset is -1, and it
// seeks only when the offset is positive: offset 0 restarts without a seek.
void BassMusicInterface::Start(Song& song, int offset, bool noLoop) {
    if (song.module) {
        mLibrary->PlayModule(song.module, offset, !noLoop);
    } else {
        mLibrary->PlayStream(song.stream, offset != -1, !noLoop);
        if (offset > 0) mLibrary->SetStreamPosition(song.stream, offset);
    }
}

void BassMusicInterface::PlayMusic(int id, int offset, bool noLoop) {
    Song* song = Find(id);
    if (!song) return;
    // Playing restarts at full volume and cancels any fade; the stop before Start makes a repeat
    // play begin afresh.
    song->volume = song->maxVolume;
    song->fadeStep = 0.0;
    song->stopWhenSilent = noLoop;
    ApplyVolume(*song);
    mLibrary->ChannelStop(song->Channel());
    Start(*song, offset, noLoop);
}

void BassMusicInterface::FadeIn(int id, int offset, double speed, bool noLoop) {
    Song* song = Find(id);
    if (!song) return;
    // Unlike PlayMusic, keeps the current volume, so the fade rises from there.
    song->fadeStep = speed;
    song->stopWhenSilent = noLoop;
    mLibrary->ChannelStop(song->Channel());
    ApplyVolume(*song);  // from the current volume: 0 after a stop or a fade-out
    Start(*song, offset, noLoop);
}

// Changes only the step; the song is not restarted.
void BassMusicInterface::FadeInPlaying(int id, double speed) {
    if (Song* song = Find(id)) song->fadeStep = speed;
}

void BassMusicInterface::FadeOut(int id, bool stopWhenSilent, double speed) {
    Song* song = Find(id);
    if (!song) return;
    // A song that is already silent gets no step, but its stop flag is still updated.
    if (song->volume != 0.0) song->fadeStep = -speed;
    song->stopWhenSilent = stopWhenSilent;
}

void BassMusicInterface::FadeOutEverySong(bool stopWhenSilent, double speed) {
    for (auto& [id, song] : mSongs) {
        // Unlike FadeOut, sets the step even on silent songs; the next StepFades clamps them to 0
        // and stops those flagged.
        song.fadeStep = -speed;
        song.stopWhenSilent = stopWhenSilent;
    }
}

void BassMusicInterface::StopMusic(int id) {
    Song* song = Find(id);
    if (!song) return;
    // Zeroing the volume makes a later FadeIn start from silence.
    song->volume = 0.0;
    mLibrary->ChannelStop(song->Channel());
}

void BassMusicInterface::PauseSong(int id) {
    if (Song* song = Find(id)) mLibrary->ChannelPause(song->Channel());
}

void BassMusicInterface::ResumeSong(int id) {
    if (Song* song = Find(id)) mLibrary->ChannelResume(song->Channel());
}

void BassMusicInterface::StopAllMusic() {
    for (auto& [id, song] : mSongs) {
        song.volume = 0.0;
        mLibrary->ChannelStop(song.Channel());
    }
}

void BassMusicInterface::Free(Song& song) {
    if (song.stream)
        mLibrary->FreeStream(song.stream);
    else
        mLibrary->FreeModule(song.module);
}

// Stops and frees before erasing, since the Song pointer is invalid once the entry is erased.
void BassMusicInterface::FreeSong(int id) {
    Song* song = Find(id);
    if (!song) return;
    StopMusic(id);
    Free(*song);
    mSongs.erase(id);
}

void BassMusicInterface::FreeAllSongs() {
    StopAllMusic();
    for (auto& [id, song] : mSongs) Free(song);
    mSongs.clear();
}

void BassMusicInterface::PauseAllSongs() {
    for (auto& [id, song] : mSongs) mLibrary->ChannelPause(song.Channel());
}

void BassMusicInterface::ResumeAllSongs() {
    for (auto& [id, song] : mSongs) mLibrary->ChannelResume(song.Channel());
}

void BassMusicInterface::SetSongVolume(int id, double volume) {
    Song* song = Find(id);
    if (!song) return;
    song->volume = volume;
    ApplyVolume(*song);
}

void BassMusicInterface::SetSongVolumeLimit(int id, double limit) {
    Song* song = Find(id);
    if (!song) return;
    song->maxVolume = limit;
    // Lowers the volume when it is above the new limit but never raises it: volume 0.9 with limit
    // 0.5 gives 0.5.
    song->volume = std::min(song->volume, limit);
    ApplyVolume(*song);
}

bool BassMusicInterface::IsPlaying(int id) {
    Song* song = Find(id);
    return song && mLibrary->ChannelIsPlaying(song->Channel());
}

void BassMusicInterface::SetVolume(double volume) {
    if (!mLibrary) return;
    // The game passes 100.0 at start-up; the library takes 0..1.
    const double v = volume == volume ? std::clamp(volume, 0.0, 1.0) : 0.0;
    mLibrary->SetGlobalVolume(Hundredths(v));
}

void BassMusicInterface::SetSongAmplification(int id, double amount) {
    if (Song* song = Find(id)) mLibrary->SetAmplify(song->Channel(), Hundredths(amount));
}

// For example, volume 0.2 with step -0.3 gives -0.1, which is clamped to 0; the step is cleared
// and the channel stops if stopWhenSilent is set. Volume 0.9 with step 0.2 and maximum 1.0 ends at
// 1.0.
void BassMusicInterface::StepFades() {
    for (auto& [id, song] : mSongs) {
        if (song.fadeStep == 0.0) continue;
        song.volume += song.fadeStep;
        if (song.volume > song.maxVolume) {
            song.volume = song.maxVolume;
            song.fadeStep = 0.0;
        } else if (song.volume < 0.0) {
            song.volume = 0.0;
            song.fadeStep = 0.0;
            if (song.stopWhenSilent) mLibrary->ChannelStop(song.Channel());
        }
        ApplyVolume(song);
    }
}

}  // namespace Brisk
