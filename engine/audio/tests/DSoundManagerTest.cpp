/*
 * Checks DSoundManager, which loads sounds under ids 0 to 255 and hands out playing instances on a
 * platform::AudioMixer, 32 of them at most while all are sounding. SoundManagerTest drives it with
 * a NullAudioDevice and an injected millisecond clock, `now`, so the reaping of finished instances
 * can be timed exactly. It reads volume, pan, frequency and position back from the mixer through
 * each instance's buffer. SoundCacheTest adds the decoded-sound cache: Ogg and AU sources are
 * decoded once into a WAV under "cached/", which records the source name and time and is reused
 * until the source changes.
 */
#include "engine/audio/DSoundManager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/SoundFile.h"
#include "engine/audio/tests/AudioFixtures.h"
#include "platform/testing/TempFolder.h"

using namespace audiotest;
using Brisk::DSoundInstance;
using Brisk::DSoundManager;
using Brisk::SoundInstance;

namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    platform::AudioMixer mixer;
    platform::NullAudioDevice device{mixer};
    uint32_t now = 5000;
    // The clock is a lambda reading `now`, so tests move the manager's time just by changing the
    // field.
    DSoundManager manager{&mixer, [this] { return now; }};

    // A mono 16-bit sound of `ms` milliseconds at 22050 Hz loaded into `id`.
    void LoadTone(int id, int ms) {
        // Sample count is 22050 × ms / 1000, so 100 ms gives 2205 samples.
        ASSERT_TRUE(WriteFile("tone.wav", Wav16(1, 22050, Tone(22050 * ms / 1000, 1, 22050, 300, 8000))));
        // The name is given without an extension; the manager looks for the file kinds itself.
        ASSERT_TRUE(manager.LoadSoundFile(id, "tone")) << manager.GetLastError();
    }
    // Instances come back as the base type; the cast reaches the mixer buffer number that the
    // mixer getters take.
    int BufferOf(SoundInstance* inst) { return static_cast<DSoundInstance*>(inst)->Buffer(); }

    platform::TempFolder folder{"brisk-sound-", platform::TempFolder::kEnter};
};

TEST(Attenuation, LevelFromVolumeProduct) {
    const std::pair<double, long> rows[] = {
        {1.0, 0}, {0.1, -1682}, {0.0, -10000}, {0.5, -605}, {0.05, -1956}, {0.04, -10000}, {-1.0, -10000}, {NAN, -10000}, {2.0, 650},
    };
    // The level depends only on the product of the volumes. 1.0 maps to 0, and 0.05 still gives
    // -1956. 0.04, 0, a negative value and NaN all give the floor -10000, while 2.0 goes above
    // zero to 650.
    for (auto [p, level] : rows) EXPECT_EQ(DSoundInstance::AttenuationLevel(p), level) << p;
}

TEST_F(SoundManagerTest, InstanceVolumePanAndPitchReachTheMixer) {
    LoadTone(7, 100);
    ASSERT_TRUE(manager.SetDefaultVolume(7, 0.2));
    ASSERT_TRUE(manager.SetDefaultPan(7, 3000));
    SoundInstance* inst = manager.AcquireInstance(7);
    ASSERT_NE(inst, nullptr);
    // The buffer stays with the instance, so it is read once and checked after each change.
    const int buffer = BufferOf(inst);
    manager.SetOverallVolume(0.5);  // 0.5 x 1.0 x 0.2 = 0.1
    EXPECT_EQ(mixer.GetVolume(buffer), -1682);
    manager.SetOverallVolume(0.0);  // muted
    EXPECT_EQ(mixer.GetVolume(buffer), -10000);
    manager.SetOverallVolume(1.0);
    // The play volume is kept as given, 5.0, even though the product 0.2 × 5 already reaches the
    // top level 0.
    inst->SetPlayVolume(5.0);  // 0.2 x 5 = 1
    EXPECT_EQ(mixer.GetVolume(buffer), 0);
    EXPECT_EQ(inst->GetPlayVolume(), 5.0);

    EXPECT_EQ(mixer.GetPan(buffer), 3000);
    inst->SetPlayPan(-1000);
    // The mixer pan is the default pan plus the play pan: 3000 + (-1000) = 2000.
    EXPECT_EQ(mixer.GetPan(buffer), 2000);
    inst->SetPlayPan(9000);  // the sum is clamped to the mixer's range
    EXPECT_EQ(mixer.GetPan(buffer), 10000);

    // Each shift is taken from the sound's own 22050 Hz, not from the previous shift, which is why
    // 0 returns to 22050. +12 doubles the rate, -12 gives 11024, and extreme shifts clamp to 100
    // and 100000 Hz.
    const std::pair<double, uint32_t> pitches[] = {{12, 44100}, {0, 22050}, {-12, 11024}, {-200, 100}, {200, 100000}};
    for (auto [semitones, hz] : pitches) {
        inst->ShiftPitch(semitones);
        EXPECT_EQ(mixer.GetFrequency(buffer), hz) << semitones;
    }
}

