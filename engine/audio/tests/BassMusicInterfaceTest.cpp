/*
 * Checks BassMusicInterface in two ways. MusicInterfaceTest gives it a RecordingLibrary, which
 * logs each library call as a short string and hands out handles counting up from 1. Each test
 * compares that exact call sequence and reads song fields such as volume, fadeStep and
 * stopWhenSilent through FindSong. Fades advance only when StepFades is called, once per tick,
 * which Ticks wraps. MusicPlaybackTest instead connects the interface to a MixerMusicLibrary on a
 * mixer with a NullAudioDevice, renders audio block by block, and measures how loud a song was and
 * when it went quiet.
 */
#include "engine/audio/BassMusicInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/MixerMusicLibrary.h"
#include "engine/audio/MusicSources.h"
#include "engine/audio/tests/AudioFixtures.h"
#include "platform/testing/TempFolder.h"

using Brisk::BassMusicInterface;
using Brisk::MusicLibrary;

namespace {

// Records the calls the music interface makes.
class RecordingLibrary : public MusicLibrary {
public:
    // Each entry is one call written as text, in call order; tests clear it so they only look at
    // the calls made after a given point.
    std::vector<std::string> calls;
    // Handle for the next successful load. It only counts up, so a handle is never reused: after
    // loads 1 and 2 are freed, the next load still gets 3.
    Handle next = 1;
    // When set, both loads still log their call but return handle 0, which the tests expect
    // LoadMusic to report as failure.
    bool failLoads = false;
    // Answer to every ChannelIsPlaying query, whatever the handle.
    bool playing = true;

    void Log(const std::string& s) { calls.push_back(s); }
    static std::string N(int64_t v) { return std::to_string(v); }

    // The loop flag is logged only when set, so "module x.xm loop" and "module x.xm" show whether
    // the interface asked for looping.
    Handle LoadModule(const std::string& f, bool loop) override {
        Log("module " + f + (loop ? " loop" : ""));
        return failLoads ? 0 : next++;
    }
    Handle LoadStream(const std::string& f) override {
        Log("stream " + f);
        return failLoads ? 0 : next++;
    }
    void FreeModule(Handle h) override { Log("free module " + N(h)); }
    void FreeStream(Handle h) override { Log("free stream " + N(h)); }
    void PlayModule(Handle h, int pos, bool loop) override { Log("play module " + N(h) + " at " + N(pos) + (loop ? " loop" : "")); }
    void PlayStream(Handle h, bool restart, bool loop) override {
        Log("play stream " + N(h) + (restart ? " restart" : "") + (loop ? " loop" : ""));
    }
    // Offsets are logged as passed; the stream test expects the value given to PlayMusic, e.g.
    // 500.
    void SetStreamPosition(Handle h, int64_t offset) override { Log("position " + N(h) + " " + N(offset)); }
    void ChannelStop(Handle h) override { Log("stop " + N(h)); }
    void ChannelPause(Handle h) override { Log("pause " + N(h)); }
    void ChannelResume(Handle h) override { Log("resume " + N(h)); }
    void ChannelSetVolume(Handle h, int v) override { Log("volume " + N(h) + " " + N(v)); }
    bool ChannelIsPlaying(Handle) override { return playing; }
    void SetGlobalVolume(int v) override { Log("global " + N(v)); }
    void SetAmplify(Handle h, int a) override { Log("amplify " + N(h) + " " + N(a)); }
};

using Calls = std::vector<std::string>;

// `lib` is declared before `music`, so it is already built when `music` takes its address.
class MusicInterfaceTest : public ::testing::Test {
protected:
    RecordingLibrary lib;
    BassMusicInterface music{&lib};

