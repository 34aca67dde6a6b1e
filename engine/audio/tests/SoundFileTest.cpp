/*
 * Tests the sound file readers and the decoded-sound cache format directly, with no mixer. Each
 * SoundFileTest writes files into a temporary folder with the AudioFixtures builders and reads
 * them back into a platform::PcmBlock. It then compares format fields and samples, or checks that
 * a broken file fails with a reason in `error`. The cache tests fix the exact byte layout of a
 * cached WAV, tie its validity to the source file's modification time, and check that two
 * concurrent writers leave one whole file.
 */
#include "engine/audio/SoundFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/audio/tests/AudioFixtures.h"
#include "platform/testing/TempFolder.h"

using namespace audiotest;

namespace {

// Reads the bytes as int16 samples in host byte order; an odd trailing byte is dropped by the
// division.
std::vector<int16_t> AsSamples(const platform::PcmBlock& pcm) {
    std::vector<int16_t> s(pcm.bytes.size() / 2);
    std::memcpy(s.data(), pcm.bytes.data(), s.size() * 2);
    return s;
}

// Sets access and modification time together, down to the nanosecond, since SourceFileTime keeps
// sub-second precision.
void SetFileTime(const std::string& path, time_t sec, long nsec) {
    timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class SoundFileTest : public ::testing::Test {
protected:
    platform::TempFolder folder{"brisk-sound-", platform::TempFolder::kEnter};
    platform::PcmBlock pcm;
    std::string error;
};

TEST_F(SoundFileTest, WavPcm16StereoGivesExactSamplesAndFormat) {
    ASSERT_TRUE(WriteFile("a.wav", Wav16(2, 44100, {1, -2, 32767, -32768})));
    ASSERT_TRUE(Brisk::ReadWavFile("a.wav", pcm, error)) << error;
    EXPECT_EQ(pcm.format.channels, 2);
    EXPECT_EQ(pcm.format.rate, 44100u);
    EXPECT_EQ(pcm.format.bits, 16);
    EXPECT_EQ(AsSamples(pcm), (std::vector<int16_t>{1, -2, 32767, -32768}));
}

TEST_F(SoundFileTest, WavReaderFormatRules) {
    // No "fmt " before "data": mono 22050 Hz 16-bit.
    ASSERT_TRUE(WriteFile("nofmt.wav", Riff(Chunk("data", Samples16({5, 6})))));
    ASSERT_TRUE(Brisk::ReadWavFile("nofmt.wav", pcm, error)) << error;
    EXPECT_EQ(pcm.format.channels, 1);
    EXPECT_EQ(pcm.format.rate, 22050u);
    EXPECT_EQ(pcm.format.bits, 16);
    EXPECT_EQ(AsSamples(pcm), (std::vector<int16_t>{5, 6}));

    // 8-bit samples stay as they are (unsigned).
    ASSERT_TRUE(WriteFile("u8.wav", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 8)) + Chunk("data", std::string("\x00\x80\xff", 3)))));
    ASSERT_TRUE(Brisk::ReadWavFile("u8.wav", pcm, error)) << error;
    EXPECT_EQ(pcm.format.bits, 8);
    EXPECT_EQ(pcm.bytes, (std::vector<uint8_t>{0x00, 0x80, 0xFF}));

    // An odd chunk from another tool, padded to even length, before "data".
    ASSERT_TRUE(WriteFile("pad.wav", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16)) + Chunk("LIST", "abc") + std::string(1, '\0') +
                                          Chunk("data", Samples16({7})))));
    ASSERT_TRUE(Brisk::ReadWavFile("pad.wav", pcm, error)) << error;
    EXPECT_EQ(AsSamples(pcm), (std::vector<int16_t>{7}));
}

