// The application playing sounds and music through the real sound manager
// and music interface, on SDL's dummy output or on none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/app/BriskAppBase.h"
#include "engine/app/WidgetManagerAdapter.h"
#include "engine/services/AudioPorts.h"
#include "engine/services/RealAppFactory.h"
#include "engine/audio/tests/AudioFixtures.h"
#include "platform/testing/TempFolder.h"
#include "platform/AudioMixer.h"
#include "platform/testing/FakeClock.h"

namespace {

using Brisk::BriskAppBase;

// The real factory, kept away from the working directory and the process.
class TestRealFactory : public Brisk::RealAppFactory {
public:
    explicit TestRealFactory(bool withOutput) : withOutput(withOutput) {}
    platform::Clock& Clock() override { return clock; }
    bool ChangeDirectory(const std::string&) override { return true; }
    void TerminateProcess(int code) override { FAIL() << "the program would end with " << code; }
    bool OpenAudioOutput(Brisk::AudioSystem& audio) override { return withOutput && audio.Open(); }
    bool withOutput;
    platform::FakeClock clock{5000};
};

class AudioPortsTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void StartApp(bool withOutput) {
        auto factory = std::make_unique<TestRealFactory>(withOutput);
        factoryPtr = factory.get();
        app = std::make_unique<BriskAppBase>(std::move(factory));
        app->StartUp();
        sounds = Brisk::AppSoundManager(*app);
        music = Brisk::AppMusicInterface(*app);
        ASSERT_NE(sounds, nullptr);
        ASSERT_NE(music, nullptr);
    }
    platform::TempFolder folder{"brisk-sound-", platform::TempFolder::kEnter};
    TestRealFactory* factoryPtr = nullptr;
    std::unique_ptr<BriskAppBase> app;
    Brisk::DSoundManager* sounds = nullptr;
    Brisk::BassMusicInterface* music = nullptr;
};

// The largest sample magnitude of a block rendered offline from the mixer.
int Loudest(platform::AudioMixer& mixer, size_t frames) {
    platform::NullAudioDevice device(mixer);
    int loudest = 0;
    for (int16_t sample : device.Render(frames)) loudest = std::max(loudest, std::abs(int(sample)));
    return loudest;
}

TEST_F(AudioPortsTest, TheApplicationPlaysSoundsThroughTheRealManager) {
    StartApp(true);
    Brisk::AudioSystem& audio = *factoryPtr->Audio();
    ASSERT_TRUE(audio.HasOutput());
    audio.Pause(true);  // the test renders the mixer itself
    EXPECT_NE(Brisk::AppWidgetManager(*app), nullptr);

    ASSERT_TRUE(audiotest::WriteFile("click.wav", audiotest::Wav16(1, 44100, std::vector<int16_t>(44100, 8000))));
    ASSERT_TRUE(sounds->LoadSoundFile(0, "click"));
    EXPECT_EQ(Loudest(audio.Mixer(), 64), 0);

    app->PlaySoundEffect(0, -500);
    auto* instance = static_cast<Brisk::DSoundInstance*>(sounds->GetInstance(0));
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->IsSounding());
    EXPECT_EQ(audio.Mixer().GetPan(instance->Buffer()), -500);
    EXPECT_GT(Loudest(audio.Mixer(), 64), 0);
    app->PlaySoundEffect(200);  // nothing loaded there: no new instance
    EXPECT_EQ(sounds->GetInstance(1), nullptr);

    // The effect volume and muting reach the manager's overall volume.
    app->SetSfxVolume(0.5);
    EXPECT_DOUBLE_EQ(sounds->GetOverallVolume(), 0.5);
    app->Mute(false);
    EXPECT_DOUBLE_EQ(sounds->GetOverallVolume(), 0.0);
    EXPECT_EQ(Loudest(audio.Mixer(), 64), 0);
    app->Unmute(false);
    EXPECT_DOUBLE_EQ(sounds->GetOverallVolume(), 0.5);
    app->SetSystemVolume(0.25);
    EXPECT_NEAR(app->GetSystemVolume(), 0.25, 1e-4);
}

