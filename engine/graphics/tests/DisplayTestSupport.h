#pragma once
// A display on the fake layer for the display and surface-image tests.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "platform/testing/FakeDisplay.h"

// Stands in for the application.
class TestHost : public Brisk::DisplayHost {
public:
    int WantedWidth() const override { return width; }
    int WantedHeight() const override { return height; }
    int WantedBitsPerPixel() const override { return bits; }
    bool WantsAuto3D() const override { return auto3D; }
    bool WantsD3DTest() const override { return runTest; }
    void On3DTestRun() override { ++testRunHooks; }
    void SetRefreshUnusable() override { refreshUnusable = true; }
    bool FlippedToSystemSurface() const override { return systemSurface; }
    Brisk::ImageRegistry* Registry() override { return registry; }

    int width = 64;
    int height = 48;
    int bits = 16;
    bool auto3D = false;
    bool runTest = false;
    bool systemSurface = false;
    int testRunHooks = 0;
    bool refreshUnusable = false;
    Brisk::ImageRegistry* registry = nullptr;
};

// A fake display and the engine display on it; `windowed` gives 32-bit
// X8R8G8B8, full screen 16-bit R5G6B5.
struct DisplayRig {
    explicit DisplayRig(bool windowed, bool init = true) : display(&fake, &host) {
        if (init) result = display.Init(windowed);
    }
    int result = -1;
    platform::FakeDisplay fake;
    TestHost host;
    Brisk::DDInterface display;

    Brisk::DDImage* Screen() { return display.GetScreenImage(); }
    platform::Surface& DrawSurface() { return *display.DrawSurface(); }
    bool Wide() const { return display.mRGBBits == 32; }
};

// An image of the display from 32-bit words.
inline std::unique_ptr<Brisk::DDImage> MakeImage(Brisk::DDInterface* display, int w, int h,
                                                 const std::vector<uint32_t>& words) {
    auto image = std::make_unique<Brisk::DDImage>(display);
    image->SetBits(words.data(), w, h);
    return image;
}

inline std::unique_ptr<Brisk::DDImage> MakeFilled(Brisk::DDInterface* display, int w, int h, uint32_t word) {
    return MakeImage(display, w, h, std::vector<uint32_t>(size_t(w) * size_t(h), word));
}

// Fills a surface with one value.
inline void Paint(platform::Surface& s, uint32_t value) {
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) s.SetPixelAt(x, y, value);
}

// A surface value from 8-bit channels, by keeping the top bits (as surfaces are made).
inline uint32_t Pack(const platform::SurfaceFormat& f, uint32_t r, uint32_t g, uint32_t b) {
    if (f.bits == 32) return (r << 16) | (g << 8) | b;
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

// The 8-bit channels of a surface value (16-bit values widened by shifting).
struct Rgb {
    int r, g, b;
};
inline Rgb Unpack(const platform::SurfaceFormat& f, uint32_t v) {
    if (f.bits == 32) return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
    return {int(((v >> 11) & 0x1F) << 3), int(((v >> 5) & 0x3F) << 2), int((v & 0x1F) << 3)};
}
