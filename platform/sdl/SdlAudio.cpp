/*
 * Opens one SDL audio device in a fixed format (the mixer's output rate, 16-bit signed stereo in
 * native byte order, 1024-frame buffers) and has SDL's audio thread pull samples from the
 * AudioMixer through the static Callback. Open starts the audio subsystem only if needed, opens
 * the device and unpauses it. Close undoes these steps in reverse order.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/AudioMixer.h"

namespace platform {

SdlAudioOutput::~SdlAudioOutput() { Close(); }

bool SdlAudioOutput::Open(AudioMixer& mixer) {
    // A second Open on an open device keeps the mixer it already has.
    if (mDevice) return true;
    // Set before the device is unpaused, because the callback reads it from the audio thread.
    mMixer = &mixer;
    if (!mSubsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "Sound: no audio output (%s); playing silently.\n", SDL_GetError());
            return false;
        }
        mSubsystem = true;
    }
    SDL_AudioSpec want;
    SDL_AudioSpec have;
    std::memset(&want, 0, sizeof want);
    want.freq = static_cast<int>(AudioMixer::kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    // The format is fixed: SDL converts when the hardware wants another one.
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!mDevice) {
        std::fprintf(stderr, "Sound: no audio output (%s); playing silently.\n", SDL_GetError());
        // The subsystem is released on this path too, so a later Open tries to start it again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mSubsystem = false;
        return false;
    }
    // Devices open paused; the callback starts running only from here.
    SDL_PauseAudioDevice(mDevice, 0);
    return true;
}

void SdlAudioOutput::Close() {
    if (mDevice) {
        SDL_CloseAudioDevice(mDevice);  // waits for a running callback
        mDevice = 0;
    }
    if (mSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mSubsystem = false;
    }
}

void SdlAudioOutput::Pause(bool paused) {
    if (mDevice) SDL_PauseAudioDevice(mDevice, paused ? 1 : 0);
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int len) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    // Each stereo frame is 4 bytes, so a 4096-byte buffer asks the mixer for 1024 frames.
    size_t frames = static_cast<size_t>(len) / (2 * sizeof(int16_t));
    out->mMixer->Render(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace platform
