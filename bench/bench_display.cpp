// Speed of the surface image on an 800 x 600 display of 16 bits (full screen)
// and 32 bits (windowed): fills, a 256 x 256 sprite with partial alpha copied
// plainly, rotated and fast-stretched, and a whole present with the software
// cursor. Reports pixels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/graphics/DDImage.h"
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

}  // namespace

BENCHMARK_MAIN();