    // Loads a module under `id` and forgets the calls so far.
    void Load(int id, const std::string& file = "song.xm") {
        ASSERT_TRUE(music.LoadMusic(id, file));
        lib.calls.clear();
    }
    // The id must have been loaded, since FindSong's result is dereferenced. Example: a FadeIn
    // with step 0.25 from silence yields 0.25, 0.5, 0.75, 1.0, 1.0.
    std::vector<double> Ticks(int id, int n) {
        std::vector<double> v;
        for (int k = 0; k < n; ++k) {
            music.StepFades();
            v.push_back(music.FindSong(id)->volume);
        }
        return v;
    }
};

// ogg, mp3 and wav are matched in any letter case and load as streams. Any other name loads as a
// looping module, including a name with no extension or a dot only in a folder name.
TEST_F(MusicInterfaceTest, FileKindFollowsTheExtension) {
    const std::pair<const char*, const char*> files[] = {
        {"a.OGG", "stream a.OGG"}, {"b.mp3", "stream b.mp3"}, {"c.Wav", "stream c.Wav"},
        {"d.it", "module d.it loop"}, {"e", "module e loop"}, {"music.v2\\f", "module music.v2\\f loop"},
    };
    int id = 0;
    for (auto [file, call] : files) {
        lib.calls.clear();
        EXPECT_TRUE(music.LoadMusic(id++, file));
        EXPECT_EQ(lib.calls, Calls{call});
    }
    // A failed load leaves no song under the id.
    lib.failLoads = true;
    EXPECT_FALSE(music.LoadMusic(50, "gone.mod"));
    EXPECT_EQ(music.FindSong(50), nullptr);
}

// The song under a used id stays, playing on; the new file is opened and let
// go again, so that loading the same song at every play leaks nothing.
TEST_F(MusicInterfaceTest, LoadingUnderAUsedIdKeepsTheSongItHas) {
    Load(1, "old.ogg");
    music.PlayMusic(1, 0, false);
    music.SetSongVolume(1, 0.5);
    lib.calls.clear();
    ASSERT_TRUE(music.LoadMusic(1, "new.mod"));
    // The new file gets handle 2 and is freed at once. The song keeps stream 1, no module, and the
    // 0.5 volume set earlier.
    EXPECT_EQ(lib.calls, (Calls{"module new.mod loop", "free module 2"}));
    EXPECT_EQ(music.FindSong(1)->stream, 1u);
    EXPECT_EQ(music.FindSong(1)->module, 0u);
    EXPECT_EQ(music.FindSong(1)->volume, 0.5);

    // A failing load under a used id also leaves the old song in place.
    lib.failLoads = true;
    EXPECT_FALSE(music.LoadMusic(1, "gone.ogg"));
    EXPECT_EQ(music.FindSong(1)->stream, 1u);
}

TEST_F(MusicInterfaceTest, AllSongsPauseResumeAndGoTogether) {
    Load(1, "a.ogg");
    Load(2, "b.mod");
    music.PauseAllSongs();
    music.ResumeAllSongs();
    // Pause and resume go song by song, 1 then 2.
    EXPECT_EQ(lib.calls, (Calls{"pause 1", "pause 2", "resume 1", "resume 2"}));
    music.PlayMusic(2, 0, false);
    lib.calls.clear();
    // Every song is stopped first, whether or not it was played, and then each is freed with the
    // call that fits its kind.
    music.FreeAllSongs();
    EXPECT_EQ(lib.calls, (Calls{"stop 1", "stop 2", "free stream 1", "free module 2"}));
    EXPECT_EQ(music.FindSong(1), nullptr);
    EXPECT_EQ(music.FindSong(2), nullptr);
    lib.calls.clear();
    music.PauseAllSongs();
    // With every song freed there is nothing left to pause.
    EXPECT_TRUE(lib.calls.empty());
    // The ids are free again.
    ASSERT_TRUE(music.LoadMusic(1, "c.ogg"));
    // Handles keep counting after the free, so the new stream gets 3, not 1.
    EXPECT_EQ(music.FindSong(1)->stream, 3u);
}

TEST_F(MusicInterfaceTest, PlayStartsAtTheMaximumVolume) {
    Load(1);
    music.SetSongVolumeLimit(1, 0.6);
    lib.calls.clear();
    music.PlayMusic(1, 3, false);
    // The volume is sent in percent before stop and play: a limit of 0.6 gives "volume 1 60". The
    // module starts at position 3 and loops because the last argument is false.
    EXPECT_EQ(lib.calls, (Calls{"volume 1 60", "stop 1", "play module 1 at 3 loop"}));
    EXPECT_EQ(music.FindSong(1)->volume, 0.6);
    EXPECT_FALSE(music.FindSong(1)->stopWhenSilent);

    Load(2, "s.ogg");
    music.PlayMusic(2, 500, true);
    // With the last argument true the stream plays once. It has no loop flag, restarts from the
    // start, seeks to 500, and sets stopWhenSilent.
    EXPECT_EQ(lib.calls, (Calls{"volume 2 100", "stop 2", "play stream 2 restart", "position 2 500"}));
    EXPECT_TRUE(music.FindSong(2)->stopWhenSilent);
    lib.calls.clear();
    music.PlayMusic(2, -1, false);  // -1: the stream goes on from where it stands
    EXPECT_EQ(lib.calls, (Calls{"volume 2 100", "stop 2", "play stream 2 loop"}));
}

TEST_F(MusicInterfaceTest, FadeInRisesByTheStepAndStopsAtTheMaximum) {
    Load(1);
    music.FadeIn(1, -1, 0.25, false);
    // FadeIn stops the song and sets volume 0 before playing, so playback starts silent; position
    // -1 is passed on unchanged.
    EXPECT_EQ(lib.calls, (Calls{"stop 1", "volume 1 0", "play module 1 at -1 loop"}));
    EXPECT_EQ(Ticks(1, 5), (std::vector<double>{0.25, 0.5, 0.75, 1.0, 1.0}));
    EXPECT_EQ(music.FindSong(1)->fadeStep, 0.0);  // ended by the fifth tick, not the fourth
    lib.calls.clear();
    // Once the fade has ended, a tick sends nothing.
    music.StepFades();
    EXPECT_TRUE(lib.calls.empty());
}

TEST_F(MusicInterfaceTest, FadeOutStopsInTheTickThatGoesBelowZero) {
    Load(1);
    music.SetSongVolume(1, 0.75);
    music.FadeOut(1, true, 0.25);
    lib.calls.clear();
    // From 0.75 with step 0.25, three ticks land exactly on 0, and each tick sends its volume in
    // percent.
    EXPECT_EQ(Ticks(1, 3), (std::vector<double>{0.5, 0.25, 0.0}));
    EXPECT_EQ(lib.calls, (Calls{"volume 1 50", "volume 1 25", "volume 1 0"}));  // at 0, not yet stopped
    lib.calls.clear();
    EXPECT_EQ(Ticks(1, 1), (std::vector<double>{0.0}));
    // Only the tick that would go below zero stops the song. That tick sets volume 0 again and
    // clears fadeStep.
    EXPECT_EQ(lib.calls, (Calls{"stop 1", "volume 1 0"}));
    EXPECT_EQ(music.FindSong(1)->fadeStep, 0.0);
}

TEST_F(MusicInterfaceTest, FadeOutOfASilentSongOnlyStoresTheFlag) {
    Load(1);
    Load(2);
    // Song 1 was never played, so its volume is 0. FadeOut then only records stopWhenSilent and
    // starts no fade.
    music.FadeOut(1, true, 0.1);
    EXPECT_EQ(music.FindSong(1)->fadeStep, 0.0);
    EXPECT_TRUE(music.FindSong(1)->stopWhenSilent);
    music.FadeOutEverySong(false, 0.1);  // every song, silent ones too
    EXPECT_EQ(music.FindSong(1)->fadeStep, -0.1);
    EXPECT_EQ(music.FindSong(2)->fadeStep, -0.1);
    // The false argument overwrites stopWhenSilent on every song.
    EXPECT_FALSE(music.FindSong(2)->stopWhenSilent);
}

TEST_F(MusicInterfaceTest, VolumeLimitStopAndFadeInFromSilence) {
    Load(1);
    music.PlayMusic(1, 0, false);
    music.SetSongVolumeLimit(1, 0.4);  // below: lowered at once
    EXPECT_EQ(music.FindSong(1)->volume, 0.4);
    music.SetSongVolumeLimit(1, 0.9);  // above: unchanged
    EXPECT_EQ(music.FindSong(1)->volume, 0.4);
    music.StopMusic(1);
    // StopMusic drops the volume to 0, so the following FadeIn starts from silence.
    EXPECT_EQ(music.FindSong(1)->volume, 0.0);
    music.FadeIn(1, 0, 0.5, false);
    // With step 0.5 from 0, the first tick gives 0.5. The second would give 1.0 but is held at the
    // 0.9 limit set above.
    EXPECT_EQ(Ticks(1, 3), (std::vector<double>{0.5, 0.9, 0.9}));
}

TEST_F(MusicInterfaceTest, GlobalVolumeIsClampedAndUnknownIdsDoNothing) {
    // Global volume is clamped to 0..1 and sent in percent: 100.0 gives 100, 0.5 gives 50, and
    // both -3.0 and NaN give 0.
    const std::pair<double, const char*> volumes[] = {{100.0, "global 100"}, {0.5, "global 50"}, {-3.0, "global 0"}, {NAN, "global 0"}};
    for (auto [v, call] : volumes) {
        lib.calls.clear();
        music.SetVolume(v);
        EXPECT_EQ(lib.calls, Calls{call});
    }
    lib.calls.clear();
    // Id 9 was never loaded, so none of these calls reaches the library and IsPlaying reports
    // false.
    music.PlayMusic(9, 0, false);
    music.FadeIn(9, 0, 0.1, false);
    music.SetSongVolume(9, 1.0);
    music.FreeSong(9);
    EXPECT_FALSE(music.IsPlaying(9));
    EXPECT_TRUE(lib.calls.empty());

    Load(1);
    // Amplification is sent scaled by 100, so 1.5 becomes 150.
    music.SetSongAmplification(1, 1.5);
    EXPECT_EQ(lib.calls, Calls{"amplify 1 150"});
}

TEST(MusicWithoutOutput, IsSilentAndSafe) {
    // With no library, loading fails and every other call does nothing, without crashing.
    BassMusicInterface music(nullptr);
    EXPECT_FALSE(music.LoadMusic(1, "a.mod"));
    music.PlayMusic(1, 0, false);
    music.SetVolume(1.0);
    music.FadeOutEverySong(true, 0.1);
    music.StepFades();
    EXPECT_FALSE(music.IsPlaying(1));
}

// ---- real playback on the mixer, rendered offline ----

class MusicPlaybackTest : public ::testing::Test {
protected:
    platform::TempFolder folder{"brisk-sound-", platform::TempFolder::kEnter};
    platform::AudioMixer mixer;
    platform::NullAudioDevice device{mixer};
    Brisk::MixerMusicLibrary lib{mixer};
    BassMusicInterface music{&lib};

