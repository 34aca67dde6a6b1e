/*
 * Tests SDL audio output against an AudioMixer, with SDL_AUDIODRIVER set before each Open. On the
 * dummy driver, the device thread pulls frames from the mixer until Close. With a driver name SDL
 * does not know, Open fails and the output stays closed, so the game runs silent.
 */
#include "platform/sdl/SdlAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/AudioMixer.h"

namespace {

TEST(SdlAudioOutput, DummyDevicePullsFromTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::AudioMixer mixer;
    platform::SdlAudioOutput output;
    ASSERT_TRUE(output.Open(mixer));
    EXPECT_TRUE(output.IsOpen());
    // Waits for the device thread's first pull (not a timing judgement).
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mixer.FramesRendered() == 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(mixer.FramesRendered(), 0u);
    output.Close();
    EXPECT_FALSE(output.IsOpen());
}

TEST(SdlAudioOutput, WithoutADeviceTheGameRunsSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    platform::AudioMixer mixer;
    platform::SdlAudioOutput output;
    EXPECT_FALSE(output.Open(mixer));
    EXPECT_FALSE(output.IsOpen());
    // Puts the dummy driver back so that later tests in the same process open audio successfully.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
