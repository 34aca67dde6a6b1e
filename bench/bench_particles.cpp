// A frame of 5,000 live particles: every particle is a soft spark picture
// (straight alpha) that moves, turns, scales up and down and fades in and out
// in additive draw mode, under 50 root nodes in one particle widget. One frame
// is one update tick of the tree (10 ms) and one draw into an opaque 800 x 600
// 32-bit picture (the windowed screen's X8R8G8B8 layout) that is cleared first.
//
// The peer is SDL2's software renderer on the same work: the same particles
// advanced by the same formulas in plain arrays, then drawn as textured quads
// (SDL_RenderGeometry, nearest sampling, the fade as vertex alpha) into an
// 800 x 600 RGB888 surface cleared first. Turned and scaled pictures take the
// engine's matrix path, whose software triangles blend normally whatever the
// draw mode, so the peer blends normally too.
//
// The figure is the time per frame (target: 4 ms or less on one core); the
// ratio to the peer is what counts on a shared machine.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/SimdLevel.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/graphics/CFadeAction.h"
#include "framework/graphics/CMoveAction.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/graphics/CRotateAction.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kRoots = 50, kPerRoot = 100;
constexpr float kTick = 10.0f;
constexpr uint32_t kBackground = 0xFF102030u;

// A soft round spark: white, alpha falling off from the middle.
std::vector<uint32_t> SparkPixels(int size) {
    std::vector<uint32_t> px(size_t(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
            const uint32_t a = r >= 1 ? 0 : uint32_t(255 * (1 - r) * (1 - r));
            px[size_t(y * size + x)] = a << 24 | 0x00FFE0A0u;
        }
    return px;
}

// What each particle starts with; both sides take the same values.
struct Seed {
    float x, y, vx, vy, angle, spin, scaleFrom, scaleTo, period, edge, middle;
};

std::vector<Seed> Seeds() {
    std::vector<Seed> seeds;
    uint32_t state = 2024;
    auto rnd = [&state] { return float((state = state * 1664525u + 1013904223u) >> 8) / float(1 << 24); };
    for (int i = 0; i < kRoots * kPerRoot; ++i) {
        Seed s;
        s.x = rnd() * kWidth;
        s.y = rnd() * kHeight;
        s.vx = rnd() * 80 - 40;
        s.vy = rnd() * 80 - 40;
        s.angle = rnd() * 6.0f + 0.1f;
        s.spin = (rnd() * 2.5f + 0.5f) * (rnd() < 0.5f ? -1.0f : 1.0f);
        s.scaleFrom = 0.5f + rnd() * 0.25f;
        s.scaleTo = 1.25f + rnd() * 0.25f;
        s.period = 1000 + rnd() * 2000;
        s.edge = 64;
        s.middle = 255;
        seeds.push_back(s);
    }
    return seeds;
}

float Wrap(float v, float limit) {
    if (v < 0) return v + limit;
    if (v >= limit) return v - limit;
    return v;
}

// Keeps a particle on the screen (leaving at one edge, it comes in at the
// other), so that every frame draws the same amount.
class WrapAction : public wv::graphics::CParticleAction {
public:
    void Do(wv::graphics::CParticleNode& node, float) override {
        const Brisk::BriskVector2& p = node.GetPosition();
        const Brisk::BriskVector2 w(Wrap(p.x, kWidth), Wrap(p.y, kHeight));
        if (w != p) node.SetPosition(w);
    }
};

std::shared_ptr<wv::gui::CParticleWidget> MakeScene(Brisk::MemoryImage* spark, const std::vector<Seed>& seeds) {
    using namespace wv::graphics;
    auto widget = std::make_shared<wv::gui::CParticleWidget>("particles", 1);
    for (int r = 0; r < kRoots; ++r) {
        auto root = std::make_shared<CParticleNode>(nullptr, true);
        for (int i = 0; i < kPerRoot; ++i) {
            const Seed& s = seeds[size_t(r * kPerRoot + i)];
            auto node = std::make_shared<CParticleNode>();
            node->SetLifetime(1e30f);
            node->GetImage().SetImagePointer(spark);
            node->GetImage().AddFlags(wv::gui::CImage::center_pos);
            node->SetPosition(Brisk::BriskVector2(s.x, s.y));
            node->SetSpeed(Brisk::BriskVector2(s.vx, s.vy));
            node->SetAngle(s.angle);
            node->AddAction(std::make_shared<CMoveAction>());
            node->AddAction(std::make_shared<WrapAction>());
            node->AddAction(std::make_shared<CRotateAction>(s.spin));
            auto scale = std::make_shared<CScaleAction>(s.scaleFrom, s.scaleTo);
            scale->PeriodActionTime(0, 0, s.period);
            node->AddAction(scale);
            auto fade = std::make_shared<CCycleFadeAction>(s.edge, s.middle);
            fade->PeriodActionTime(0, 0, s.period * 0.75f);
            node->AddAction(fade);
            root->InsertParticle(node);
        }
        widget->AddParticleNode(root);
    }
    widget->Start();
    return widget;
}

// Each frame's time in this thread's processor time: the quickest (on a
// shared machine the least disturbed one) and the median, both steadier than
// the mean when comparing two builds.
class FrameTimes {
public:
    void Start() { mStart = Now(); }
    void Stop() { mTimes.push_back(Now() - mStart); }
    void Report(benchmark::State& state) {
        if (mTimes.empty()) return;
        std::sort(mTimes.begin(), mTimes.end());
        state.counters["best_frame_cpu_ms"] = mTimes.front();
        state.counters["median_frame_cpu_ms"] = mTimes[mTimes.size() / 2];
    }

private:
    static double Now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    }
    double mStart = 0;
    std::vector<double> mTimes;
};

