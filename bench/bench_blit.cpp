// Speed of the memory image's plain copies beside pixman, SDL2 and memcpy:
// a 256 x 256 sprite with partial alpha onto an 800 x 600 32-bit picture in
// normal and additive mode, and a full 800 x 600 opaque copy. Prints pixels
// per second for each and the ratio to pixman.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/MemoryImage.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600, kSprite = 256, kX = 300, kY = 200;

// Opaque centre, soft ring of partial alpha, transparent corners.
std::vector<uint32_t> SpritePixels() {
    std::vector<uint32_t> px(size_t(kSprite * kSprite));
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const double r = std::hypot(x - 127.5, y - 127.5);
            const int a = r < 64 ? 255 : r >= 128 ? 0 : int(255 * (128 - r) / 64);
            px[size_t(y * kSprite + x)] = (uint32_t(a) << 24) | (uint32_t(x) << 16) | (uint32_t(y) << 8) | uint32_t(x ^ y);
        }
    return px;
}

std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& px) {
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t a = px[i] >> 24;
        auto c = [&](int sh) { return (((px[i] >> sh) & 0xFF) * a / 255) << sh; };
        out[i] = (a << 24) | c(16) | c(8) | c(0);
    }
    return out;
}

std::vector<uint32_t> ScreenPixels() {
    std::vector<uint32_t> px(size_t(kScreenW * kScreenH));
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    return px;
}

// --- our memory image ---
void Ours(benchmark::State& state, int mode, bool fullCopy) {
    const std::vector<uint32_t> spritePx = fullCopy ? ScreenPixels() : SpritePixels();
    const int w = fullCopy ? kScreenW : kSprite, h = fullCopy ? kScreenH : kSprite;
    Brisk::MemoryImage sprite(nullptr), screen(nullptr);
    sprite.SetBits(spritePx.data(), w, h);
    const std::vector<uint32_t> screenPx = ScreenPixels();
    screen.SetBits(screenPx.data(), kScreenW, kScreenH);
    const int x = fullCopy ? 0 : kX, y = fullCopy ? 0 : kY;
    for (auto _ : state) {
        screen.Blit(&sprite, x, y, Brisk::Rect(0, 0, w, h), Brisk::Color::White, mode);
        benchmark::DoNotOptimize(screen.Bits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

// --- pixman ---
void Pixman(benchmark::State& state, pixman_op_t op, bool fullCopy) {
    std::vector<uint32_t> spritePx = fullCopy ? ScreenPixels() : Premultiplied(SpritePixels());
    const int w = fullCopy ? kScreenW : kSprite, h = fullCopy ? kScreenH : kSprite;
    std::vector<uint32_t> screenPx = ScreenPixels();
    pixman_image_t* src = pixman_image_create_bits(fullCopy ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, w, h,
                                                   spritePx.data(), w * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH, screenPx.data(), kScreenW * 4);
    const int x = fullCopy ? 0 : kX, y = fullCopy ? 0 : kY;
    for (auto _ : state) {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, x, y, w, h);
        benchmark::DoNotOptimize(screenPx.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

// --- SDL2 ---
void Sdl(benchmark::State& state, SDL_BlendMode mode, bool fullCopy) {
    std::vector<uint32_t> spritePx = fullCopy ? ScreenPixels() : SpritePixels();
    const int w = fullCopy ? kScreenW : kSprite, h = fullCopy ? kScreenH : kSprite;
    std::vector<uint32_t> screenPx = ScreenPixels();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(spritePx.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst =
        SDL_CreateRGBSurfaceWithFormatFrom(screenPx.data(), kScreenW, kScreenH, 32, kScreenW * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(src, mode);
    SDL_Rect at{fullCopy ? 0 : kX, fullCopy ? 0 : kY, w, h};
    for (auto _ : state) {
        SDL_Rect r = at;
        SDL_BlitSurface(src, nullptr, dst, &r);
        benchmark::DoNotOptimize(screenPx.data());
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

// --- memcpy of the same bytes: the limit ---
void Memcpy(benchmark::State& state, bool fullCopy) {
    const std::vector<uint32_t> spritePx = fullCopy ? ScreenPixels() : SpritePixels();
    const int w = fullCopy ? kScreenW : kSprite, h = fullCopy ? kScreenH : kSprite;
    std::vector<uint32_t> screenPx = ScreenPixels();
    const int x = fullCopy ? 0 : kX, y = fullCopy ? 0 : kY;
    for (auto _ : state) {
        for (int r = 0; r < h; ++r)
            std::memcpy(&screenPx[size_t((y + r) * kScreenW + x)], &spritePx[size_t(r * w)], size_t(w) * 4);
        benchmark::DoNotOptimize(screenPx.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

// Console output plus a closing table of pixels per second and the ratio to pixman.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) mRates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %16s %10s\n", "benchmark", "Mpixels/s", "vs pixman");
        for (const auto& [name, rate] : mRates) {
            const std::string group = name.substr(0, name.find('/'));
            auto ref = mRates.find(group + "/pixman");
            const double ratio = ref != mRates.end() && ref->second > 0 ? rate / ref->second : 0.0;
            std::printf("%-24s %16.1f %10.2f\n", name.c_str(), rate / 1e6, ratio);
        }
    }

private:
    std::map<std::string, double> mRates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("sprite_normal/ours", Ours, 0, false);
    benchmark::RegisterBenchmark("sprite_normal/pixman", Pixman, PIXMAN_OP_OVER, false);
    benchmark::RegisterBenchmark("sprite_normal/sdl2", Sdl, SDL_BLENDMODE_BLEND, false);
    benchmark::RegisterBenchmark("sprite_normal/memcpy", Memcpy, false);
    benchmark::RegisterBenchmark("sprite_additive/ours", Ours, 1, false);
    benchmark::RegisterBenchmark("sprite_additive/pixman", Pixman, PIXMAN_OP_ADD, false);
    benchmark::RegisterBenchmark("sprite_additive/sdl2", Sdl, SDL_BLENDMODE_ADD, false);
    benchmark::RegisterBenchmark("sprite_additive/memcpy", Memcpy, false);
    benchmark::RegisterBenchmark("opaque_copy/ours", Ours, 0, true);
    benchmark::RegisterBenchmark("opaque_copy/pixman", Pixman, PIXMAN_OP_SRC, true);
    benchmark::RegisterBenchmark("opaque_copy/sdl2", Sdl, SDL_BLENDMODE_NONE, true);
    benchmark::RegisterBenchmark("opaque_copy/memcpy", Memcpy, true);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
