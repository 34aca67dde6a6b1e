/*
 * Tests the audio system on SDL's dummy driver and on a driver that does not exist. Each test runs
 * in a temporary folder it enters, so the files it writes stay out of the working directory.
 */
#include "engine/services/AudioSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/tests/AudioFixtures.h"
#include "platform/testing/TempFolder.h"

namespace {

TEST(AudioSystem, WithAnOutputSoundsAndMusicPlay) {
    platform::TempFolder folder{"brisk-sound-", platform::TempFolder::kEnter};
    // The dummy driver lets Open succeed without any audio hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Brisk::AudioSystem audio;
    ASSERT_TRUE(audio.Open());
    auto sounds = audio.MakeSoundManager();
    auto music = audio.MakeMusicInterface();
    EXPECT_TRUE(sounds->HasDevice());
    ASSERT_TRUE(audiotest::WriteFile("click.wav", audiotest::Wav16(1, 22050, std::vector<int16_t>(22050, 100))));
    // The name is given without the ".wav" extension of the file just written.
    ASSERT_TRUE(sounds->LoadSoundFile(0, "click"));
    EXPECT_TRUE(Brisk::PlaySoundOnce(*sounds, 0, -500, true));
    // The pan of -500 handed to PlaySoundOnce is read back from the mixer's buffer for the
    // instance.
    EXPECT_EQ(audio.Mixer().GetPan(static_cast<Brisk::DSoundInstance*>(sounds->GetInstance(0))->Buffer()), -500);
    EXPECT_FALSE(Brisk::PlaySoundOnce(*sounds, 1, 0, false));  // nothing loaded there
    ASSERT_TRUE(audiotest::WriteFile("tiny.mod", audiotest::TinyMod()));
    EXPECT_TRUE(music->LoadMusic(0, "tiny.mod"));
}

TEST(AudioSystem, WithoutAnOutputEverythingIsSilent) {
    platform::TempFolder folder{"brisk-sound-", platform::TempFolder::kEnter};
    // An unknown driver name makes Open fail.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Brisk::AudioSystem audio;
    EXPECT_FALSE(audio.Open());
    // The dummy driver is set back before the managers are made, so their silence comes from the
    // failed Open alone.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto sounds = audio.MakeSoundManager();
    auto music = audio.MakeMusicInterface();
    EXPECT_FALSE(sounds->HasDevice());
    // A silent manager reports success even though no "click" file exists in the folder.
    EXPECT_TRUE(sounds->LoadSoundFile(0, "click"));  // succeeds without loading
    EXPECT_FALSE(Brisk::PlaySoundOnce(*sounds, 0, 0, false));
    ASSERT_TRUE(audiotest::WriteFile("tiny.mod", audiotest::TinyMod()));
    EXPECT_FALSE(music->LoadMusic(0, "tiny.mod"));
    EXPECT_FALSE(music->IsPlaying(0));
}

}  // namespace