double Coverage(const uint32_t* px, int pitchPixels) {
    double n = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) n += px[size_t(y) * size_t(pitchPixels) + size_t(x)] != kBackground;
    return n;
}

void BM_ParticleFrameOurs(benchmark::State& state) {
    const int size = int(state.range(0));
    const std::vector<uint32_t> sparkPx = SparkPixels(size);
    Brisk::MemoryImage spark(nullptr), screen(nullptr);
    spark.SetBits(sparkPx.data(), size, size);
    screen.Create(kWidth, kHeight);
    screen.SetForcedAlpha(false, false);  // opaque, as the screen
    Brisk::Graphics g(&screen);
    auto widget = MakeScene(&spark, Seeds());
    FrameTimes best;
    for (auto _ : state) {
        best.Start();
        widget->Update(kTick);
        uint32_t* bits = screen.PixelData();
        std::fill(bits, bits + kWidth * kHeight, kBackground);
        screen.BitsChanged();
        widget->Draw(&g);
        benchmark::ClobberMemory();
        best.Stop();
    }
    best.Report(state);
    state.counters["changed_pixels"] = Coverage(screen.PixelData(), kWidth);
    state.SetLabel(std::to_string(kRoots * kPerRoot) + " particles of " + std::to_string(size) + " px, 0x888");
}
// Every side runs the same 300 frames (three seconds of the scene), so that
// the medians compare the same mix of light early and full later frames.
constexpr int kFrames = 300;

BENCHMARK(BM_ParticleFrameOurs)->Arg(2)->Arg(8)->Arg(16)->Arg(32)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// The same with the kernels held to SSE2 (as on processors without AVX2).
void BM_ParticleFrameOursSse2(benchmark::State& state) {
    Brisk::ScopedSimdCap cap(Brisk::SimdLevel::Sse2);
    BM_ParticleFrameOurs(state);
}
BENCHMARK(BM_ParticleFrameOursSse2)->Arg(16)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// And held to AVX2 (as on processors without AVX-512).
void BM_ParticleFrameOursAvx2(benchmark::State& state) {
    Brisk::ScopedSimdCap cap(Brisk::SimdLevel::Avx2);
    BM_ParticleFrameOurs(state);
}
BENCHMARK(BM_ParticleFrameOursAvx2)->Arg(16)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// The peer's particles: the same formulas as the actions, in plain arrays.
struct PlainParticle {
    Seed s;
    float x, y, vx, vy, angle, scale, alpha, scaleClock, fadeClock;
};

