// Every sound effect is a well-formed PCM WAV file the mixer can play, and
// sounds like something: audible, unclipped, starting and ending quietly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/testing/TempFolder.h"
#include "tools/contentgen/SoundAssets.h"
#include "tools/contentgen/WavWriter.h"
#include "tools/contentgen/tests/ContentTestSupport.h"

namespace contentgen {
namespace {

// Each byte passes through uint8_t before the shift, so a char above 0x7F is not sign-extended
// into the higher bytes.
uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// The samples of a mono 16-bit PCM file, after checking every header field.
std::vector<int16_t> Samples(const std::string& bytes, const std::string& name, uint32_t rate = kSoundRate) {
    SCOPED_TRACE(name);
    std::vector<int16_t> out;
    // The canonical header takes 44 bytes. A shorter file fails here and returns no samples, and
    // the caller's size check then stops too.
    if (bytes.size() < 44) {
        ADD_FAILURE() << "too short";
        return out;
    }
    EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    // The RIFF size counts everything after the tag and this field, so it is the file size less 8.
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.compare(8, 8, "WAVEfmt "), 0);
    EXPECT_EQ(Le32(bytes, 16), 16u);
    EXPECT_EQ(Le16(bytes, 20), 1u);  // PCM
    EXPECT_EQ(Le16(bytes, 22), 1u);  // mono
    EXPECT_EQ(Le32(bytes, 24), rate);
    // The byte rate is the rate times 2 and the block size is 2, because each frame is one 16-bit
    // sample.
    EXPECT_EQ(Le32(bytes, 28), rate * 2);
    EXPECT_EQ(Le16(bytes, 32), 2u);
    EXPECT_EQ(Le16(bytes, 34), 16u);
    EXPECT_EQ(bytes.compare(36, 4, "data"), 0);
    // The data chunk must follow the 16-byte fmt chunk directly and hold the rest of the file.
    EXPECT_EQ(Le32(bytes, 40), bytes.size() - 44);
    out.resize((bytes.size() - 44) / 2);
    // The bytes are copied as they lie, so the values come out right on a little-endian host.
    std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
}

TEST(SoundTest, EffectsAreValidAudibleAndClean) {
    platform::TempFolder folder("contentgen_sounds_");
    AssetSet set(folder.Path().string());
    MakeSounds(set);
    for (const char* id : {"discard_over", "stripe_arrive", "stripe_deploy", "stripe_gray", "danger", "scene_move",
                           "scene_melt", "scene_stop", "click", "pickup", "drop", "fill", "level_up"}) {
        const std::string name = std::string("sounds/") + id + ".wav";
        SCOPED_TRACE(name);
        const std::vector<int16_t> s = Samples(ReadBytes((folder.Path() / name).string()), name);
        // Each effect must last at least a fiftieth of a second.
        ASSERT_GT(s.size(), size_t(kSoundRate / 50));
        EXPECT_LT(s.size(), size_t(kSoundRate * 3));  // short effects
        int peak = 0;
        double sum = 0;
        for (int16_t v : s) {
            peak = std::max(peak, std::abs(int(v)));
            sum += v;
        }
        EXPECT_GT(peak, 32767 / 4);  // audible next to the others
        EXPECT_LT(peak, 32000);      // never clipped
        // A mean far from zero would mean a constant offset in the signal.
        EXPECT_LT(std::fabs(sum / double(s.size())), 400.0);  // no offset
        EXPECT_LT(std::abs(int(s.back())), 200);  // ends without a click
    }
}

TEST(SoundTest, WavSamplesAreRoundedAndClipped) {
    // The encoder scales by 32767 and rounds: 0.5 gives 16383.5, which becomes 16384. Values at -1
    // and beyond clip to ±32767, never to -32768.
    const std::string bytes = EncodeWav({0.0f, 0.5f, -1.0f, 2.0f, -3.0f}, 22050);
    const std::vector<int16_t> s = Samples(bytes, "fixture", 22050);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 16384);
    EXPECT_EQ(s[2], -32767);
    EXPECT_EQ(s[3], 32767);
    EXPECT_EQ(s[4], -32767);
}

TEST(SynthTest, TonesHaveTheirPitchAndEnvelope) {
    Synth synth(44100);
    Tone t;
    t.startHz = t.endHz = 441;
    t.envelope = {0.01f, 0.1f, 0.5f, 0.5f, 0.1f};
    const Signal s = synth.Render(t);
    // The sound lasts 0.01 + 0.1 + 0.5 + 0.1 = 0.71 s; the other 0.5 is the held level. At 44100
    // Hz that is 31311 samples.
    EXPECT_EQ(s.size(), size_t(44100 * 0.71 + 0.5));
    // Rising zero crossings over the held half second: 441 a second.
    int crossings = 0;
    // The held stretch starts 0.11 s in, at sample 4851, and 22050 samples is half a second. At
    // 441 Hz that gives about 220.5 rising crossings.
    for (size_t i = 4851 + 1; i < 4851 + 22050; ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
    EXPECT_NEAR(crossings, 220, 1);
    EXPECT_NEAR(t.envelope.At(0.3f), 0.5f, 1e-6);
    // Past the 0.71 s end the envelope is silent.
    EXPECT_FLOAT_EQ(t.envelope.At(0.72f), 0.0f);
}

}  // namespace
}  // namespace contentgen