// Slots fill from 0 upward. While the table is full, a finished instance is replaced only when an
// acquisition needs its slot. Only when more than 1000 ms have passed on the injected clock since
// the last sweep are all finished slots emptied at once.
TEST_F(SoundManagerTest, ThirtyTwoInstancesAtMostAndFinishedOnesAreReaped) {
    LoadTone(0, 1000);
    std::vector<SoundInstance*> playing;
    for (int k = 0; k < 32; ++k) {
        SoundInstance* inst = manager.AcquireInstance(0);
        ASSERT_NE(inst, nullptr) << k;
        ASSERT_TRUE(inst->Start(false, true));
        playing.push_back(inst);
    }
    EXPECT_EQ(manager.AcquireInstance(0), nullptr);  // all 32 still sounding
    // 1100 ms is longer than the 1000 ms tone.
    device.AdvanceMs(1100);                           // every one has finished
    EXPECT_FALSE(playing[0]->IsSounding());
    SoundInstance* next = manager.AcquireInstance(0);  // takes slot 0 over
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(manager.GetInstance(0), next);
    EXPECT_EQ(manager.GetInstance(1), playing[1]);  // no sweep yet: under a second since the last
    now += 1000;  // exactly a second: still no sweep, only the slot taken is freed
    SoundInstance* second = manager.AcquireInstance(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager.GetInstance(1), second);
    EXPECT_EQ(manager.GetInstance(2), playing[2]);
    now += 1;  // more than a second: the sweep empties every finished slot
    ASSERT_NE(manager.AcquireInstance(0), nullptr);
    EXPECT_EQ(manager.GetInstance(3), nullptr);
    EXPECT_EQ(manager.GetInstance(31), nullptr);
    EXPECT_EQ(manager.GetInstance(0), next);  // unstarted instances stay
    EXPECT_EQ(manager.GetInstance(1), second);
}

TEST_F(SoundManagerTest, DiscardRules) {
    LoadTone(1, 1000);
    SoundInstance* idle = manager.AcquireInstance(1);
    SoundInstance* halted = manager.AcquireInstance(1);
    SoundInstance* stopped = manager.AcquireInstance(1);
    // Three instances of the same loaded sound.
    ASSERT_TRUE(idle && halted && stopped);
    EXPECT_FALSE(idle->IsDiscarded());  // never started
    halted->Start(true, true);
    stopped->Start(true, true);
    EXPECT_TRUE(halted->IsSounding());
    device.AdvanceMs(50);
    // 50 ms of rendering has moved the play position.
    EXPECT_NE(mixer.GetPosition(BufferOf(halted)), 0u);
    halted->Halt();  // rewinds and clears auto-discard
    EXPECT_EQ(mixer.GetPosition(BufferOf(halted)), 0u);
    manager.StopAllInstances();  // keeps auto-discard
    EXPECT_FALSE(stopped->IsSounding());
    EXPECT_FALSE(halted->IsDiscarded());
    // The stopped instance is discarded because StopAllInstances left its auto-discard set; the
    // halted one lost it in Halt.
    EXPECT_TRUE(stopped->IsDiscarded());
    // An instance that was never started can still be discarded by hand.
    idle->Discard();
    EXPECT_TRUE(idle->IsDiscarded());
}

