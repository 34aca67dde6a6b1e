// What the presenter shows through a window's surface is the engine's frame,
// pixel for pixel: windowed as it is, full screen scaled to the nearest pixel
// with black around it, on window surfaces of every format a desktop gives
// (32, 24 and 16 bits; other formats through SDL's conversion). A 16-bit
// frame counts as its channels widened by repeating their high bits, and a
// 16-bit surface is compared at its own precision.
#include "platform/sdl/SdlPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "platform/sdl/SdlWindow.h"

namespace {

using platform::PictureView;
using platform::SdlPresenter;
using platform::Surface;
using platform::SurfaceFormat;

// A frame of made-up pixels. The free top byte of 32-bit pixels holds
// values too: it is no alpha, and nothing may show it as one.
void FillPresenterFrame(Surface& frame, uint32_t seed) {
    uint32_t state = seed;
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t value = state ^ (state >> 13);
            if (frame.Format().bits == 32)
                std::memcpy(frame.Pixels() + size_t(y) * size_t(frame.Pitch()) + 4 * size_t(x), &value, 4);
            else
                frame.SetPixelAt(x, y, value & 0xFFFF);
        }
    }
}

uint32_t WidenBits(uint32_t v, int bits) { return (v << (8 - bits)) | (v >> (2 * bits - 8)); }

// The frame's pixel as 0xRRGGBB.
uint32_t FrameRgb(const Surface& frame, int x, int y) {
    const uint32_t p = frame.PixelAt(x, y);
    const SurfaceFormat& f = frame.Format();
    if (f.bits == 32) return p & 0xFFFFFF;
    if (f == SurfaceFormat::X1R5G5B5())
        return WidenBits((p >> 10) & 31, 5) << 16 | WidenBits((p >> 5) & 31, 5) << 8 | WidenBits(p & 31, 5);
    return WidenBits(p >> 11, 5) << 16 | WidenBits((p >> 5) & 63, 6) << 8 | WidenBits(p & 31, 5);
}

std::string Hex(uint32_t v, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "#%0*X", digits, v);
    return text;
}

// Empty when `shown` (read back through SDL's own conversion) is the frame
// placed as `view` says; otherwise where it first differs, and how often.
std::string ShownDiffers(SDL_Surface* shown, const Surface& frame, PictureView view) {
    view.pictureWidth = frame.Width();
    view.pictureHeight = frame.Height();
    view.windowWidth = shown->w;
    view.windowHeight = shown->h;
    int dx, dy, dw, dh;
    view.DestinationRect(dx, dy, dw, dh);
    std::vector<uint32_t> back(size_t(shown->w) * size_t(shown->h));
    if (SDL_ConvertPixels(shown->w, shown->h, shown->format->format, shown->pixels, shown->pitch,
                          SDL_PIXELFORMAT_ARGB8888, back.data(), shown->w * 4) != 0)
        return std::string("cannot read back: ") + SDL_GetError();
    // Channels are compared at the surface's precision.
    const SDL_PixelFormat* f = shown->format;
    const uint32_t mask = (0xFFu >> f->Rloss << f->Rloss) << 16 | (0xFFu >> f->Gloss << f->Gloss) << 8 |
                          (0xFFu >> f->Bloss << f->Bloss);
    std::string first;
    long count = 0;
    for (int y = 0; y < shown->h; ++y) {
        for (int x = 0; x < shown->w; ++x) {
            uint32_t want = 0;  // black around the picture
            if (x >= dx && x < dx + dw && y >= dy && y < dy + dh) {
                const int sx = int((2 * int64_t(x - dx) + 1) * frame.Width() / (2 * int64_t(dw)));
                const int sy = int((2 * int64_t(y - dy) + 1) * frame.Height() / (2 * int64_t(dh)));
                if (sx < frame.Width() && sy < frame.Height()) want = FrameRgb(frame, sx, sy);
            }
            const uint32_t got = back[size_t(y) * size_t(shown->w) + size_t(x)];
            if ((got >> 24) == 0xFF && (got & mask) == (want & mask)) continue;
            if (count++ == 0)
                first = "at (" + std::to_string(x) + ", " + std::to_string(y) + ") shown " + Hex(got, 8) +
                        ", frame " + Hex(want, 6);
        }
    }
    return count == 0 ? std::string() : first + " (" + std::to_string(count) + " pixels differ)";
}

