// The 3D drawing path against the software display, side by side on the same
// two frames of an 800 x 600 windowed (32-bit) display:
//  - a board-like frame: a full-screen background picture, a 10 x 8 grid of
//    opaque 48 x 48 tiles, 60 pieces with soft edges (straight alpha), 20 of
//    them tinted, and a translucent panel;
//  - a particle frame: 5,000 soft 16 x 16 sparks, each turned and scaled,
//    faded by the colour's alpha, drawn additively (the particle system's
//    work, done with sprites so that the benchmark needs only the engine).
// A frame is the drawing plus the present: the software display blits its
// draw surface; the 3D path finishes its frame and copies it into the draw
// surface, then presents the same way.
//
// The 3D device is SDL's renderer: its software renderer here (no window is
// opened; CI has no graphics card), so the figure compares the engine's own
// software blitters with SDL's software rasterizer behind the 3D path. The
// ratio is what counts on a shared machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "platform/SurfaceDisplay.h"
#include "platform/sdl/SdlRenderDevice.h"

namespace {

using namespace Brisk;

class Host : public DisplayHost {
public:
    int WantedBitsPerPixel() const override { return 32; }
};

std::unique_ptr<MemoryImage> Picture(int w, int h, bool softEdge, uint32_t seed) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double r = std::hypot(x - (w - 1) / 2.0, y - (h - 1) / 2.0) / (w / 2.0);
            const int a = !softEdge ? 255 : r < 0.6 ? 255 : r >= 1.0 ? 0 : int(255 * (1.0 - r) / 0.4);
            px[size_t(y * w + x)] = uint32_t(a) << 24 | ((uint32_t(x) * 5 + seed) & 0xFF) << 16 |
                                    ((uint32_t(y) * 3 + seed) & 0xFF) << 8 | ((uint32_t(x ^ y) + seed) & 0xFF);
        }
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->SetBits(px.data(), w, h);
    return image;
}

struct Rig {
    explicit Rig(bool threeD) : device(platform::SdlRenderDevice::Software()), display(&layer, &host, device.get()) {
        display.Set3D(threeD);
        ok = display.Init(true) == RESULT_OK && display.Is3DActive() == threeD;
    }
    std::unique_ptr<platform::SdlRenderDevice> device;
    platform::SurfaceDisplay layer;
    Host host;
    DDInterface display;
    bool ok = false;
};

void BoardFrame(benchmark::State& state) {
    Rig rig(state.range(0) == 1);
    if (!rig.ok) return state.SkipWithError("display failed");
    auto background = Picture(800, 600, false, 1);
    auto tile = Picture(48, 48, false, 50);
    auto piece = Picture(48, 48, true, 90);
    const Color white(255, 255, 255, 255), tint(255, 160, 160, 200);
    DDImage* screen = rig.display.GetScreenImage();
    for (auto _ : state) {
        screen->Blit(background.get(), 0, 0, Rect(0, 0, 800, 600), white, DRAWMODE_NORMAL);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 10; ++i)
                screen->Blit(tile.get(), 160 + i * 48, 100 + j * 48, Rect(0, 0, 48, 48), white, DRAWMODE_NORMAL);
        for (int k = 0; k < 60; ++k)
            screen->Blit(piece.get(), 160 + (k % 10) * 48, 100 + (k / 10) * 48, Rect(0, 0, 48, 48),
                         k < 20 ? tint : white, DRAWMODE_NORMAL);
        screen->FillRect(Rect(20, 20, 120, 560), Color(10, 20, 40, 160), DRAWMODE_NORMAL);
        rig.display.Redraw();
    }
    state.SetLabel(state.range(0) ? "3D path" : "software");
}
BENCHMARK(BoardFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ParticleFrame(benchmark::State& state) {
    Rig rig(state.range(0) == 1);
    if (!rig.ok) return state.SkipWithError("display failed");
    auto spark = Picture(16, 16, true, 200);
    DDImage* screen = rig.display.GetScreenImage();
    const Rect clip(0, 0, 800, 600);
    int frame = 0;
    for (auto _ : state) {
        screen->FillRect(Rect(0, 0, 800, 600), Color(0, 0, 0, 255), DRAWMODE_NORMAL);
        for (int i = 0; i < 5000; ++i) {
            const float t = float(frame + i) * 0.01f;
            const float x = float((i * 37) % 780) + 8.0f * std::sin(t);
            const float y = float((i * 53) % 580) + 8.0f * std::cos(t);
            const int alpha = 64 + (i * 7 + frame) % 192;
            const int size = 12 + (i % 9);
            if (i % 2)
                screen->BlitRotated(spark.get(), x, y, Rect(0, 0, 16, 16), clip, Color(255, 220, 180, alpha),
                                    DRAWMODE_ADDITIVE, double(t), 8.0f, 8.0f);
            else
                screen->BlitStretched(spark.get(), Rect(int(x), int(y), size, size), Rect(0, 0, 16, 16), clip,
                                      Color(255, 220, 180, alpha), DRAWMODE_ADDITIVE, true);
        }
        rig.display.Redraw();
        ++frame;
    }
    state.SetLabel(state.range(0) ? "3D path" : "software");
}
BENCHMARK(ParticleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