TEST_F(SoundManagerTest, IdsOutsideTheRangeAreRefused) {
    // Valid ids are 0 to 255. -1, 256 and 1000 are refused by every call, and FreeSound on them
    // just returns.
    for (int id : {-1, 256, 1000}) {
        EXPECT_FALSE(manager.LoadSoundFile(id, "tone")) << id;
        EXPECT_FALSE(manager.SetDefaultVolume(id, 0.5)) << id;
        EXPECT_FALSE(manager.SetDefaultPan(id, 100)) << id;
        EXPECT_EQ(manager.AcquireInstance(id), nullptr) << id;
        EXPECT_FALSE(manager.WriteCachedWav(id, "cached\\x.wav", "x.ogg")) << id;
        manager.FreeSound(id);
    }
    EXPECT_EQ(manager.AcquireInstance(3), nullptr);  // a free id has no sound
}

TEST_F(SoundManagerTest, FreeIdsAreTakenFromTheTopAndSoundsOutliveTheirId) {
    ASSERT_TRUE(WriteFile("a.wav", Wav16(1, 44100, {100, 200})));
    // Free ids are handed out from 255 downward; a load that fails returns -1.
    EXPECT_EQ(manager.LoadSoundToFreeId("a"), 255);
    EXPECT_EQ(manager.LoadSoundToFreeId("a"), 254);
    EXPECT_EQ(manager.LoadSoundToFreeId("missing"), -1);
    // Two 16-bit samples make 4 bytes.
    EXPECT_EQ(manager.GetSoundSize(255), 4u);
    SoundInstance* inst = manager.AcquireInstance(255);
    ASSERT_NE(inst, nullptr);
    manager.FreeSound(255);  // the instance keeps its copy
    EXPECT_FALSE(manager.HasSound(255));
    inst->Start(false, true);
    // The first rendered sample equals the sound's first sample, 100, so playback at default
    // settings leaves samples unchanged.
    EXPECT_EQ(device.Render(1)[0], 100);
}

TEST(SoundManagerWithoutDevice, LoadsSucceedAndInstancesAreSilent) {
    // With no mixer, loads report success even for a file that does not exist and instances can be
    // acquired, but Start fails and a pitch shift changes nothing audible.
    DSoundManager manager(nullptr);
    EXPECT_FALSE(manager.HasDevice());
    EXPECT_TRUE(manager.LoadSoundFile(4, "no such sound"));
    EXPECT_EQ(manager.LoadSoundToFreeId("x"), 255);
    SoundInstance* inst = manager.AcquireInstance(4);
    ASSERT_NE(inst, nullptr);
    EXPECT_FALSE(inst->Start(false, true));
    inst->ShiftPitch(3);
    EXPECT_FALSE(inst->IsSounding());
}

// ---- loading through the decoded-sound cache ----