TEST_F(AudioPortsTest, TheApplicationDrivesTheRealMusicInterface) {
    StartApp(true);
    Brisk::AudioSystem& audio = *factoryPtr->Audio();
    audio.Pause(true);
    ASSERT_TRUE(audiotest::WriteFile("tiny.mod", audiotest::TinyMod()));
    ASSERT_TRUE(music->LoadMusic(3, "tiny.mod"));

    app->SetMusicVolume(0.4);
    EXPECT_NEAR(audio.Mixer().GetMusicVolume(), 0.4, 1e-9);
    app->Mute(true);
    EXPECT_NEAR(audio.Mixer().GetMusicVolume(), 0.0, 1e-9);
    app->Unmute(true);

    // Fades advance with the application's update tick.
    music->FadeIn(3, 0, 0.25, false);
    EXPECT_TRUE(music->IsPlaying(3));
    app->TickUpdate();
    ASSERT_NE(music->FindSong(3), nullptr);
    EXPECT_DOUBLE_EQ(music->FindSong(3)->volume, 0.25);
    EXPECT_GT(Loudest(audio.Mixer(), 4410), 0);

    // Shutting down stops the music; the managers go before the audio system
    // even while a song and a sound are still loaded.
    app->Shutdown();
    EXPECT_FALSE(music->IsPlaying(3));
    app.reset();
}

TEST_F(AudioPortsTest, WithoutAnOutputTheApplicationRunsSilent) {
    StartApp(false);
    EXPECT_FALSE(factoryPtr->Audio()->HasOutput());
    EXPECT_FALSE(sounds->HasDevice());
    EXPECT_TRUE(sounds->LoadSoundFile(0, "missing"));  // succeeds without loading
    EXPECT_FALSE(app->GetSoundManager()->PlayOnce(0, 0, false));  // a silent instance does not start
    ASSERT_TRUE(audiotest::WriteFile("tiny.mod", audiotest::TinyMod()));
    EXPECT_FALSE(music->LoadMusic(0, "tiny.mod"));
    app->SetMusicVolume(0.3);
    app->TickUpdate();
}

TEST(AudioPorts, TheAudioSystemOutlivesEveryManagerMadeFromIt) {
    platform::TempFolder folder{"brisk-sound-", platform::TempFolder::kEnter};
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = std::make_shared<Brisk::AudioSystem>();
    ASSERT_TRUE(audio->Open());
    audio->Pause(true);
    std::weak_ptr<Brisk::AudioSystem> watch = audio;
    auto soundPort = std::make_unique<Brisk::SoundManagerPort>(audio);
    auto musicPort = std::make_unique<Brisk::MusicInterfacePort>(audio);
    audio.reset();  // the maker lets go first
    ASSERT_FALSE(watch.expired());

    ASSERT_TRUE(audiotest::WriteFile("click.wav", audiotest::Wav16(1, 44100, std::vector<int16_t>(4410, 100))));
    ASSERT_TRUE(soundPort->Manager().LoadSoundFile(5, "click"));
    EXPECT_TRUE(soundPort->PlayOnce(5, 300, true));
    EXPECT_FALSE(soundPort->PlayOnce(6, 0, false));
    ASSERT_TRUE(audiotest::WriteFile("tiny.mod", audiotest::TinyMod()));
    ASSERT_TRUE(musicPort->Music().LoadMusic(1, "tiny.mod"));
    musicPort->Music().PlayMusic(1, 0, false);
    musicPort->SetVolume(0.5);
    EXPECT_NEAR(soundPort->Audio().Mixer().GetMusicVolume(), 0.5, 1e-9);

    // The music interface frees its channels, the sound manager its buffers
    // and instances on the mixer as they go: both find it still there.
    musicPort->StopAllMusic();
    EXPECT_FALSE(musicPort->Music().IsPlaying(1));
    musicPort.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_GT(soundPort->Audio().Mixer().BufferCount(), 0u);
    soundPort.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
