// A frame meter for tools/measure-game.sh, loaded into the game with
// LD_PRELOAD: it counts the frames the game shows (each SDL_RenderPresent,
// or each SDL_UpdateWindowSurface where the frames go to the window's
// surface) and writes "<seconds since load> <frames so far>" as a line, at
// most once a second, to the file FRAME_METER_LOG names. The game itself is
// not changed.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Present = void (*)(void*);
using Update = int (*)(void*);

std::atomic<long> gFrames{0};
const auto gStart = std::chrono::steady_clock::now();
double gLastReport = -1.0;

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - gStart).count();
}

void Report(long frames) {
    static FILE* log = [] {
        const char* name = std::getenv("FRAME_METER_LOG");
        return name ? std::fopen(name, "w") : nullptr;
    }();
    const double now = Seconds();
    if (!log || now - gLastReport < 1.0) return;
    gLastReport = now;
    std::fprintf(log, "%.3f %ld\n", now, frames);
    std::fflush(log);
}

}  // namespace

extern "C" void SDL_RenderPresent(void* renderer) {
    static const Present next = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    if (next) next(renderer);
    Report(++gFrames);
}

extern "C" int SDL_UpdateWindowSurface(void* window) {
    static const Update next = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
    const int result = next ? next(window) : -1;
    Report(++gFrames);
    return result;
}
