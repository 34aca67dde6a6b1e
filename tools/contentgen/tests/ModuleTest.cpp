// Modules load and play in libopenmpt (the game's module player): notes
// sound at their pitch, and the two pieces run their length, audible
// throughout and never clipped.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <memory>

#include "tools/contentgen/ModuleWriter.h"
#include "tools/contentgen/MusicAssets.h"

namespace contentgen {
namespace {

using ModulePtr = std::unique_ptr<openmpt_module, void (*)(openmpt_module*)>;

ModulePtr Load(const std::string& bytes) {
    int error = 0;
    openmpt_module* m = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &openmpt_log_func_silent, nullptr,
                                                           &openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
    return ModulePtr(m, openmpt_module_destroy);
}

// Mono samples of the whole song (or `seconds` of it) at 44100 Hz.
std::vector<int16_t> Render(openmpt_module* m, double seconds) {
    std::vector<int16_t> out;
    std::vector<int16_t> buffer(4096);
    while (out.size() < size_t(seconds * 44100)) {
        const size_t got = openmpt_module_read_mono(m, 44100, buffer.size(), buffer.data());
        if (got == 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + long(got));
    }
    return out;
}

// A one-instrument module playing `note` for a few seconds on a sine sample.
std::string SineSong(const std::string& note) {
    xm::Module m;
    m.channels = 2;
    m.bpm = 125;
    xm::Instrument sine;
    sine.name = "sine";
    // A sine of 100-sample periods (220.5 Hz at 22050 Hz), 22 whole periods
    // looped.
    Signal s(2200);
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.8f * float(std::sin(6.283185307 * double(i) / 100.0));
    sine.sample.Set(s, 22050, 220.5f);
    sine.sample.loopStart = 0;
    sine.sample.loopLength = 2200;
    m.instruments.push_back(sine);
    xm::Pattern p(64, 2);
    p.At(0, 0) = {uint8_t(xm::NoteNumber(note)), 1, 0x50, 0, 0};
    m.patterns.push_back(p);
    m.order = {0};
    return xm::Encode(m);
}

TEST(ModuleTest, NotesPlayAtTheirPitch) {
    const struct {
        const char* note;
        double hz;
    } cases[] = {{"A4", 440.0}, {"C5", 523.25}, {"D3", 146.83}};
    for (const auto& c : cases) {
        ModulePtr m = Load(SineSong(c.note));
        ASSERT_TRUE(m) << c.note;
        const std::vector<int16_t> s = Render(m.get(), 2.0);
        ASSERT_GE(s.size(), 88200u);
        int crossings = 0;
        for (size_t i = 22050 + 1; i < 66150; ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
        EXPECT_NEAR(crossings, c.hz, c.hz * 0.01) << c.note;
    }
}

TEST(ModuleTest, NoteNamesAndRefusedModules) {
    EXPECT_EQ(xm::NoteNumber("C4"), 49);
    EXPECT_EQ(xm::NoteNumber("A4"), 58);
    EXPECT_EQ(xm::NoteNumber("F#3"), 43);
    EXPECT_EQ(xm::NoteNumber("Bb5"), 71);
    for (const char* bad : {"", "H4", "C", "C#", "Cb0", "C9x"}) EXPECT_THROW(xm::NoteNumber(bad), std::invalid_argument) << bad;

    xm::Module odd;
    odd.channels = 3;
    odd.patterns.emplace_back(64, 3);
    odd.order = {0};
    EXPECT_THROW(xm::Encode(odd), std::invalid_argument);
    xm::Module missing;
    missing.patterns.emplace_back(64, 8);
    missing.order = {0, 1};
    EXPECT_THROW(xm::Encode(missing), std::invalid_argument);
}

TEST(ModuleTest, MenuAndGameMusicPlayThrough) {
    for (const xm::Module& song : {MenuMusic(), GameMusic()}) {
        SCOPED_TRACE(song.name);
        ModulePtr m = Load(xm::Encode(song));
        ASSERT_TRUE(m);
        EXPECT_EQ(openmpt_module_get_num_channels(m.get()), song.channels);
        EXPECT_EQ(openmpt_module_get_num_instruments(m.get()), int(song.instruments.size()));
        const double seconds = openmpt_module_get_duration_seconds(m.get());
        EXPECT_NEAR(seconds, ModuleSeconds(song), 0.1);
        EXPECT_GT(seconds, 30.0);
        const std::vector<int16_t> s = Render(m.get(), seconds + 1);
        // The last notes ring on a little after the last row.
        EXPECT_NEAR(double(s.size()) / 44100, seconds, 0.25);
        // Every second has music in it; none is clipped.
        for (size_t start = 0; start + 44100 <= s.size(); start += 44100) {
            double power = 0;
            int peak = 0;
            for (size_t i = start; i < start + 44100; ++i) {
                power += double(s[i]) * s[i];
                peak = std::max(peak, std::abs(int(s[i])));
            }
            EXPECT_GT(std::sqrt(power / 44100), 600.0) << "second " << start / 44100;
            EXPECT_LT(peak, 32767) << "second " << start / 44100;
        }
    }
}

}  // namespace
}  // namespace contentgen
