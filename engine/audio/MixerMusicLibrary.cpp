/*
 * Carries the music library's calls to the mixer's channels: a handle is the mixer's channel
 * number, and 0..100 volumes and amplifications become fractions of 1. Modules and .ogg streams
 * are read as they play, while .wav streams are decoded into memory first. A failed load prints
 * the reason to stderr and returns handle 0.
 */
#include "engine/audio/MixerMusicLibrary.h"

#include <cstdio>

#include "engine/audio/MusicSources.h"
#include "engine/audio/SoundFile.h"
#include "platform/AsciiText.h"

namespace Brisk {

MusicLibrary::Handle MixerMusicLibrary::LoadModule(const std::string& fileName, bool loop) {
    std::string error;
    auto source = ModuleSource::FromFile(fileName, error);
    if (!source) {
        std::fprintf(stderr, "Music: %s\n", error.c_str());
        return 0;
    }
    source->SetLooping(loop);
    return static_cast<Handle>(mMixer.CreateChannel(std::move(source)));
}

MusicLibrary::Handle MixerMusicLibrary::LoadStream(const std::string& fileName) {
    const std::string ext = platform::AsciiLower(
        fileName.substr(fileName.rfind('.') == std::string::npos ? fileName.size() : fileName.rfind('.') + 1));
    std::string error;
    std::unique_ptr<platform::AudioSource> source;
    if (ext == "ogg") {
        source = OggStreamSource::Open(fileName, error);
    } else if (ext == "wav") {
        platform::PcmBlock pcm;
        if (ReadWavFile(fileName, pcm, error)) source = std::make_unique<PcmSource>(std::move(pcm));
    } else {
        error = fileName + ": this kind of stream is not supported";
    }
    if (!source) {
        std::fprintf(stderr, "Music: %s\n", error.c_str());
        return 0;
    }
    return static_cast<Handle>(mMixer.CreateChannel(std::move(source)));
}

void MixerMusicLibrary::PlayModule(Handle module, int position, bool loop) {
    // Any negative position becomes -1, so the module continues from where it stands.
    mMixer.PlayChannel(static_cast<int>(module), position < 0 ? -1 : position, loop);
}

void MixerMusicLibrary::PlayStream(Handle stream, bool restart, bool loop) {
    // Position 0 restarts the stream; -1 continues it.
    mMixer.PlayChannel(static_cast<int>(stream), restart ? 0 : -1, loop);
}

void MixerMusicLibrary::SetStreamPosition(Handle stream, int64_t offset) { mMixer.SeekChannel(static_cast<int>(stream), offset); }

void MixerMusicLibrary::ChannelSetVolume(Handle channel, int volume) {
    mMixer.SetChannelVolume(static_cast<int>(channel), volume / 100.0);
}

void MixerMusicLibrary::SetAmplify(Handle module, int amount) {
    // 100 becomes a factor of 1.0, 200 becomes 2.0.
    mMixer.SetChannelAmplification(static_cast<int>(module), amount / 100.0);
}

}  // namespace Brisk
