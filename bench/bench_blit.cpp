// Speed of the memory image's plain copies beside pixman, SDL2 and memcpy:
// a 256 x 256 sprite with partial alpha onto an 800 x 600 32-bit picture in
// normal and additive mode, onto an opaque and onto a translucent picture,
// and a full 800 x 600 opaque copy. Prints pixels per second for each and
// the ratio to pixman.
//
// Same work on both sides: our sprites hold straight (not premultiplied)
// alpha, so pixman gets them straight too, as an opaque colour image with an
// a8 mask of the alphas (both made before timing). The premultiplied source
// that pixman prefers is reported beside it ("pixman_premultiplied").
//
// The display path: the same sprite drawn by the screen image of an 800 x 600
// windowed display (a 32-bit surface, X8R8G8B8), the road every in-game
// picture takes to the screen, beside pixman onto an x8r8g8b8 picture.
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

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/MemoryImage.h"
#include "platform/SurfaceDisplay.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600, kSprite = 256, kX = 300, kY = 200;

// What the copy is drawn onto: a memory picture, opaque or translucent, or
// the display's 32-bit surface.
enum Target { kOpaqueScreen, kTranslucentScreen, kDisplay };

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

// Opaque, or with alphas of every value in bands (a layer being composed).
std::vector<uint32_t> ScreenPixels(Target target = kOpaqueScreen) {
    std::vector<uint32_t> px(size_t(kScreenW * kScreenH));
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t alpha = target != kTranslucentScreen ? 255u : uint32_t((i / kScreenW + i % kScreenW) & 0xFF);
        px[i] = alpha << 24 | (uint32_t(i * 2654435761u >> 8) & 0xFFFFFF);
    }
    return px;
}

std::vector<uint8_t> AlphaPlane(const std::vector<uint32_t>& px) {
    std::vector<uint8_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) out[i] = uint8_t(px[i] >> 24);
    return out;
}