    struct Heard {
        size_t frames = 0;      // frames rendered until the song stopped playing
        size_t lastSound = 0;   // frame after the last non-zero sample
        int peak = 0;
    };
    // Renders blocks of 441 frames (10 ms at the mixer's 44.1 kHz) for as long as the song reports
    // playing. Samples come in interleaved pairs, so sample i lies in frame frames + i/2, and
    // lastSound ends up one past the last frame holding any non-zero sample. Counting is in whole
    // blocks, so frames may pass maxFrames by up to 440.
    Heard Listen(int id, size_t maxFrames) {
        Heard h;
        while (h.frames < maxFrames && music.IsPlaying(id)) {
            std::vector<int16_t> out = device.Render(441);
            for (size_t i = 0; i < out.size(); ++i)
                if (out[i] != 0) {
                    h.peak = std::max(h.peak, std::abs(int(out[i])));
                    h.lastSound = h.frames + i / 2 + 1;
                }
            h.frames += 441;
        }
        return h;
    }
};

TEST_F(MusicPlaybackTest, ModulePlaysOnceForItsLengthOrLoops) {
    ASSERT_TRUE(audiotest::WriteFile("tiny.mod", audiotest::TinyMod()));
    std::string error;
    auto probe = Brisk::ModuleSource::FromFile("tiny.mod", error);
    ASSERT_TRUE(probe) << error;
    EXPECT_NEAR(probe->DurationSeconds(), 1.28, 0.01);  // 64 rows of one 20 ms tick
    probe->SetLooping(false);
    size_t length = 0;
    std::vector<int16_t> block(2 * 4096);
    // Reads the module without looping until Read returns 0, which gives its true length in
    // frames, the yardstick for the playback checks below.
    for (size_t n; (n = probe->Read(block.data(), 4096)) > 0;) length += n;
    EXPECT_NEAR(double(length), 1.28 * 44100, 0.15 * 44100);  // the player adds a short tail

    ASSERT_TRUE(music.LoadMusic(1, "tiny.mod"));
    // True here means play once.
    music.PlayMusic(1, 0, true);
    Heard once = Listen(1, 44100 * 5);
    EXPECT_FALSE(music.IsPlaying(1));
    EXPECT_GT(once.peak, 1000);
    // The sound must end within one 441-frame block of the measured length, and the song must
    // report stopped within two blocks of it.
    EXPECT_NEAR(double(once.lastSound), double(length), 441.0);
    EXPECT_LT(once.frames, length + 882);

    // False here means loop, so the song still plays after 3 s.
    music.PlayMusic(1, 0, false);
    Heard looped = Listen(1, 44100 * 3);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_GT(looped.lastSound, 44100u * 3 - 441);  // still sounding after twice its length

    music.PauseSong(1);
    EXPECT_FALSE(music.IsPlaying(1));
    music.ResumeSong(1);
    EXPECT_TRUE(music.IsPlaying(1));
    music.SetSongVolume(1, 0.0);
    device.Render(441);  // the volume glides down within one block
    EXPECT_EQ(Listen(1, 441).peak, 0);
}

TEST_F(MusicPlaybackTest, OggAndWavStreamsPlayForTheirLength) {
    // 11025 mono samples at 22050 Hz last half a second, which the mixer plays as 22050 frames.
    const auto tone = audiotest::Tone(11025, 1, 22050, 440.0, 9000.0);  // half a second
    ASSERT_TRUE(audiotest::WriteFile("tune.ogg", audiotest::EncodeOgg(tone, 1, 22050)));
    ASSERT_TRUE(audiotest::WriteFile("tune.wav", audiotest::Wav16(1, 22050, tone)));
    ASSERT_TRUE(music.LoadMusic(1, "tune.ogg"));
    ASSERT_TRUE(music.LoadMusic(2, "tune.wav"));
    for (int id : {1, 2}) {
        music.PlayMusic(id, 0, true);
        Heard h = Listen(id, 44100 * 2);
        EXPECT_GT(h.peak, 5000) << id;
        EXPECT_NEAR(double(h.lastSound), 22050.0, 50.0) << id;  // resampled to the mixer's 44.1 kHz
        EXPECT_FALSE(music.IsPlaying(id));
    }
    music.PlayMusic(2, 250, true);  // from 250 ms on
    // Starting 250 ms in leaves a quarter second, about 11025 mixer frames.
    EXPECT_NEAR(double(Listen(2, 44100).lastSound), 11025.0, 50.0);

    // Loading fails for a missing file, an mp3 this library cannot decode, and a .mod file that
    // holds no module.
    EXPECT_FALSE(music.LoadMusic(3, "missing.ogg"));
    ASSERT_TRUE(audiotest::WriteFile("song.mp3", "ID3 not decodable here"));
    EXPECT_FALSE(music.LoadMusic(3, "song.mp3"));
    ASSERT_TRUE(audiotest::WriteFile("junk.mod", "this is no module"));
    EXPECT_FALSE(music.LoadMusic(3, "junk.mod"));
}

}  // namespace
