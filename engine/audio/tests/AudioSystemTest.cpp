/*
 * Drives AudioSystem against a NullAudioOutput. With an available output, a WAV sound effect and a
 * tracker module load and play. With an unavailable one, loading a sound effect still reports
 * success while playback and music fail. A third test checks that the output is closed when the
 * system is destroyed.
 */
#include "engine/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include "engine/audio/tests/AudioFixtures.h"
#include "platform/testing/NullAudioOutput.h"
#include "platform/testing/TempFolder.h"

namespace {

TEST(AudioSystem, WithAnOutputSoundsAndMusicPlay) {
    platform::TempFolder folder{"brisk-sound-", platform::TempFolder::kEnter};
    platform::NullAudioOutput output;
    Brisk::AudioSystem audio(output);
    ASSERT_TRUE(audio.Open());
    auto sounds = audio.MakeSoundManager();
    auto music = audio.MakeMusicInterface();
    EXPECT_TRUE(sounds->HasDevice());
    // 22050 samples of 100 at 22050 Hz, so one second at a constant mono level.
    ASSERT_TRUE(audiotest::WriteFile("click.wav", audiotest::Wav16(1, 22050, std::vector<int16_t>(22050, 100))));
    ASSERT_TRUE(sounds->LoadSoundFile(0, "click"));
    Brisk::SoundInstance* instance = sounds->AcquireInstance(0);
    ASSERT_NE(instance, nullptr);
    instance->SetPlayPan(-500);
    EXPECT_TRUE(instance->Start(false, true));
    // The pan set on the instance before Start reaches the mixer buffer behind it.
    EXPECT_EQ(audio.Mixer().GetPan(static_cast<Brisk::DSoundInstance*>(instance)->Buffer()), -500);
    EXPECT_GT(output.Loudest(64), 0);  // the output pulls the mixer
    ASSERT_TRUE(audiotest::WriteFile("tiny.mod", audiotest::TinyMod()));
    EXPECT_TRUE(music->LoadMusic(0, "tiny.mod"));
}

TEST(AudioSystem, WithoutAnOutputEverythingIsSilent) {
    platform::TempFolder folder{"brisk-sound-", platform::TempFolder::kEnter};
    platform::NullAudioOutput output;
    output.available = false;
    Brisk::AudioSystem audio(output);
    EXPECT_FALSE(audio.Open());
    auto sounds = audio.MakeSoundManager();
    auto music = audio.MakeMusicInterface();
    EXPECT_FALSE(sounds->HasDevice());
    // No click.wav exists in this folder, yet the call still returns true.
    EXPECT_TRUE(sounds->LoadSoundFile(0, "click"));  // succeeds without loading
    Brisk::SoundInstance* instance = sounds->AcquireInstance(0);
    ASSERT_NE(instance, nullptr);  // a silent copy
    EXPECT_FALSE(instance->Start(false, true));
    ASSERT_TRUE(audiotest::WriteFile("tiny.mod", audiotest::TinyMod()));
    EXPECT_FALSE(music->LoadMusic(0, "tiny.mod"));
    EXPECT_FALSE(music->IsPlaying(0));
}

// The output stops pulling before the mixer it pulls from goes.
TEST(AudioSystem, ClosesTheOutputWhenItGoes) {
    // Loads no files, so no temporary folder is needed.
    platform::NullAudioOutput output;
    {
        Brisk::AudioSystem audio(output);
        ASSERT_TRUE(audio.Open());
        EXPECT_TRUE(output.IsOpen());
    }
    EXPECT_FALSE(output.IsOpen());
}

}  // namespace
