// Speed of the surface image on an 800 x 600 display of 16 bits (full screen)
// and 32 bits (windowed): fills, a 256 x 256 sprite with partial alpha copied
// plainly, rotated and fast-stretched, and a whole present with the software
// cursor. Reports pixels per second. The run blends onto 16-bit surfaces
// (565 and 555, normal and additive, white and tinted) and the direct draw of
// a picture without caches are also timed with the AVX2 and SSE2 kernels and
// with the one-pixel loops, and the kernels' speed shown as a ratio to the
// loops of the same run. The opaque copy of a whole-screen picture (every
// screen's background, every frame) is timed beside memcpy of the same
// destination bytes, row by row from the picture's display values into the
// same screen surface, and shown as a ratio to it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/SimdLevel.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDImageSurfaceOps.h"
#include "engine/graphics/DDInterface.h"
#include "platform/SurfaceDisplay.h"

namespace {

using namespace Brisk;

constexpr int kSprite = 256;

class Host : public DisplayHost {
public:
    int WantedBitsPerPixel() const override { return 16; }
};

struct Rig {
    explicit Rig(bool windowed) : display(&layer, &host) { display.Init(windowed); }
    platform::SurfaceDisplay layer;
    Host host;
    DDInterface display;
};

std::unique_ptr<MemoryImage> Sprite() {
    std::vector<uint32_t> px(size_t(kSprite * kSprite));
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const double r = std::hypot(x - 127.5, y - 127.5);
            const int a = r < 64 ? 255 : r >= 128 ? 0 : int(255 * (128 - r) / 64);
            px[size_t(y * kSprite + x)] = (uint32_t(a) << 24) | (uint32_t(x) << 16) | (uint32_t(y) << 8) | uint32_t(x ^ y);
        }
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->SetBits(px.data(), kSprite, kSprite);
    return image;
}

