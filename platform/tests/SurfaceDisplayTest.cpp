/*
 * Tests for Surface (locking, pixel access, stretching Blt, the source colour key, overlapping
 * copies), for SurfaceDisplay (windowed and full-screen modes, surface creation, SwapAndPresent,
 * refusals), and for FakeDisplay (injected failures, call counts, recorded frames). Codes names
 * the shared return codes that every check compares against. Most checks build small Numbered
 * surfaces, so each pixel's source can be read from its value.
 */
#include "platform/SurfaceDisplay.h"

#include <gtest/gtest.h>

#include "platform/RenderDevice.h"
#include "platform/testing/FakeDisplay.h"

using namespace platform;
namespace Codes = platform::DisplayCodes;

namespace {

// A surface whose pixel (x, y) holds a value unique to its place.
SurfacePtr Numbered(int w, int h, const SurfaceFormat& f = SurfaceFormat::X8R8G8B8(), uint32_t base = 0x100) {
    auto s = std::make_shared<Surface>(w, h, f);
    // Value is base + y * w + x, so in a 2x2 surface with base 0x100, pixel (1, 1) holds 0x103.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s->SetPixelAt(x, y, base + uint32_t(y * w + x));
    return s;
}

TEST(Surface, LockGivesTheSamePointerAndPitchEveryTime) {
    Surface s(5, 3, SurfaceFormat::R5G6B5());
    SurfaceLock a, b;
    ASSERT_EQ(s.Lock(a), Codes::kOk);
    // Only one lock can be held at a time, and a second Lock is refused while the first is held.
    EXPECT_EQ(s.Lock(b), Codes::kSurfaceBusy);
    // Five 16-bit pixels take 5 * 2 = 10 bytes per row.
    EXPECT_EQ(a.pitch, 10);
    EXPECT_EQ(a.format.bits, 16);
    ASSERT_EQ(s.Unlock(), Codes::kOk);
    EXPECT_EQ(s.Unlock(), Codes::kNotLocked);
    ASSERT_EQ(s.Lock(b), Codes::kOk);
    EXPECT_EQ(a.pixels, b.pixels);
    s.Unlock();
}

TEST(Surface, BltCopiesStretchesAndHonoursTheSourceKey) {
    SurfacePtr src = Numbered(2, 2);
    Surface dst(4, 4, SurfaceFormat::X8R8G8B8());
    // Doubling reads each source column and row twice.
    ASSERT_EQ(dst.Blt({0, 0, 4, 4}, src.get(), {0, 0, 2, 2}, false), Codes::kOk);
    // Traced: destination (2, 0) maps to source column 2 / 2 = 1 and row 0, which holds 0x100 + 1
    // = 0x101.
    const uint32_t expected[4][4] = {{0x100, 0x100, 0x101, 0x101},
                                     {0x100, 0x100, 0x101, 0x101},
                                     {0x102, 0x102, 0x103, 0x103},
                                     {0x102, 0x102, 0x103, 0x103}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.PixelAt(x, y), expected[y][x]) << x << "," << y;

    // With the key, exactly the key-valued pixels leave the destination alone.
    src->SetColorKey(0x101);
    Surface keyed(2, 2, SurfaceFormat::X8R8G8B8());
    // Fills the destination with a marker value, so that untouched pixels can be told apart from
    // copied ones.
    for (int i = 0; i < 4; ++i) keyed.SetPixelAt(i % 2, i / 2, 0xABCDEF);
    ASSERT_EQ(keyed.Blt({0, 0, 2, 2}, src.get(), {0, 0, 2, 2}, true), Codes::kOk);
    EXPECT_EQ(keyed.PixelAt(0, 0), 0x100u);
    EXPECT_EQ(keyed.PixelAt(1, 0), 0xABCDEFu);
    EXPECT_EQ(keyed.PixelAt(0, 1), 0x102u);
    // Without asking for the key, everything is copied.
    ASSERT_EQ(keyed.Blt({0, 0, 2, 2}, src.get(), {0, 0, 2, 2}, false), Codes::kOk);
    EXPECT_EQ(keyed.PixelAt(1, 0), 0x101u);
}

TEST(Surface, BltRefusals) {
    SurfacePtr src = Numbered(4, 4);
    Surface dst(4, 4, SurfaceFormat::X8R8G8B8());
    Surface narrow(4, 4, SurfaceFormat::R5G6B5());
    // Rects read as left, top, right, bottom with the right and bottom edges excluded. The cases
    // are: the right edge past the 4-wide destination, a negative source left, and a destination
    // of zero width.
    EXPECT_EQ(dst.Blt({0, 0, 5, 4}, src.get(), {0, 0, 4, 4}, false), Codes::kInvalidRect);
    EXPECT_EQ(dst.Blt({0, 0, 4, 4}, src.get(), {-1, 0, 3, 4}, false), Codes::kInvalidRect);
    EXPECT_EQ(dst.Blt({2, 2, 2, 4}, src.get(), {0, 0, 4, 4}, false), Codes::kInvalidRect);
    EXPECT_EQ(dst.Blt({0, 0, 4, 4}, nullptr, {0, 0, 4, 4}, false), Codes::kInvalidParams);
    // A 16-bit destination is refused for a 32-bit source; Blt does no format conversion.
    EXPECT_EQ(narrow.Blt({0, 0, 4, 4}, src.get(), {0, 0, 4, 4}, false), Codes::kInvalidParams);
    SurfaceLock lock;
    dst.Lock(lock);
    // A lock on either the destination or the source makes Blt return busy.
    EXPECT_EQ(dst.Blt({0, 0, 4, 4}, src.get(), {0, 0, 4, 4}, false), Codes::kSurfaceBusy);
    dst.Unlock();
    src->Lock(lock);
    EXPECT_EQ(dst.Blt({0, 0, 4, 4}, src.get(), {0, 0, 4, 4}, false), Codes::kSurfaceBusy);
    src->Unlock();
}

TEST(Surface, OverlappingBltWithinOneSurface) {
    SurfacePtr s = Numbered(4, 4);
    // Moving down and right within one surface must read the original pixels: (3, 3) gets the old
    // (2, 2), 0x100 + 2 * 4 + 2 = 0x10A, not a value the copy has already written.
    ASSERT_EQ(s->Blt({1, 1, 4, 4}, s.get(), {0, 0, 3, 3}, false), Codes::kOk);
    EXPECT_EQ(s->PixelAt(1, 1), 0x100u);
    EXPECT_EQ(s->PixelAt(3, 3), 0x100u + 2 * 4 + 2);
    SurfacePtr t = Numbered(4, 4);
    // Moving up and left: (0, 0) gets the old (1, 1), 0x100 + 4 + 1 = 0x105.
    ASSERT_EQ(t->Blt({0, 0, 3, 3}, t.get(), {1, 1, 4, 4}, false), Codes::kOk);
    EXPECT_EQ(t->PixelAt(0, 0), 0x100u + 4 + 1);
    EXPECT_EQ(t->PixelAt(2, 2), 0x100u + 3 * 4 + 3);
}

TEST(SurfaceDisplay, WindowedAndFullScreenFormats) {
    SurfaceDisplay display;
    display.SetWindowSize(800, 600);
    ASSERT_EQ(display.Open(), Codes::kOk);
    SurfacePtr primary, offscreen, back;
    ASSERT_EQ(display.SetWindowedMode(), Codes::kOk);
    ASSERT_EQ(display.CreateSurface({SurfaceKind::Primary, 0, 0, false}, primary), Codes::kOk);
    EXPECT_EQ(primary->Format(), SurfaceFormat::X8R8G8B8());
    // In windowed mode the primary takes the size given to SetWindowSize.
    EXPECT_EQ(primary->Width(), 800);
    ASSERT_EQ(display.CreateSurface({SurfaceKind::OffscreenSystem, 64, 32, false}, offscreen), Codes::kOk);
    EXPECT_EQ(offscreen->Format(), SurfaceFormat::X8R8G8B8());
    // A windowed primary has no back buffer to flip to.
    EXPECT_EQ(display.BackBuffer(back), Codes::kNotFlippable);
    primary.reset();

    // Full screen: the mode needs the exclusive level; the primary then has
    // the requested depth and a back buffer, and offscreen surfaces follow it.
    EXPECT_EQ(display.SetMode(800, 600, 16), Codes::kNoExclusiveMode);
    ASSERT_EQ(display.TakeFullScreen(), Codes::kOk);
    // SetMode rejects 24 bits even with the exclusive level held; 16 bits is accepted.
    EXPECT_EQ(display.SetMode(800, 600, 24), Codes::kUnsupportedMode);
    ASSERT_EQ(display.SetMode(800, 600, 16), Codes::kOk);
    ASSERT_EQ(display.CreateSurface({SurfaceKind::Primary, 0, 0, false}, primary), Codes::kOk);
    EXPECT_EQ(primary->Format(), SurfaceFormat::R5G6B5());
    ASSERT_EQ(display.BackBuffer(back), Codes::kOk);
    EXPECT_EQ(back->Format(), SurfaceFormat::R5G6B5());
    ASSERT_EQ(display.CreateSurface({SurfaceKind::OffscreenVideo, 8, 8, false}, offscreen), Codes::kOk);
    EXPECT_EQ(offscreen->Format(), SurfaceFormat::R5G6B5());
    EXPECT_EQ(offscreen->Memory(), SurfaceMemory::Video);

    // Flip exchanges the pictures, to the last pixel; each surface keeps its
    // pixel pointer.
    struct Spot {
        int x, y;
    };
    // Two corners and the middle, so the exchange is checked up to the last pixel (799, 599).
    const Spot spots[] = {{0, 0}, {400, 300}, {799, 599}};
    for (const Spot& p : spots) {
        // Different values on front and back, so the exchange can be seen at every spot.
        primary->SetPixelAt(p.x, p.y, uint32_t(0x1111 + p.x));
        back->SetPixelAt(p.x, p.y, uint32_t(0x2222 + p.y));
    }
    const uint8_t* frontPixels = primary->Pixels();
    ASSERT_EQ(display.SwapAndPresent(), Codes::kOk);
    for (const Spot& p : spots) {
        EXPECT_EQ(primary->PixelAt(p.x, p.y), uint32_t(0x2222 + p.y)) << p.x << "," << p.y;
        EXPECT_EQ(back->PixelAt(p.x, p.y), uint32_t(0x1111 + p.x)) << p.x << "," << p.y;
    }
    EXPECT_EQ(primary->Pixels(), frontPixels);
    SurfaceLock lock;
    back->Lock(lock);
    // A locked back buffer blocks the swap.
    EXPECT_EQ(display.SwapAndPresent(), Codes::kSurfaceBusy);
    back->Unlock();
}

TEST(SurfaceDisplay, RefusalsAndStandIns) {
    SurfaceDisplay display;
    SurfacePtr s;
    // Every creation call before Open is refused as not initialized.
    EXPECT_EQ(display.CreateSurface({SurfaceKind::OffscreenSystem, 8, 8, false}, s), Codes::kNotInitialized);
    display.Open();
    EXPECT_EQ(display.CreateSurface({SurfaceKind::OffscreenSystem, 0, 8, false}, s), Codes::kInvalidParams);
    // A zero width and an oversized surface are both refused, and the output pointer stays null.
    EXPECT_EQ(display.CreateSurface({SurfaceKind::OffscreenSystem, 100000, 100000, false}, s),
              Codes::kInvalidParams);
    EXPECT_EQ(s, nullptr);
    // NullRenderDevice never starts 3D and reports kNo3D.
    EXPECT_EQ(platform::NullRenderDevice().Start(800, 600), Codes::kNo3D);

    uint64_t total = 0, free = 0;
    ASSERT_EQ(display.AvailableVideoMemory(total, free), Codes::kOk);
    EXPECT_GT(total, uint64_t(0xFFFFFFFF) >> 4);
    // Free video memory can never exceed the total.
    EXPECT_LE(free, total);
    EXPECT_FALSE(display.Identifier().description.empty());
    // Without a presenter the desktop is 32 bits and its rate unknown.
    int hz = -1;
    EXPECT_FALSE(Succeeded(display.RefreshRate(hz)));
    EXPECT_EQ(display.Desktop().bits, 32);
}

TEST(FakeDisplay, InjectedFailuresAndRecordedCalls) {
    FakeDisplay fake;
    // Set up this way, the first offscreen creation succeeds and the second fails with
    // kOutOfVideoMemory, until Heal clears the injected failure. Primary creation is not counted
    // under this name.
    fake.Fail("CreateOffscreen", Codes::kOutOfVideoMemory, 2);
    fake.Open();
    SurfacePtr a, b, c;
    EXPECT_EQ(fake.CreateSurface({SurfaceKind::Primary, 0, 0, false}, a), Codes::kOk);
    EXPECT_EQ(fake.CreateSurface({SurfaceKind::OffscreenSystem, 4, 4, false}, b), Codes::kOk);
    EXPECT_EQ(fake.CreateSurface({SurfaceKind::OffscreenSystem, 4, 4, false}, c), Codes::kOutOfVideoMemory);
    EXPECT_EQ(c, nullptr);
    fake.Heal("CreateOffscreen");
    EXPECT_EQ(fake.CreateSurface({SurfaceKind::OffscreenSystem, 4, 4, false}, c), Codes::kOk);
    // The count covers all three offscreen calls, including the one that failed.
    EXPECT_EQ(fake.Count("CreateOffscreen"), 3);

    a->SetPixelAt(1, 0, 0xFF00FF);
    ASSERT_EQ(fake.Present(), Codes::kOk);
    ASSERT_EQ(fake.shownFrames.size(), 1u);
    // Pixel (1, 0) begins at byte 4 of the shown frame, so pixels are four bytes wide here. Bytes
    // 4 and 6 hold the two 0xFF channels of 0xFF00FF.
    EXPECT_EQ(fake.shownFrames[0][4], 0xFF);
    EXPECT_EQ(fake.shownFrames[0][6], 0xFF);

    fake.desktop.bits = 24;
    a.reset();
    EXPECT_EQ(fake.CreateSurface({SurfaceKind::Primary, 0, 0, false}, a), Codes::kOk);
    // A primary created after the fake desktop's depth changes takes the new depth.
    EXPECT_EQ(a->Format().bits, 24);
}

}  // namespace