TEST_F(SoundFileTest, BadWavFilesFailWithAReason) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::string longData = Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16)) + "data");
    // The "data" tag is followed by a 32-bit length claiming 0x7FFFFFF0 bytes, but only four bytes
    // follow.
    Le32(longData, 0x7FFFFFF0u);  // far more than the file holds
    longData += "abcd";
    // Each case gives a piece of text the error must contain: a float format (3), a length beyond
    // the file, a RIFX header, no data chunk, and channel counts of 3 and 0.
    const Case cases[] = {
        {"float.wav", Riff(Chunk("fmt ", FmtBody(3, 1, 8000, 32)) + Chunk("data", "abcd")), "not PCM"},
        {"long.wav", longData, "longer than the file"},
        {"riff.wav", "RIFX0000WAVE", "not a WAVE"},
        {"nodata.wav", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16))), "no \"data\""},
        {"three.wav", Riff(Chunk("fmt ", FmtBody(1, 3, 8000, 16)) + Chunk("data", "abcdef")), "unsupported format"},
        {"zero.wav", Riff(Chunk("fmt ", FmtBody(1, 0, 8000, 16)) + Chunk("data", "ab")), "unsupported format"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile(c.name, c.bytes));
        error.clear();
        EXPECT_FALSE(Brisk::ReadWavFile(c.name, pcm, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // A missing file fails as well; its message is not checked.
    EXPECT_FALSE(Brisk::ReadWavFile("missing.wav", pcm, error));
}

TEST(MuLaw, ExpandsEachSegment) {
    // Codes that differ only in the top bit give opposite signs, e.g. 0xF0 gives 120 and 0x70
    // gives -120.
    const std::pair<uint8_t, int16_t> rows[] = {
        {0xFF, 0},     {0x7F, 0},      {0xF0, 120},    {0x70, -120},  {0xE0, 368},    {0xD0, 864},
        {0xC0, 1856},  {0xB0, 3840},   {0xA0, 7808},   {0x90, 15744}, {0x81, 30592},  {0x01, -30592},
        {0x80, 31616}, {0x00, -31616},  // the loudest codes: 0x80 is no near-silence
    };
    for (auto [byte, sample] : rows) EXPECT_EQ(Brisk::MuLawToSample(byte), sample) << int(byte);
}

TEST_F(SoundFileTest, AuMuLawAndSignedLinearDecodeTo16Bit) {
    // Encoding 1 maps each byte to one 16-bit sample through MuLawToSample.
    ASSERT_TRUE(WriteFile("m.au", Au(1, 8000, 1, std::string("\xff\xf0\x80\x00", 4))));
    ASSERT_TRUE(Brisk::ReadAuFile("m.au", pcm, error)) << error;
    EXPECT_EQ(pcm.format.bits, 16);
    EXPECT_EQ(pcm.format.rate, 8000u);
    EXPECT_EQ(AsSamples(pcm), (std::vector<int16_t>{0, 120, 31616, -31616}));

    // Encoding 2 holds signed 8-bit samples scaled by 256: 0x7F gives 32512, 0x80 gives -32768 and
    // 0xFF gives -256.
    ASSERT_TRUE(WriteFile("l.au", Au(2, 11025, 2, std::string("\x00\x7f\x80\xff", 4))));
    ASSERT_TRUE(Brisk::ReadAuFile("l.au", pcm, error)) << error;
    EXPECT_EQ(pcm.format.channels, 2);
    EXPECT_EQ(pcm.format.bits, 16);
    EXPECT_EQ(AsSamples(pcm), (std::vector<int16_t>{0, 32512, -32768, -256}));

    // Size 0xFFFFFFFF means "unknown": the data runs to the end of the file.
    ASSERT_TRUE(WriteFile("u.au", Au(2, 8000, 1, "\x01\x02\x03", 0xFFFFFFFFu)));
    ASSERT_TRUE(Brisk::ReadAuFile("u.au", pcm, error)) << error;
    // Signed bytes 1, 2, 3 scaled by 256.
    EXPECT_EQ(AsSamples(pcm), (std::vector<int16_t>{256, 512, 768}));
}

TEST_F(SoundFileTest, BadAuFilesFail) {
    // Refused here: encoding 3, a declared size of 1000 with only 2 data bytes, a RIFF magic, 3
    // channels, and a rate of 0.
    const std::pair<const char*, std::string> cases[] = {
        {"enc3.au", Au(3, 8000, 1, "abcd")},
        {"short.au", Au(1, 8000, 1, "ab", 1000)},
        {"magic.au", "RIFF" + Au(1, 8000, 1, "ab").substr(4)},
        {"chan.au", Au(1, 8000, 3, "abc")},
        {"rate.au", Au(1, 0, 1, "abc")},
    };
    for (const auto& [name, bytes] : cases) {
        ASSERT_TRUE(WriteFile(name, bytes));
        EXPECT_FALSE(Brisk::ReadAuFile(name, pcm, error)) << name;
    }
}

TEST_F(SoundFileTest, OggDecodesCloseToTheEncodedSignal) {
    for (int channels : {1, 2}) {
        const uint32_t rate = channels == 1 ? 22050 : 44100;
        const std::vector<int16_t> tone = Tone(4410, channels, rate, 440.0, 8000.0);
        ASSERT_TRUE(WriteFile("t.ogg", EncodeOgg(tone, channels, rate)));
        ASSERT_TRUE(Brisk::DecodeOggFile("t.ogg", pcm, error)) << error;
        EXPECT_EQ(pcm.format.channels, channels);
        EXPECT_EQ(pcm.format.rate, rate);
        EXPECT_EQ(pcm.format.bits, 16);
        const std::vector<int16_t> got = AsSamples(pcm);
        // Decoding returns exactly as many samples as were encoded, 4410 for either channel count.
        ASSERT_EQ(got.size(), tone.size());
        double err = 0;
        // Sums the squared sample differences; their root mean must stay below 400 against a tone
        // of amplitude 8000.
        for (size_t i = 0; i < got.size(); ++i) err += (got[i] - tone[i]) * double(got[i] - tone[i]);
        EXPECT_LT(std::sqrt(err / got.size()), 400.0) << channels << " channels";  // lossy, but the same tone
    }
    // An OggS prefix alone is not a decodable stream.
    ASSERT_TRUE(WriteFile("bad.ogg", "OggS but not really a vorbis stream"));
    EXPECT_FALSE(Brisk::DecodeOggFile("bad.ogg", pcm, error));
    EXPECT_FALSE(Brisk::DecodeOggFile("none.ogg", pcm, error));
}

TEST_F(SoundFileTest, CachedWavHasTheExactLayoutWithAnUnpaddedOddDepChunk) {
    platform::PcmBlock p;
    p.format = {1, 22050, 16};
    p.bytes = {0x01, 0x02, 0x03, 0x04};
    // The dep chunk holds a 2-byte name length (9), the name, then the 8-byte time. Its size of 19
    // is odd, and no pad byte follows it.
    const std::string got = Brisk::CachedWavBytes("s/abc.ogg", 0x0123456789ABCDEFull, p);
    const unsigned char expected[] = {
        'R', 'I', 'F', 'F', 67, 0, 0, 0, 'W', 'A', 'V', 'E',                      // 75 bytes - 8
        'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0,            // PCM, mono, 22050
        0x44, 0xAC, 0, 0, 2, 0, 16, 0,                                           // 44100 B/s, align 2, 16 bits
        'd', 'e', 'p', ' ', 19, 0, 0, 0, 9, 0, 's', '/', 'a', 'b', 'c', '.', 'o', 'g', 'g',
        0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,                          // low half, then high half
        'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4};                              // no pad byte before "data"
    EXPECT_EQ(got, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST_F(SoundFileTest, CachedWavIsValidUntilItsSourceChanges) {
    ASSERT_TRUE(WriteFile("src.ogg", "x"));
    SetFileTime("src.ogg", 1000000000, 123456700);
    // Seconds are shifted by 11644473600 and counted in 100 ns units, so 123456700 ns becomes
    // 1234567.
    EXPECT_EQ(Brisk::SourceFileTime("src.ogg"), (1000000000ull + 11644473600ull) * 10000000ull + 1234567ull);
    // A missing source gives time 0.
    EXPECT_EQ(Brisk::SourceFileTime("absent.ogg"), 0u);

    platform::PcmBlock p;
    p.format = {2, 11025, 16};
    p.bytes = {9, 8, 7, 6};
    ASSERT_TRUE(Brisk::WriteCachedWavFile("c.wav", "src.ogg", p));
    // While the source is unchanged, the cache file reads back as an ordinary WAV.
    ASSERT_TRUE(Brisk::ReadWavFile("c.wav", pcm, error)) << error;
    EXPECT_EQ(pcm.bytes, p.bytes);
    EXPECT_EQ(pcm.format.channels, 2);

    SetFileTime("src.ogg", 1000000001, 123456700);
    // Moving the source one second later makes the cache stale.
    EXPECT_FALSE(Brisk::ReadWavFile("c.wav", pcm, error));
    EXPECT_NE(error.find("older than its source"), std::string::npos) << error;
    // An empty cache path fails.
    EXPECT_FALSE(Brisk::WriteCachedWavFile("", "src.ogg", p));
}

// Two sounds decoded at once may write the same cache file: each writes its
// own temporary file, so the cache holds one whole file and nothing else.
TEST_F(SoundFileTest, TwoWritersOfOneCachedWavLeaveOneWholeFile) {
    ASSERT_TRUE(WriteFile("src.ogg", "x"));
    platform::PcmBlock a, b;
    a.format = {1, 22050, 16};
    a.bytes.assign(200000, 0x11);
    b.format = {2, 44100, 16};
    // The two blocks differ in size and fill byte, so the result shows which writer's whole file
    // survived, or whether they were mixed.
    b.bytes.assign(300000, 0x22);
    auto writeMany = [](const platform::PcmBlock* p) {
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(Brisk::WriteCachedWavFile("cached\\c.wav", "src.ogg", *p));
    };
    // Creates the "cached" folder for the backslash path before the threads start.
    ASSERT_TRUE(Brisk::CreateFoldersFor("cached\\c.wav"));
    std::thread first(writeMany, &a), second(writeMany, &b);
    first.join();
    second.join();
    ASSERT_TRUE(Brisk::ReadWavFile("cached\\c.wav", pcm, error)) << error;
    // One block must be there in full; a torn file would match neither.
    EXPECT_TRUE(pcm.bytes == a.bytes || pcm.bytes == b.bytes) << pcm.bytes.size();
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("cached")) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"c.wav"});  // no temporary file left
}

}  // namespace