TEST(SdlPresenterSurfaces, EveryWindowFormatShowsTheEnginesFrame) {
    struct FormatRow {
        uint32_t format;
        const char* name;
    };
    // The copy's own formats, then two it leaves to SDL's conversion.
    const FormatRow formats[] = {
        {SDL_PIXELFORMAT_RGB888, "RGB888"},     {SDL_PIXELFORMAT_ARGB8888, "ARGB8888"},
        {SDL_PIXELFORMAT_RGB24, "RGB24"},       {SDL_PIXELFORMAT_BGR24, "BGR24"},
        {SDL_PIXELFORMAT_RGB565, "RGB565"},     {SDL_PIXELFORMAT_ABGR8888, "ABGR8888"},
        {SDL_PIXELFORMAT_RGB555, "RGB555"},
    };
    // Windowed frames take the desktop's depth, full-screen ones 16 bits.
    Surface frame32(80, 60, SurfaceFormat::X8R8G8B8());
    Surface frame16(80, 60, SurfaceFormat::R5G6B5());
    FillPresenterFrame(frame32, 1);
    FillPresenterFrame(frame16, 2);
    const struct {
        const char* name;
        bool scaled;
        int width, height;
    } views[] = {
        {"windowed", false, 80, 60},
        {"windowed, cut by a smaller window", false, 50, 40},
        {"full screen, wider desktop", true, 128, 102},
        {"full screen, taller desktop", true, 101, 100},
        {"full screen, smaller desktop", true, 61, 47},
    };
    for (const FormatRow& format : formats) {
        for (const Surface* frame : {&frame32, &frame16}) {
            for (const auto& v : views) {
                SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, v.width, v.height, 32, format.format);
                ASSERT_NE(window, nullptr) << format.name << ": " << SDL_GetError();
                SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0x12, 0x34, 0x56));
                PictureView view;
                view.scaled = v.scaled;
                const bool shown = SdlPresenter::ShowOn(*frame, window, view);
                EXPECT_TRUE(shown) << format.name << ", " << v.name;
                if (shown) {
                    EXPECT_EQ(ShownDiffers(window, *frame, view), "")
                        << format.name << " window, " << frame->Format().bits << "-bit frame, " << v.name;
                }
                SDL_FreeSurface(window);
            }
        }
    }
}

// A window's real surface (SDL's dummy driver gives windows one), through
// the window and the presenter as the game shows its frames.
TEST(SdlPresenterSurfaces, TheWindowsSurfaceShowsTheFrameWindowedAndFullScreen) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::SdlWindow window;
    ASSERT_TRUE(window.Open()) << window.LastError();
    SdlPresenter presenter(window);
    Surface frame32(80, 60, SurfaceFormat::X8R8G8B8());
    Surface frame16(80, 60, SurfaceFormat::R5G6B5());
    FillPresenterFrame(frame32, 3);
    FillPresenterFrame(frame16, 4);

    ASSERT_TRUE(window.CreateMainWindow("test", true, 80, 60, 0, 0));
    ASSERT_TRUE(presenter.Show(frame32));
    SDL_Surface* surface = SDL_GetWindowSurface(window.Handle());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(ShownDiffers(surface, frame32, window.View()), "") << "windowed";

    ASSERT_TRUE(window.CreateMainWindow("test", false, 80, 60, 0, 0));
    ASSERT_TRUE(presenter.Show(frame16));
    surface = SDL_GetWindowSurface(window.Handle());
    ASSERT_NE(surface, nullptr);
    EXPECT_GT(surface->w, 80);
    EXPECT_EQ(ShownDiffers(surface, frame16, window.View()), "") << "full screen";
    window.DestroyWindows();
}

// The windowed primary takes the desktop's depth as the engine draws it: 16
// bits on a 15- or 16-bit desktop, 32 on every other (a 24-bit desktop,
// packed or not, gets X8R8G8B8, which the copy turns into its format).
TEST(SdlPresenterSurfaces, TheDesktopsDepthIsOneTheEngineDraws) {
    const struct {
        uint32_t format;
        int bits;
    } rows[] = {
        {SDL_PIXELFORMAT_RGB888, 32},   {SDL_PIXELFORMAT_ARGB8888, 32}, {SDL_PIXELFORMAT_ARGB2101010, 32},
        {SDL_PIXELFORMAT_RGB24, 32},    {SDL_PIXELFORMAT_BGR24, 32},    {SDL_PIXELFORMAT_RGB565, 16},
        {SDL_PIXELFORMAT_RGB555, 16},   {SDL_PIXELFORMAT_INDEX8, 32},   {SDL_PIXELFORMAT_UNKNOWN, 32},
    };
    for (const auto& r : rows) EXPECT_EQ(SdlPresenter::DesktopBits(r.format), r.bits) << SDL_GetPixelFormatName(r.format);
}

}  // namespace