void AdvancePlain(PlainParticle& p, float elapsed) {
    const float k = elapsed * 0.001f;
    p.x = Wrap(p.x + p.vx * k, kWidth);
    p.y = Wrap(p.y + p.vy * k, kHeight);
    p.angle += elapsed * p.s.spin * 0.001f;
    if (p.s.spin > 0 && p.angle >= 6.283f) p.angle -= 6.283f;
    if (p.s.spin < 0 && p.angle <= -6.283f) p.angle += 6.283f;
    p.scaleClock += elapsed;
    if (p.scaleClock > p.s.period) p.scaleClock = 0;
    const float half = p.s.period * 0.5f;
    float d = p.scaleClock;
    if (d > half) d = 2 * half - d;
    p.scale = p.s.scaleFrom + (p.s.scaleTo - p.s.scaleFrom) / half * d;
    const float fadeEnd = p.s.period * 0.75f;
    p.fadeClock += elapsed;
    if (p.fadeClock > fadeEnd) p.fadeClock = 0;
    const float x = p.fadeClock < fadeEnd * 0.5f ? p.fadeClock : fadeEnd - p.fadeClock;
    p.alpha = (p.s.middle - p.s.edge) * x / (fadeEnd * 0.5f) + p.s.edge;
}

void BM_ParticleFrameSdlSoftware(benchmark::State& state) {
    const int size = int(state.range(0));
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    std::vector<uint32_t> sparkPx = SparkPixels(size);
    SDL_Surface* sparkSurface =
        SDL_CreateRGBSurfaceWithFormatFrom(sparkPx.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, sparkSurface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);

    std::vector<PlainParticle> particles;
    for (const Seed& s : Seeds())
        particles.push_back({s, s.x, s.y, s.vx, s.vy, s.angle, 1.0f, 255.0f, 0.0f, 0.0f});
    std::vector<SDL_Vertex> vertices(particles.size() * 4);
    std::vector<int> indices;
    for (size_t i = 0; i < particles.size(); ++i)
        for (int k : {0, 1, 2, 1, 3, 2}) indices.push_back(int(i * 4) + k);

    FrameTimes best;
    for (auto _ : state) {
        best.Start();
        const float h = size * 0.5f;
        for (size_t i = 0; i < particles.size(); ++i) {
            PlainParticle& p = particles[i];
            AdvancePlain(p, kTick);
            const float c = std::cos(p.angle) * p.scale * h, n = std::sin(p.angle) * p.scale * h;
            const Uint8 a = Uint8(std::min(255.0f, std::max(0.0f, p.alpha)));
            const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
            for (int k = 0; k < 4; ++k) {
                const float lx = corners[k][0], ly = corners[k][1];
                // A positive angle turns counter-clockwise on the screen.
                vertices[i * 4 + size_t(k)] = SDL_Vertex{{p.x + lx * c + ly * n, p.y - lx * n + ly * c},
                                                         {255, 255, 255, a},
                                                         {(lx + 1) * 0.5f, (ly + 1) * 0.5f}};
            }
        }
        SDL_FillRect(target, nullptr, kBackground);
        SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size()));
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
        best.Stop();
    }
    best.Report(state);
    state.counters["changed_pixels"] = Coverage(static_cast<const uint32_t*>(target->pixels), target->pitch / 4);
    state.SetLabel("RGB888, BLEND, nearest");
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(sparkSurface);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    SDL_Quit();
}
BENCHMARK(BM_ParticleFrameSdlSoftware)->Arg(2)->Arg(8)->Arg(16)->Arg(32)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