void Fill(benchmark::State& state) {
    Rig rig(state.range(0) == 32);
    const Color color(40, 90, 200, int(state.range(1)));
    for (auto _ : state) rig.display.GetScreenImage()->FillRect(Rect(0, 0, 800, 600), color, DRAWMODE_NORMAL);
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(Fill)->ArgsProduct({{16, 32}, {255, 128}});

void SpriteCopy(benchmark::State& state) {
    Rig rig(state.range(0) == 32);
    auto sprite = Sprite();
    const int mode = int(state.range(1));
    for (auto _ : state)
        rig.display.GetScreenImage()->Blit(sprite.get(), 300, 200, Rect(0, 0, kSprite, kSprite), Color::White, mode);
    state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
}
BENCHMARK(SpriteCopy)->ArgsProduct({{16, 32}, {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}});

void SpriteRotated(benchmark::State& state) {
    Rig rig(state.range(0) == 32);
    auto sprite = Sprite();
    for (auto _ : state)
        rig.display.GetScreenImage()->BlitRotated(sprite.get(), 300, 200, Rect(0, 0, kSprite, kSprite),
                                                  Rect(0, 0, 800, 600), Color::White, DRAWMODE_NORMAL, 0.5, 128, 128);
    state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
}
BENCHMARK(SpriteRotated)->Arg(16)->Arg(32);

void SpriteStretched(benchmark::State& state) {
    Rig rig(state.range(0) == 32);
    auto sprite = Sprite();
    for (auto _ : state)
        rig.display.GetScreenImage()->BlitStretched(sprite.get(), Rect(100, 50, 512, 512), Rect(0, 0, kSprite, kSprite),
                                                    Rect(0, 0, 800, 600), Color::White, DRAWMODE_NORMAL, true);
    state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(SpriteStretched)->Arg(16)->Arg(32);

void Present(benchmark::State& state) {
    Rig rig(state.range(0) == 32);
    auto cursor = Sprite();
    std::vector<uint32_t> small(32 * 32, 0xFFFFFFFF);
    MemoryImage arrow(nullptr);
    arrow.SetBits(small.data(), 32, 32);
    rig.display.SetSoftwareCursorImage(&arrow);
    int x = 0;
    for (auto _ : state) {
        rig.display.MoveSoftwareCursor(100 + (x++ % 400), 300);
        rig.display.Redraw();
    }
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(Present)->Arg(16)->Arg(32);

// The sprite blended onto an 800 x 600 16-bit surface of `format` through
// its runs, or (`direct`) drawn straight from its words as a picture without
// caches is; with the kernels held to `level` (Scalar: the one-pixel loops).
void Runs16(benchmark::State& state, platform::SurfaceFormat format, int mode, bool tinted, SimdLevel level) {
    enum { kNormal, kAdditive, kDirect };
    static const DDInterface display(nullptr, nullptr);
    const surface_ops::Layout L = surface_ops::MakeLayout(display, format);
    auto sprite = Sprite();
    const PixelFormat pf = PixelFormat::FromMasks(format.red, format.green, format.blue);
    const uint32_t* native = sprite->GetNativeAlphaData(pf);
    const uint8_t* runs = mode == kAdditive ? sprite->GetRLAdditiveData(pf) : sprite->GetRLAlphaData();
    std::vector<uint16_t> surface(800 * 600, 0x4A69);
    const surface_ops::Pixels<uint16_t> px{reinterpret_cast<uint8_t*>(surface.data()), 800 * 2};
    const Color colour = tinted ? Color(255, 160, 80, 200) : Color::White;
    const Rect sr(0, 0, kSprite, kSprite);
    ScopedSimdCap cap(level);
    for (auto _ : state) {
        if (mode == kAdditive)
            surface_ops::RunAdditive(px, L, *sprite, native, runs, 300, 200, sr, colour, false);
        else if (mode == kNormal)
            surface_ops::RunBlend(px, L, *sprite, native, runs, 300, 200, sr, colour, false);
        else
            surface_ops::DirectBlend(px, L, *sprite, 300, 200, sr);
        benchmark::DoNotOptimize(surface.data());
    }
    state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
}

// The opaque picture both sides copy: 800 x 600, its display-format values
// made once (as for any picture drawn again).
std::unique_ptr<MemoryImage> OpaquePicture() {
    std::vector<uint32_t> px(800 * 600);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    auto picture = std::make_unique<MemoryImage>(nullptr);
    picture->SetBits(px.data(), 800, 600);
    return picture;
}

// The picture copied onto the whole screen of `bits` bits.
void OpaqueCopy(benchmark::State& state, int bits) {
    Rig rig(bits == 32);
    auto picture = OpaquePicture();
    DDImage* screen = rig.display.GetScreenImage();
    for (auto _ : state) screen->Blit(picture.get(), 0, 0, Rect(0, 0, 800, 600), Color::White, DRAWMODE_NORMAL);
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}

// The limit: memcpy of the destination's bytes a row at a time, from the
// picture's display values into the same screen surface, so that both sides
// read and write the same memory.
void OpaqueCopyMemcpy(benchmark::State& state, int bits) {
    Rig rig(bits == 32);
    auto picture = OpaquePicture();
    DDImage* screen = rig.display.GetScreenImage();
    const uint32_t* native = picture->GetNativeAlphaData(rig.display.GetPixelFormat());
    if (!screen->LockSurface()) {
        state.SkipWithError("the screen cannot be locked");
        return;
    }
    const platform::SurfaceLock& lock = screen->LockDescription();
    const size_t row = size_t(800 * bits / 8);
    const auto* from = reinterpret_cast<const uint8_t*>(native);
    for (auto _ : state) {
        for (size_t y = 0; y < 600; ++y) std::memcpy(lock.pixels + y * size_t(lock.pitch), from + y * row, row);
        benchmark::DoNotOptimize(lock.pixels);
    }
    screen->UnlockSurface();
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}

const char* const kLevels[] = {"scalar", "sse2", "avx2", "avx512"};

// The console output, then each group's rates on every level and their
// ratios to the one-pixel loops ("group/scalar").
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("items_per_second");
            // A run's rate, or with --benchmark_repetitions the median's.
            if (it != run.counters.end() &&
                (run.run_type == Run::RT_Iteration || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")))
                mRates[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %12s %12s %12s %8s %8s\n", "16-bit surfaces (Mpx/s)", "avx2", "sse2", "scalar", "avx2/x",
                    "sse2/x");
        for (const auto& [name, rate] : mRates) {
            const size_t slash = name.rfind("/scalar");
            if (slash == std::string::npos || rate <= 0) continue;
            const std::string group = name.substr(0, slash);
            auto at = [&](const char* level) {
                auto it = mRates.find(group + "/" + level);
                return it == mRates.end() ? 0.0 : it->second;
            };
            std::printf("%-28s %12.1f %12.1f %12.1f %8.2f %8.2f\n", group.c_str(), at("avx2") / 1e6, at("sse2") / 1e6,
                        rate / 1e6, at("avx2") / rate, at("sse2") / rate);
        }
        std::printf("\n%-28s %12s %12s %8s\n", "opaque copy (Mpx/s)", "ours", "memcpy", "ours/x");
        for (int bits : {16, 32}) {
            const std::string group = "opaque_copy_" + std::to_string(bits);
            const double ours = mRates[group + "/ours"], limit = mRates[group + "/memcpy"];
            if (ours > 0 && limit > 0)
                std::printf("%-28s %12.1f %12.1f %8.2f\n", group.c_str(), ours / 1e6, limit / 1e6, ours / limit);
        }
    }

private:
    std::map<std::string, double> mRates;
};

}  // namespace

int main(int argc, char** argv) {
    for (const auto& [layout, format] :
         {std::make_pair("565", platform::SurfaceFormat::R5G6B5()),
          std::make_pair("555", platform::SurfaceFormat::X1R5G5B5())})
        for (int mode = 0; mode < 3; ++mode)
            for (bool tinted : {false, true}) {
                if (mode == 2 && tinted) continue;  // pictures without caches are drawn white only
                for (int level = int(SimdLevel::Scalar); level <= int(DetectedSimdLevel()); ++level) {
                    const char* modes[] = {"_normal", "_additive", "_direct"};
                    const std::string name = std::string("runs16_") + layout + modes[mode] +
                                             (tinted ? "_tinted/" : "_white/") + kLevels[level + 1];
                    benchmark::RegisterBenchmark(name.c_str(), Runs16, format, mode, tinted, SimdLevel(level));
                }
            }
    for (int bits : {16, 32}) {
        const std::string group = "opaque_copy_" + std::to_string(bits);
        benchmark::RegisterBenchmark((group + "/ours").c_str(), OpaqueCopy, bits);
        benchmark::RegisterBenchmark((group + "/memcpy").c_str(), OpaqueCopyMemcpy, bits);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