// --- our memory image ---
void Ours(benchmark::State& state, int mode, bool fullCopy, Target target) {
    const std::vector<uint32_t> spritePx = fullCopy ? ScreenPixels() : SpritePixels();
    const int w = fullCopy ? kScreenW : kSprite, h = fullCopy ? kScreenH : kSprite;
    Brisk::MemoryImage sprite(nullptr), screen(nullptr);
    sprite.SetBits(spritePx.data(), w, h);
    const std::vector<uint32_t> screenPx = ScreenPixels(target);
    screen.SetBits(screenPx.data(), kScreenW, kScreenH);
    const int x = fullCopy ? 0 : kX, y = fullCopy ? 0 : kY;
    for (auto _ : state) {
        screen.Blit(&sprite, x, y, Brisk::Rect(0, 0, w, h), Brisk::Color::White, mode);
        benchmark::DoNotOptimize(screen.Bits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

// --- our screen image on a windowed (32-bit) display ---
void OursDisplay(benchmark::State& state, int mode) {
    platform::SurfaceDisplay layer;
    Brisk::DisplayHost host;
    Brisk::DDInterface display(&layer, &host);
    display.Init(true);
    const std::vector<uint32_t> spritePx = SpritePixels();
    Brisk::MemoryImage sprite(nullptr);
    sprite.SetBits(spritePx.data(), kSprite, kSprite);
    Brisk::DDImage* screen = display.GetScreenImage();
    for (auto _ : state) {
        screen->Blit(&sprite, kX, kY, Brisk::Rect(0, 0, kSprite, kSprite), Brisk::Color::White, mode);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprite * kSprite);
}

// --- pixman ---
// Straight alpha: the colours as an opaque image, the alphas as an a8 mask.
// `premultiplied` gives pixman its own form (a8r8g8b8, premultiplied) instead.
void Pixman(benchmark::State& state, pixman_op_t op, bool fullCopy, Target target, bool premultiplied) {
    const std::vector<uint32_t> straight = fullCopy ? ScreenPixels() : SpritePixels();
    std::vector<uint32_t> spritePx = premultiplied ? Premultiplied(straight) : straight;
    std::vector<uint8_t> alphas = AlphaPlane(straight);
    const int w = fullCopy ? kScreenW : kSprite, h = fullCopy ? kScreenH : kSprite;
    std::vector<uint32_t> screenPx = ScreenPixels(target);
    const bool masked = !fullCopy && !premultiplied;
    pixman_image_t* src = pixman_image_create_bits(fullCopy || masked ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, w, h,
                                                   spritePx.data(), w * 4);
    pixman_image_t* mask =
        masked ? pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(alphas.data()), w) : nullptr;
    pixman_image_t* dst = pixman_image_create_bits(target == kDisplay ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, kScreenW,
                                                   kScreenH, screenPx.data(), kScreenW * 4);
    const int x = fullCopy ? 0 : kX, y = fullCopy ? 0 : kY;
    for (auto _ : state) {
        pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, x, y, w, h);
        benchmark::DoNotOptimize(screenPx.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(dst);
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

// --- SDL2 ---
void Sdl(benchmark::State& state, SDL_BlendMode mode, bool fullCopy, Target target) {
    std::vector<uint32_t> spritePx = fullCopy ? ScreenPixels() : SpritePixels();
    const int w = fullCopy ? kScreenW : kSprite, h = fullCopy ? kScreenH : kSprite;
    std::vector<uint32_t> screenPx = ScreenPixels(target);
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

// Console output plus a closing table of pixels per second and the ratio to
// pixman. With repetitions, the medians are compared.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("items_per_second");
            if (it == run.counters.end()) continue;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            // "group/peer" or "group/peer/repeats:N"
            std::string name = run.run_name.function_name;
            if (aggregate || !mRates.count(name) || !mFromMedian[name]) {
                mRates[name] = it->second.value;
                mFromMedian[name] = aggregate;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %16s %10s\n", "benchmark", "Mpixels/s", "vs pixman");
        for (const auto& [name, rate] : mRates) {
            const std::string group = name.substr(0, name.find('/'));
            auto ref = mRates.find(group + "/pixman");
            const double ratio = ref != mRates.end() && ref->second > 0 ? rate / ref->second : 0.0;
            std::printf("%-40s %16.1f %10.2f\n", name.c_str(), rate / 1e6, ratio);
        }
    }

private:
    std::map<std::string, double> mRates;
    std::map<std::string, bool> mFromMedian;
};

}  // namespace

int main(int argc, char** argv) {
    using benchmark::RegisterBenchmark;
    for (Target target : {kOpaqueScreen, kTranslucentScreen}) {
        const std::string onto = target == kOpaqueScreen ? "" : "_onto_translucent";
        const std::string normal = "sprite_normal" + onto, additive = "sprite_additive" + onto;
        RegisterBenchmark((normal + "/ours").c_str(), Ours, 0, false, target);
        RegisterBenchmark((normal + "/pixman").c_str(), Pixman, PIXMAN_OP_OVER, false, target, false);
        RegisterBenchmark((normal + "/pixman_premultiplied").c_str(), Pixman, PIXMAN_OP_OVER, false, target, true);
        RegisterBenchmark((normal + "/sdl2").c_str(), Sdl, SDL_BLENDMODE_BLEND, false, target);
        RegisterBenchmark((additive + "/ours").c_str(), Ours, 1, false, target);
        RegisterBenchmark((additive + "/pixman").c_str(), Pixman, PIXMAN_OP_ADD, false, target, false);
        RegisterBenchmark((additive + "/pixman_premultiplied").c_str(), Pixman, PIXMAN_OP_ADD, false, target, true);
        RegisterBenchmark((additive + "/sdl2").c_str(), Sdl, SDL_BLENDMODE_ADD, false, target);
    }
    for (int mode : {0, 1}) {
        const std::string group = mode == 0 ? "display_normal" : "display_additive";
        const pixman_op_t op = mode == 0 ? PIXMAN_OP_OVER : PIXMAN_OP_ADD;
        RegisterBenchmark((group + "/ours").c_str(), OursDisplay, mode);
        RegisterBenchmark((group + "/pixman").c_str(), Pixman, op, false, kDisplay, false);
        RegisterBenchmark((group + "/pixman_premultiplied").c_str(), Pixman, op, false, kDisplay, true);
    }
    RegisterBenchmark("sprite_normal/memcpy", Memcpy, false);
    RegisterBenchmark("opaque_copy/ours", Ours, 0, true, kOpaqueScreen);
    RegisterBenchmark("opaque_copy/pixman", Pixman, PIXMAN_OP_SRC, true, kOpaqueScreen, false);
    RegisterBenchmark("opaque_copy/sdl2", Sdl, SDL_BLENDMODE_NONE, true, kOpaqueScreen);
    RegisterBenchmark("opaque_copy/memcpy", Memcpy, true);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