class SoundCacheTest : public SoundManagerTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories("sounds");
        // 2205 samples at 22050 Hz make 0.1 s of sound. The modification time is fixed so tests
        // can later move it and make the cache stale.
        ASSERT_TRUE(WriteFile("sounds/boom.ogg", EncodeOgg(Tone(2205, 1, 22050, 500, 6000), 1, 22050)));
        SetTime("sounds/boom.ogg", 1500000000);
    }
    static void SetTime(const std::string& path, time_t sec) {
        // Access and modification times are both set to the same second.
        timespec times[2] = {{sec, 0}, {sec, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // Replaces the cache file by one that is valid for the source but holds `samples`.
    static void PlantCache(const std::string& cache, const std::string& source, size_t samples) {
        platform::PcmBlock marker;
        marker.format = {1, 8000, 16};
        marker.bytes.assign(samples * 2, 0x11);
        // The dep chunk carries the source's current time, so the reader accepts the file. Its
        // 8000 Hz data of 0x11 bytes has a sample count that by itself tells the planted file
        // apart from a fresh decode.
        ASSERT_TRUE(WriteFile(cache, Brisk::CachedWavBytes(source, Brisk::SourceFileTime(source), marker)));
    }
    // The cache path repeats the load name under "cached/", with the backslash as a folder
    // separator and a .wav ending.
    const std::string cache = "cached/sounds/boom.wav";
};

TEST_F(SoundCacheTest, DecodedOggIsCachedReusedAndRefreshedWhenTheSourceChanges) {
    ASSERT_TRUE(manager.LoadSoundFile(2, "sounds\\boom")) << manager.GetLastError();
    // The first load decodes the Ogg: 2205 16-bit samples, 4410 bytes.
    EXPECT_EQ(manager.GetSoundSize(2), 2205u * 2);
    const std::string written = ReadFile(cache);
    platform::PcmBlock decoded;
    std::string error;
    ASSERT_TRUE(Brisk::DecodeOggFile("sounds/boom.ogg", decoded, error));
    // The cache names the source exactly as loaded, with the backslash and ".ogg", not the slash
    // path used to open it.
    EXPECT_EQ(written, Brisk::CachedWavBytes("sounds\\boom.ogg", Brisk::SourceFileTime("sounds/boom.ogg"), decoded));

    PlantCache(cache, "sounds\\boom.ogg", 10);
    ASSERT_TRUE(manager.LoadSoundFile(2, "sounds\\boom"));
    EXPECT_EQ(manager.GetSoundSize(2), 20u);  // came from the cache, not from the Ogg file

    SetTime("sounds/boom.ogg", 1500000100);  // the source was touched
    // The source time is now 100 s later, so the cache no longer validates. The Ogg is decoded
    // again and the cache rewritten with the new time.
    ASSERT_TRUE(manager.LoadSoundFile(2, "sounds\\boom"));
    EXPECT_EQ(manager.GetSoundSize(2), 2205u * 2);
    EXPECT_EQ(ReadFile(cache), Brisk::CachedWavBytes("sounds\\boom.ogg", Brisk::SourceFileTime("sounds/boom.ogg"), decoded));
}

TEST_F(SoundCacheTest, AbsoluteNamesAndWavSourcesAreNeverCached) {
    // A load by absolute path works but creates no "cached" folder.
    ASSERT_TRUE(manager.LoadSoundFile(2, folder.Text() + "/sounds/boom"));
    EXPECT_FALSE(std::filesystem::exists("cached"));
    ASSERT_TRUE(WriteFile("plain.wav", Wav16(1, 22050, {1, 2, 3})));
    ASSERT_TRUE(manager.LoadSoundFile(3, "plain"));
    // A WAV source is read directly, so no cache file is written for it.
    EXPECT_FALSE(std::filesystem::exists("cached/plain.wav"));
}

TEST_F(SoundCacheTest, KindsAreTriedInOrder) {
    // Several usable kinds under one name: the first of cached WAV, WAV, Ogg
    // and AU is loaded (each has a length of its own), and only a decoded
    // kind is cached.
    const std::string ogg = ReadFile("sounds/boom.ogg");  // 2205 samples
    const std::string wav = Wav16(1, 22050, {1, 2, 3});
    // Sizes tell the kinds apart: the WAV holds 3 samples (6 bytes), the AU 5 mu-law bytes that
    // become 5 16-bit samples (10 bytes), the planted cache 7 samples (14 bytes), and the Ogg 2205
    // samples.
    const std::string au = Au(1, 8000, 1, std::string("\x80\x81\xff\x7f\x00", 5));
    struct Case {
        const char* name;
        bool cached, withWav, withOgg, withAu;
        uint32_t size;
        const char* cachedSource;  // what the cache file names afterwards; empty: no cache file
    };
    const Case cases[] = {
        {"kinds\\all", true, true, true, true, 14, "kinds\\all.ogg"},
        {"kinds\\wav", false, true, true, true, 6, ""},
        {"kinds\\ogg", false, false, true, true, 2205 * 2, "kinds\\ogg.ogg"},
        {"kinds\\au", false, false, false, true, 10, "kinds\\au.au"},
    };
    std::filesystem::create_directories("kinds");
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.name;
        // Only the first backslash becomes a slash, which is enough for these one-level names.
        path.replace(path.find('\\'), 1, "/");
        if (c.withWav) ASSERT_TRUE(WriteFile(path + ".wav", wav));
        if (c.withOgg) ASSERT_TRUE(WriteFile(path + ".ogg", ogg));
        if (c.withAu) ASSERT_TRUE(WriteFile(path + ".au", au));
        const std::string cachePath = "cached/" + path + ".wav";
        if (c.cached) {
            std::filesystem::create_directories("cached/kinds");
            // The cache is planted as belonging to the Ogg source, and only the first case has
            // one.
            PlantCache(cachePath, std::string(c.name) + ".ogg", 7);
        }
        ASSERT_TRUE(manager.LoadSoundFile(++id, c.name)) << manager.GetLastError();
        EXPECT_EQ(manager.GetSoundSize(id), c.size);
        const std::string source = c.cachedSource;
        ASSERT_EQ(std::filesystem::exists(cachePath), !source.empty());
        // The dep name starts at byte 46: 12 bytes of RIFF header, 24 of "fmt " chunk, 8 of "dep "
        // chunk header and 2 of name length.
        if (!source.empty()) EXPECT_EQ(ReadFile(cachePath).substr(46, source.size()), source);
    }

    // A non-PCM WAV fails and the Ogg file of the same name is used.
    ASSERT_TRUE(WriteFile("sounds/boom.wav", Riff(Chunk("fmt ", FmtBody(3, 1, 22050, 32)) + Chunk("data", "abcd"))));
    ASSERT_TRUE(manager.LoadSoundFile(2, "sounds\\boom"));
    EXPECT_EQ(manager.GetSoundSize(2), 2205u * 2);

    // An AU source is decoded and cached like an Ogg one.
    ASSERT_TRUE(WriteFile("bell.au", Au(1, 8000, 1, std::string("\x80\x81\xff", 3))));
    ASSERT_TRUE(manager.LoadSoundFile(5, "bell"));
    platform::PcmBlock cached;
    std::string error;
    ASSERT_TRUE(Brisk::ReadWavFile("cached\\bell.wav", cached, error)) << error;
    EXPECT_EQ(cached.bytes.size(), 6u);
    // Three mu-law bytes become 6 bytes. The dep chunk starts at byte 36, with size 17 = 2 + 7 + 8
    // for the 7-byte name "bell.au".
    EXPECT_EQ(ReadFile("cached/bell.wav").substr(36, 17), std::string("dep \x11\0\0\0\x07\0bell.au", 17));

    // Nothing usable: a clear failure naming the damaged file.
    ASSERT_TRUE(WriteFile("broken.ogg", "not an ogg file at all"));
    EXPECT_FALSE(manager.LoadSoundFile(6, "broken"));
    // The error names broken.ogg, and nothing is stored under id 6.
    EXPECT_NE(manager.GetLastError().find("broken.ogg"), std::string::npos) << manager.GetLastError();
    EXPECT_FALSE(manager.HasSound(6));
    // A name with no file of any kind fails too.
    EXPECT_FALSE(manager.LoadSoundFile(6, "nothing"));
}

TEST_F(SoundCacheTest, DepPathsLongerThan255BytesNeverValidate) {
    std::string dir = "sounds";
    // "sounds" plus five 61-character segments makes 311 characters, so with ".ogg" the dep name
    // is 315 bytes.
    for (int k = 0; k < 5; ++k) dir += "/" + std::string(60, char('a' + k));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file("sounds/boom.ogg", dir + "/boom.ogg");
    const std::string name = dir + "/boom";
    ASSERT_GT(name.size() + 4, 255u);
    ASSERT_TRUE(manager.LoadSoundFile(2, name));
    const std::string cachePath = "cached/" + name + ".wav";
    ASSERT_TRUE(std::filesystem::exists(cachePath));
    PlantCache(cachePath, name + ".ogg", 10);
    // Even a well-formed planted cache is decoded over, because a dep name over 255 bytes is never
    // accepted.
    ASSERT_TRUE(manager.LoadSoundFile(2, name));
    EXPECT_EQ(manager.GetSoundSize(2), 2205u * 2);  // decoded again, cache rewritten
    // 62 fixed bytes (12 RIFF, 24 fmt, 8 dep header, 2 length, 8 time, 8 data header), plus the
    // 315-byte name with no pad, plus 4410 data bytes.
    EXPECT_EQ(ReadFile(cachePath).size(), 62 + name.size() + 4 + 2205 * 2);
}

}  // namespace
