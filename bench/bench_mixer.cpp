// CPU time to mix one second of 44.1 kHz stereo: 32 playing sound instances
// (at their own rates and pitches, panned) plus one tracker module.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/audio/MusicSources.h"
#include "engine/audio/tests/AudioFixtures.h"
#include "platform/AudioMixer.h"

namespace {

std::shared_ptr<const platform::PcmBlock> ToneBlock(uint16_t channels, uint32_t rate, double hz) {
    auto block = std::make_shared<platform::PcmBlock>();
    block->format = {channels, rate, 16};
    const auto samples = audiotest::Tone(rate, channels, rate, hz, 4000.0);  // one second
    block->bytes.resize(samples.size() * 2);
    std::memcpy(block->bytes.data(), samples.data(), block->bytes.size());
    return block;
}

void BM_Mix32InstancesAndModule(benchmark::State& state) {
    platform::AudioMixer mixer;
    const bool withModule = state.range(0) != 0;
    for (int k = 0; k < 32; ++k) {
        const uint32_t rate = k % 3 == 0 ? 44100 : 22050;
        int sound = mixer.CreateBuffer(ToneBlock(k % 2 ? 2 : 1, rate, 200.0 + 30 * k));
        int voice = mixer.DuplicateBuffer(sound);
        mixer.SetVolume(voice, -300 * (k % 5));
        mixer.SetPan(voice, (k % 7 - 3) * 1000);
        mixer.SetFrequency(voice, rate + 37 * k);  // off the exact rate: interpolated
        mixer.Play(voice, true);
    }
    if (withModule) {
        const std::string mod = audiotest::TinyMod();
        std::string error;
        auto source = Brisk::ModuleSource::FromMemory(std::vector<uint8_t>(mod.begin(), mod.end()), error);
        if (!source) {
            state.SkipWithError(error.c_str());
            return;
        }
        int channel = mixer.CreateChannel(std::move(source));
        mixer.PlayChannel(channel, 0, true);
    }
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        // One second in the device's 1024-frame blocks.
        for (size_t done = 0; done < platform::AudioMixer::kOutputRate; done += 1024) {
            const size_t n = std::min<size_t>(1024, platform::AudioMixer::kOutputRate - done);
            mixer.Render(out.data(), n);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("CPU time per second of audio");
}
BENCHMARK(BM_Mix32InstancesAndModule)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
