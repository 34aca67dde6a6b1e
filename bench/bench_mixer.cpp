// CPU time to mix one second of 44.1 kHz stereo: 32 playing sound instances
// (at their own rates and pitches, panned) plus one tracker module; and the
// main thread's cost of a music volume change while the device thread mixes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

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

// A looping tiny module playing on a new channel; 0 (and the benchmark
// skipped) when the module player refuses it.
int PlayTinyModule(platform::AudioMixer& mixer, benchmark::State& state) {
    const std::string mod = audiotest::TinyMod();
    std::string error;
    auto source = Brisk::ModuleSource::FromMemory(std::vector<uint8_t>(mod.begin(), mod.end()), error);
    if (!source) {
        state.SkipWithError(error.c_str());
        return 0;
    }
    const int channel = mixer.CreateChannel(std::move(source));
    mixer.PlayChannel(channel, 0, true);
    return channel;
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
    if (withModule && PlayTinyModule(mixer, state) == 0) return;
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

// Wall time of one SetChannelVolume on the main thread. Arg 1: a device
// thread renders 1024-frame blocks of eight playing modules back to back (the
// worst case: the mixer is never idle); arg 0, the peer: no device thread.
// The ratio of the two is what the main thread pays for the audio thread;
// "worst_us" is the longest single call, which is what a frame would feel.
void BM_VolumeCallWhileRendering(benchmark::State& state) {
    platform::AudioMixer mixer;
    const int first = PlayTinyModule(mixer, state);
    for (int k = 1; k < 8 && first != 0; ++k) PlayTinyModule(mixer, state);
    if (first == 0) return;
    std::atomic<bool> stop{false};
    std::thread device;
    if (state.range(0) != 0) {
        device = std::thread([&] {
            std::vector<int16_t> out(1024 * 2);
            while (!stop.load(std::memory_order_relaxed)) mixer.Render(out.data(), 1024);
        });
    }
    double volume = 0.0;
    std::chrono::steady_clock::duration worst{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        mixer.SetChannelVolume(first, volume);
        worst = std::max(worst, std::chrono::steady_clock::now() - start);
        volume = volume >= 1.0 ? 0.0 : volume + 0.01;
    }
    stop = true;
    if (device.joinable()) device.join();
    state.counters["worst_us"] = std::chrono::duration<double, std::micro>(worst).count();
}
BENCHMARK(BM_VolumeCallWhileRendering)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
