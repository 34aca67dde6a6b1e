/*
 * Tests a display layer running on a fake platform layer: error-code names, start-up in windowed
 * and full-screen modes, a failure injected at each start-up step, refresh-rate limits, clean-up,
 * the 3D self-test decision, presenting, and the software cursor. Most tests build a DisplayRig
 * that holds the fake, a TestHost and a DDInterface. They inject faults with Fail and Heal, and
 * read the recorded platform calls through Count, calls and shownFrames. The cursor tests keep
 * their own copy of the composed frame and build the expected primary by laying the cursor image
 * over it. Any pixel left behind by an earlier cursor position then shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <atomic>
#include <string>
#include <thread>

#include "engine/graphics/DXErrorName.h"
#include "engine/graphics/tests/DisplayTestSupport.h"

using namespace Brisk;
using platform::FakeDisplay;
using platform::Surface;
namespace Codes = platform::DisplayCodes;

namespace {

// ---------------------------------------------------------------- error names

TEST(DXErrorName, FixedCodesAndUnknownCodes) {
    // Each row pairs a code with the text DXErrorName must give. Codes without a name come back as
    // lowercase hexadecimal with no leading zeros, so 0x1 gives "1" and 0 gives "0".
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x88760091, "DDERR_INVALIDPIXELFORMAT"}, {0x887601C2, "DDERR_SURFACELOST"},
        {0x8876024C, "DDERR_IMPLICITLYCREATED"},  {0x8876024D, "DDERR_NOTPALETTIZED"},
        {0x88780096, "DSERR_BUFFERLOST"},         {0x80004001, "DDERR_UNSUPPORTED"},
        {0x80004002, "DSERR_NOINTERFACE"},        {0x80004005, "DSERR_GENERIC"},
        {0x80040110, "DSERR_NOAGGREGATION"},      {0x800401F0, "DDERR_NOTINITIALIZED"},
        {0x8007000E, "E_OUTOFMEMORY"},            {0x80070057, "DDERR_INVALIDPARAMS"},
        {0, "0"},                                 {0x88760999, "88760999"},
        {0x1, "1"},                               {0xFFFFFFFF, "ffffffff"},
        // Each name at the code the DirectX 7 headers define, across the range.
        {0x88760005, "DDERR_ALREADYINITIALIZED"}, {0x887600AA, "DDERR_NO3D"},
        {0x8876017C, "DDERR_OUTOFVIDEOMEMORY"},   {0x88760246, "DDERR_NOTFLIPPABLE"},
        {0x887602BB, "DDERR_DEVICEDOESNTOWNSURFACE"}, {0x887602BC, "D3DERR_BADMAJORVERSION"},
        {0x887602D0, "D3DERR_TEXTURE_NO_SUPPORT"}, {0x88760800, "D3DERR_INVALIDVERTEXFORMAT"},
        {0x88760836, "D3DERR_NOTINBEGINSTATEBLOCK"}, {0x8878000A, "DSERR_ALLOCATED"},
        {0x887800AA, "DSERR_UNINITIALIZED"},
        // Named by the headers but not in the table: hexadecimal.
        {0x88760242, "88760242"},                 {0x887602C6, "887602c6"},
    };
    // Printing the code in hexadecimal on failure identifies which row went wrong.
    for (const auto& c : cases) EXPECT_EQ(DXErrorName(c.code), c.name) << std::hex << c.code;
    // 7 generic, 106 display, 70 3D and 10 sound names, each with its own code.
    EXPECT_EQ(DXErrorNameCount(), 193u);
}

// Every constant the display layer reports through Codes must map to a name, so error text built
// from these codes never falls back to bare hexadecimal.
TEST(DXErrorName, EveryCodeOfTheDisplayLayerHasItsName) {
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {Codes::kUnsupported, "DDERR_UNSUPPORTED"},       {Codes::kGeneric, "DSERR_GENERIC"},
        {Codes::kNotInitialized, "DDERR_NOTINITIALIZED"}, {Codes::kOutOfMemory, "E_OUTOFMEMORY"},
        {Codes::kInvalidParams, "DDERR_INVALIDPARAMS"},   {Codes::kInvalidPixelFormat, "DDERR_INVALIDPIXELFORMAT"},
        {Codes::kSurfaceLost, "DDERR_SURFACELOST"},       {Codes::kInvalidRect, "DDERR_INVALIDRECT"},
        {Codes::kInvalidMode, "DDERR_INVALIDMODE"},       {Codes::kNoExclusiveMode, "DDERR_NOEXCLUSIVEMODE"},
        {Codes::kSurfaceBusy, "DDERR_SURFACEBUSY"},       {Codes::kNotLocked, "DDERR_NOTLOCKED"},
        {Codes::kNotFlippable, "DDERR_NOTFLIPPABLE"},     {Codes::kNoClipperAttached, "DDERR_NOCLIPPERATTACHED"},
        {Codes::kNo3D, "DDERR_NO3D"},                     {Codes::kUnsupportedMode, "DDERR_UNSUPPORTEDMODE"},
        {Codes::kOutOfVideoMemory, "DDERR_OUTOFVIDEOMEMORY"},
    };
    for (const auto& c : cases) EXPECT_EQ(DXErrorName(c.code), c.name);
}

// ---------------------------------------------------------------- initialisation

TEST(Display, WindowedIs32BitAndFullScreen16Bit) {
    // The one-argument rig runs Init itself and keeps its return in result. Windowed mode gives
    // 32-bit pixels with 8-bit channels at shifts 16, 8 and 0.
    DisplayRig windowed(true);
    ASSERT_EQ(windowed.result, RESULT_OK) << windowed.display.GetLastError();
    const DDInterface& w = windowed.display;
    EXPECT_TRUE(w.IsInitialized());
    EXPECT_EQ(w.mRGBBits, 32);
    EXPECT_EQ(w.mRedMask, 0x00FF0000u);
    EXPECT_EQ(w.mRedBits + w.mGreenBits + w.mBlueBits, 24);
    EXPECT_EQ(w.mRedShift, 16);
    EXPECT_EQ(w.mGreenShift, 8);
    EXPECT_EQ(w.mBlueShift, 0);
    // A saturation table has 2^(bits+1)-1 entries, so it can index the sum of two channel values:
    // 2*256-1 = 511 for 8-bit channels.
    EXPECT_EQ(w.SaturationTable(0).size(), 511u);
    ASSERT_NE(windowed.Screen(), nullptr);
    // In windowed mode the screen image draws straight into the draw surface, and there is no back
    // buffer.
    EXPECT_EQ(windowed.Screen()->CurrentSurface(), w.DrawSurface().get());
    EXPECT_EQ(windowed.Screen()->mWidth, 64);
    EXPECT_FALSE(windowed.Screen()->HasTrans());
    EXPECT_EQ(w.BackBuffer(), nullptr);

    // Full screen uses R5G6B5 and an attached back buffer.
    DisplayRig full(false);
    ASSERT_EQ(full.result, RESULT_OK) << full.display.GetLastError();
    const DDInterface& f = full.display;
    EXPECT_EQ(f.mRGBBits, 16);
    EXPECT_EQ(f.mRedBits, 5);
    EXPECT_EQ(f.mGreenBits, 6);
    EXPECT_EQ(f.mBlueBits, 5);
    EXPECT_EQ(f.mRedShift, 11);
    EXPECT_EQ(f.mGreenShift, 5);
    EXPECT_EQ(f.mBlueShift, 0);
    // The table sizes are 2*32-1 = 63 for the 5-bit channels and 2*64-1 = 127 for green. In the
    // green table, index 100 clamps to the maximum 63, while 40 passes through unchanged.
    EXPECT_EQ(f.SaturationTable(0).size(), 63u);
    EXPECT_EQ(f.SaturationTable(1).size(), 127u);
    EXPECT_EQ(f.SaturationTable(2).size(), 63u);
    EXPECT_EQ(f.SaturationTable(1)[100], 63);
    EXPECT_EQ(f.SaturationTable(1)[40], 40);
    ASSERT_NE(f.BackBuffer(), nullptr);
    EXPECT_EQ(f.DrawSurface()->Format(), platform::SurfaceFormat::R5G6B5());
}

// Each case fails one named fake step on its nth call. The rows for windowed mode show that
// start-up makes three offscreen surfaces in order: draw surface, old cursor area, new cursor
// area. The last-error text is the failing operation followed by the DXErrorName of the injected
// code.
TEST(Display, EachFailingStepGivesItsResultAndText) {
    struct Case {
        bool windowed;
        const char* step;
        int nth;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {true, "Open", 1, RESULT_DD_CREATE_FAIL, "DirectDrawCreateEx: DSERR_GENERIC"},
        {true, "CheckOpen", 1, RESULT_DD_CREATE_FAIL, "QueryrInterface IID_IDirectDraw: DSERR_GENERIC"},
        {true, "CreatePrimary", 1, RESULT_SURFACE_FAIL, "CreateSurface Windowed Primary: DSERR_GENERIC"},
        {true, "CreateOffscreen", 1, RESULT_SURFACE_FAIL, "CreateSurface Windowed DrawSurface: DSERR_GENERIC"},
        {true, "MakeClip", 1, RESULT_FAIL, "CreateClipper Windowed: DSERR_GENERIC"},
        {true, "CreateOffscreen", 2, RESULT_SURFACE_FAIL, "CreateSurface OldCursorArea: DSERR_GENERIC"},
        {true, "CreateOffscreen", 3, RESULT_SURFACE_FAIL, "CreateSurface NewCursorArea: DSERR_GENERIC"},
        {false, "TakeFullScreen", 1, RESULT_EXCLUSIVE_FAIL, "SetCooperativeLevel FullScreen: DSERR_GENERIC"},
        {false, "SetMode", 1, RESULT_DISPCHANGE_FAIL, "SetDisplayMode FullScreen: DSERR_GENERIC"},
        {false, "CreatePrimary", 1, RESULT_SURFACE_FAIL, "CreateSurface FullScreen Primary: DSERR_GENERIC"},
        {false, "BackBuffer", 1, RESULT_SURFACE_FAIL, "GetAttachedSurface: DSERR_GENERIC"},
        {false, "CreateOffscreen", 1, RESULT_SURFACE_FAIL, "CreateSurface FullScreen DrawSurface: DSERR_GENERIC"},
        {false, "MakeClip", 1, RESULT_FAIL, "CreateClipper FullScreen: DSERR_GENERIC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.nth));
        // A fresh rig for each case keeps one case's fault from leaking into the next, and Init is
        // called explicitly here.
        DisplayRig rig(c.windowed, false);
        rig.fake.Fail(c.step, Codes::kGeneric, c.nth);
        EXPECT_EQ(rig.display.Init(c.windowed), c.result);
        EXPECT_EQ(rig.display.GetLastError(), c.text);
        EXPECT_FALSE(rig.display.IsInitialized());
        // Nothing is presented and no image surface can be made.
        EXPECT_FALSE(rig.display.Redraw());
        EXPECT_EQ(rig.fake.Count("Present") + rig.fake.Count("SwapAndPresent"), 0);
        platform::SurfacePtr s;
        EXPECT_EQ(rig.display.MakeImageSurface(4, 4, false, s), Codes::kNotInitialized);
        auto image = MakeFilled(&rig.display, 4, 4, 0xFF102030);
        EXPECT_FALSE(image->EnsureSurface());
        // The next attempt, with the fault gone, succeeds.
        rig.fake.Heal(c.step);
        EXPECT_EQ(rig.display.Init(c.windowed), RESULT_OK) << rig.display.GetLastError();
    }
}

// A colour depth the windowed primary cannot use stops Init before any primary surface is kept.
TEST(Display, ColourDepthAndPlainCreation) {
    // A 24-bit desktop refuses the windowed primary.
    DisplayRig deep(true, false);
    deep.fake.desktop.bits = 24;
    EXPECT_EQ(deep.display.Init(true), RESULT_INVALID_COLORDEPTH);
    EXPECT_EQ(deep.display.Primary(), nullptr);

    // Without the extended entry the plain one is used; its failure is told
    // only after the self-test has run.
    DisplayRig plain(true, false);
    // With hasOpen false, Init falls back to OpenBasic. A later Count("Open") of 0 proves the
    // extended entry is never tried.
    plain.fake.hasOpen = false;
    plain.host.runTest = true;
    plain.fake.Fail("OpenBasic", Codes::kOutOfMemory);
    EXPECT_EQ(plain.display.Init(true), RESULT_DD_CREATE_FAIL);
    EXPECT_EQ(plain.display.GetLastError(), "DirectDrawCreate: E_OUTOFMEMORY");
    // The self-test result exists even though creation failed, so the test runs before the
    // creation failure is returned.
    EXPECT_TRUE(plain.display.HasD3DTestResult());
    plain.fake.Heal("OpenBasic");
    EXPECT_EQ(plain.display.Init(true), RESULT_OK);
    EXPECT_EQ(plain.fake.Count("Open"), 0);
}

// An unknown rate or one below 60 becomes 60, and one above 100 becomes 100. The milliseconds are
// 1000 divided by the rate, truncated: 1000/75 gives 13 and 1000/60 gives 16. The host is told the
// rate is unusable whenever the reported value was unknown or had to be clamped; exactly 60 and
// 100 are accepted.
TEST(Display, RefreshRateIsKeptTo60To100) {
    struct Case {
        bool known;
        int hz;
        int rate;
        int ms;
        bool unusable;
    };
    const Case cases[] = {{false, 0, 60, 16, true}, {true, 50, 60, 16, true},  {true, 60, 60, 16, false},
                          {true, 75, 75, 13, false}, {true, 100, 100, 10, false}, {true, 120, 100, 10, true}};
    for (const Case& c : cases) {
        DisplayRig rig(true, false);
        rig.fake.frequencyKnown = c.known;
        rig.fake.desktop.refreshRate = c.hz;
        ASSERT_EQ(rig.display.Init(true), RESULT_OK);
        EXPECT_EQ(rig.display.GetRefreshRate(), c.rate) << c.hz;
        EXPECT_EQ(rig.display.GetMillisPerRefresh(), c.ms) << c.hz;
        EXPECT_EQ(rig.host.refreshUnusable, c.unusable) << c.hz;
    }
}

// Clearing the call log first leaves only the calls made by Cleanup: windowed mode is restored
// before the platform display is closed.
TEST(Display, CleanupReleasesAndRestoresTheNormalLevel) {
    DisplayRig rig(false);
    ASSERT_EQ(rig.result, RESULT_OK);
    rig.fake.calls.clear();
    rig.display.Cleanup();
    EXPECT_FALSE(rig.display.IsInitialized());
    EXPECT_EQ(rig.display.GetScreenImage(), nullptr);
    EXPECT_EQ(rig.display.Primary(), nullptr);
    ASSERT_EQ(rig.fake.calls.size(), 2u);
    EXPECT_EQ(rig.fake.calls[0], "SetWindowedMode");
    EXPECT_EQ(rig.fake.calls[1], "Close");
    EXPECT_FALSE(rig.display.Redraw());
    // A second clean-up has nothing left to release.
    rig.display.Cleanup();
    // The second Cleanup adds no Close, and Init still works after clean-up.
    EXPECT_EQ(rig.fake.Count("Close"), 1);
    EXPECT_EQ(rig.display.Init(true), RESULT_OK);
}

// ---------------------------------------------------------------- 3D decision

class ScriptedTester : public D3DTestRunner {
public:
    // Returns a fixed outcome and counts each run through a counter the test owns, so the test can
    // check how often the self-test ran.
    explicit ScriptedTester(D3DTestOutcome o, int* runs) : outcome(std::move(o)), runs(runs) {}
    D3DTestOutcome Run(int, int) override {
        ++*runs;
        return outcome;
    }
    D3DTestOutcome outcome;
    int* runs;
};

// fresh means the outcome comes from a new run rather than a cached one, and only fresh runs reach
// the host hook. Auto 3D turns 3D on after a clean pass. A failure always turns it off. A fresh
// warning turns it off. A cached warning with auto 3D does not turn it on, and without auto 3D it
// leaves the flag as it was.
TEST(Display, SelfTestDecidesThe3DFlagOnce) {
    struct Case {
        bool auto3D;
        bool fresh;
        const char* failure;
        const char* warning;
        bool start3D;
        bool expect3D;
    };
    const Case cases[] = {
        {true, true, "", "", false, true},         // passed: 3D on
        {true, false, "", "", false, true},        // cached pass
        {true, true, "bad", "", true, false},      // failure: off
        {false, false, "", "warn", true, true},    // cached warning, no auto: unchanged
        {true, true, "", "warn", true, false},     // fresh warning: off
        {true, false, "", "warn", false, false},   // cached warning, auto: not turned on
    };
    for (const Case& c : cases) {
        int runs = 0;
        DisplayRig rig(true, false);
        rig.host.auto3D = c.auto3D;
        rig.host.runTest = true;
        rig.display.Set3D(c.start3D);
        // The runner is installed before Init and handed over as a unique_ptr, so the display owns
        // it.
        rig.display.SetD3DTestRunner(std::make_unique<ScriptedTester>(D3DTestOutcome{c.fresh, c.failure, c.warning}, &runs));
        const int result = rig.display.Init(true);
        EXPECT_EQ(rig.display.Is3D(), c.expect3D) << c.failure << "/" << c.warning;
        EXPECT_EQ(rig.host.testRunHooks, c.fresh ? 1 : 0);
        // The layer has no 3D device: in 3D the start fails with result 7,
        // and the application retries without 3D; the test does not run again.
        if (c.expect3D) {
            // The fake layer reports no 3D interface, so a display that chose 3D must fail here
            // and then start without it.
            EXPECT_EQ(result, RESULT_3D_FAIL);
            EXPECT_EQ(rig.display.GetLastError(), "3D init error: QueryInterface IID_IDirect3D7: DDERR_NO3D");
            rig.display.Set3D(false);
            EXPECT_EQ(rig.display.Init(true), RESULT_OK);
        } else {
            EXPECT_EQ(result, RESULT_OK);
        }
        // The extra Init and a run count of 1 show the self-test decision is made once per
        // display, however many times it restarts.
        EXPECT_EQ(rig.display.Init(true), RESULT_OK);
        EXPECT_EQ(runs, 1);
    }
    // Neither automatic 3D nor the test asked for: no test at all.
    DisplayRig quiet(true);
    EXPECT_FALSE(quiet.display.HasD3DTestResult());
}

// ---------------------------------------------------------------- presenting

// Fills a surface with values unique to each pixel, offset by `seed`.
void Numbered(Surface& s, uint32_t seed) {
    // The mask keeps values within the pixel width: 24 bits for 32-bit formats, 16 otherwise. For
    // example, seed 5 at pixel (2, 1) gives 5 + 131 + 14 = 150.
    const uint32_t mask = s.Format().bits == 32 ? 0xFFFFFF : 0xFFFF;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) s.SetPixelAt(x, y, (seed + uint32_t(y * 131 + x * 7)) & mask);
}

// Only a's size is walked, so b must be at least as large.
bool SameSurface(const Surface& a, const Surface& b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelAt(x, y) != b.PixelAt(x, y)) return false;
    return true;
}

// Windowed redraws use Present and full-screen ones use SwapAndPresent. Either way, exactly one
// frame is shown per redraw.
TEST(Display, RedrawPresentsTheDrawSurface) {
    for (bool windowed : {true, false}) {
        DisplayRig rig(windowed);
        ASSERT_EQ(rig.result, RESULT_OK);
        Numbered(rig.DrawSurface(), 5);
        ASSERT_TRUE(rig.display.Redraw());
        EXPECT_TRUE(SameSurface(*rig.display.Primary(), rig.DrawSurface()));
        EXPECT_EQ(rig.fake.Count("SwapAndPresent"), windowed ? 0 : 1);
        ASSERT_EQ(rig.fake.shownFrames.size(), 1u);
    }
    // Full screen behind a system dialog: one blit, no flip.
    DisplayRig dialog(false);
    // With the host's system-surface flag set, full screen copies to the primary instead of
    // flipping.
    dialog.host.systemSurface = true;
    Numbered(dialog.DrawSurface(), 9);
    ASSERT_TRUE(dialog.display.Redraw());
    EXPECT_EQ(dialog.fake.Count("SwapAndPresent"), 0);
    EXPECT_TRUE(SameSurface(*dialog.display.Primary(), dialog.DrawSurface()));

    // A failed present is reported and leaves the display initialized.
    DisplayRig lost(true);
    // The error text names the mode, and for full screen also the flip.
    lost.fake.Fail("Present", Codes::kSurfaceLost);
    EXPECT_FALSE(lost.display.Redraw());
    EXPECT_EQ(lost.display.GetLastError(), "Redraw Windowed: DDERR_SURFACELOST");
    EXPECT_TRUE(lost.display.IsInitialized());
    DisplayRig lostFlip(false);
    lostFlip.fake.Fail("SwapAndPresent", Codes::kSurfaceLost);
    EXPECT_FALSE(lostFlip.display.Redraw());
    EXPECT_EQ(lostFlip.display.GetLastError(), "Redraw FullScreen Flip: DDERR_SURFACELOST");
}

// ---------------------------------------------------------------- software cursor

// An opaque cursor with transparent corners, smaller than the area and of odd size.
std::unique_ptr<MemoryImage> CursorImage(int w, int h) {
    // The pixel words carry alpha in the top byte; the four corners have alpha 0. Red grows with x
    // and blue with y, so (2, 1) is 0xFF320045.
    std::vector<uint32_t> words(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
            words[size_t(y * w + x)] = corner ? 0 : 0xFF000000u | uint32_t(0x20 + x * 9) << 16 | uint32_t(0x40 + y * 5);
        }
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->SetBits(words.data(), w, h);
    return image;
}

// The frame with the cursor standing at (x, y).
std::vector<uint32_t> Expected(const Surface& frame, const MemoryImage& cursor, int x, int y) {
    std::vector<uint32_t> out;
    for (int py = 0; py < frame.Height(); ++py)
        for (int px = 0; px < frame.Width(); ++px) out.push_back(frame.PixelAt(px, py));
    // The cursor is centred in a 64 by 64 area around (x, y). An 11-wide, 7-high cursor at (20,
    // 20) starts at 20-32+26 = 14 across and 20-32+28 = 16 down.
    const int left = x - 32 + (64 - cursor.mWidth) / 2, top = y - 32 + (64 - cursor.mHeight) / 2;
    for (int cy = 0; cy < cursor.mHeight; ++cy)
        for (int cx = 0; cx < cursor.mWidth; ++cx) {
            const int px = left + cx, py = top + cy;
            const uint32_t word = cursor.Bits()[cy * cursor.mWidth + cx];
            // Pixels off the frame and fully transparent ones leave the frame pixel as it was.
            if (px < 0 || py < 0 || px >= frame.Width() || py >= frame.Height() || (word >> 24) == 0) continue;
            // Pack turns the 8-bit channels into the frame's own pixel format.
            out[size_t(py * frame.Width() + px)] =
                Pack(frame.Format(), (word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
        }
    return out;
}

std::vector<uint32_t> Contents(const Surface& s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) out.push_back(s.PixelAt(x, y));
    return out;
}

TEST(Display, SoftwareCursorLeavesNoTrails) {
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        DisplayRig rig(windowed);
        ASSERT_EQ(rig.result, RESULT_OK);
        auto cursor = CursorImage(11, 7);
        // Setting the same image a second time reports no change.
        EXPECT_TRUE(rig.display.SetSoftwareCursorImage(cursor.get()));
        EXPECT_FALSE(rig.display.SetSoftwareCursorImage(cursor.get()));
        // A fixed seed makes the random walk the same on every run, so a failing step can be
        // reproduced.
        std::srand(7);
        // A copy of the frame as composed, to compare against.
        Surface frame(rig.DrawSurface().Width(), rig.DrawSurface().Height(), rig.DrawSurface().Format());
        int x = 20, y = 20;
        for (int step = 0; step < 160; ++step) {
            const int kind = std::rand() % 10;
            // Step 0 always recomposes, so the draw surface and the reference frame start out
            // equal.
            if (kind == 0 || step == 0) {
                Numbered(rig.DrawSurface(), uint32_t(step * 977));
                Numbered(frame, uint32_t(step * 977));
                rig.display.MoveSoftwareCursor(x, y);  // stored; the present draws it
                ASSERT_TRUE(rig.display.Redraw());
                // The composed frame itself carries no cursor afterwards.
                ASSERT_EQ(Contents(rig.DrawSurface()), Contents(frame));
            } else {
                // Small overlapping steps, jumps, and places at and beyond the edges.
                if (kind < 6) {
                    x += std::rand() % 21 - 10;
                    y += std::rand() % 21 - 10;
                } else {
                    // Jumps range over -20..83 across and -20..67 down, reaching 20 pixels past
                    // each edge of a 64 by 48 area.
                    x = std::rand() % (64 + 40) - 20;
                    y = std::rand() % (48 + 40) - 20;
                }
                rig.display.MoveSoftwareCursor(x, y);
            }
            // After every move, even one with no present, the primary must equal the frame with
            // the cursor at its latest place only. The old cursor must have been erased.
            ASSERT_EQ(Contents(*rig.display.Primary()), Expected(frame, *cursor, x, y)) << "step " << step;
        }
        // Once the walk ends, the drawn position has caught up with the last wanted one.
        int dx, dy;
        rig.display.GetDrawnCursorPosition(dx, dy);
        EXPECT_EQ(dx, x);
        EXPECT_EQ(dy, y);
        // Removing the cursor restores exactly the frame pixels it covered.
        rig.display.RemoveSoftwareCursor();
        EXPECT_EQ(Contents(*rig.display.Primary()), Contents(frame));
    }
}

// One thread moves the cursor without pause while the main thread composes, presents and shows
// cursor changes, exercising the display's locking between the two.
TEST(Display, CursorThreadAndPresentsTogether) {
    DisplayRig rig(true);
    auto cursor = CursorImage(13, 9);
    rig.display.SetSoftwareCursorImage(cursor.get());
    Surface frame(64, 48, rig.DrawSurface().Format());
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        // Positions run from -8 to 71 across and -6 to 53 down, so the cursor also crosses the
        // edges.
        for (int i = 0; !stop.load(); ++i) rig.display.MoveSoftwareCursor(i % 80 - 8, (i * 7) % 60 - 6);
    });
    for (int frameNo = 0; frameNo < 200; ++frameNo) {
        // Composing needs no display lock: the cursor thread keeps off the draw surface.
        Numbered(rig.DrawSurface(), uint32_t(frameNo * 31));
        rig.display.Redraw();
        rig.display.ShowCursorChanges();
    }
    stop = true;
    mover.join();
    // With the mover joined, a fixed frame and two moves give a known end state to compare.
    Numbered(rig.DrawSurface(), 1);
    Numbered(frame, 1);
    rig.display.MoveSoftwareCursor(30, 20);
    ASSERT_TRUE(rig.display.Redraw());
    rig.display.MoveSoftwareCursor(33, 22);
    EXPECT_EQ(Contents(*rig.display.Primary()), Expected(frame, *cursor, 33, 22));
    EXPECT_EQ(Contents(rig.DrawSurface()), Contents(frame));
}

// A layer whose present gives the cursor thread a chance to move the cursor.
class MovingDuringPresent : public FakeDisplay {
public:
    // On the first present after display is set, the cursor is moved from inside Present. This
    // stands in for the cursor thread acting in the middle of a present.
    uint32_t Present() override {
        if (display && !moved) {
            moved = true;
            display->MoveSoftwareCursor(40, 30);
        }
        return FakeDisplay::Present();
    }
    DDInterface* display = nullptr;
    bool moved = false;
};

TEST(Display, CursorMovedDuringAPresentIsDrawnByTheNext) {
    MovingDuringPresent fake;
    TestHost host;
    DDInterface display(&fake, &host);
    ASSERT_EQ(display.Init(true), RESULT_OK);
    // The hook stays inactive until this pointer is set, so presents made during Init are
    // unaffected.
    fake.display = &display;
    auto cursor = CursorImage(5, 5);
    display.SetSoftwareCursorImage(cursor.get());
    display.MoveSoftwareCursor(10, 10);
    Paint(*display.DrawSurface(), 0x123456);
    ASSERT_TRUE(display.Redraw());
    int x, y;
    display.GetDrawnCursorPosition(x, y);
    EXPECT_EQ(x, 10);  // the move only stored the wanted place
    display.GetWantedCursorPosition(x, y);
    EXPECT_EQ(x, 40);
    // The next present draws the cursor at the place stored during the last one.
    ASSERT_TRUE(display.Redraw());
    display.GetDrawnCursorPosition(x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    // A 5 by 5 cursor at (40, 30) covers 37..41 across and 27..31 down, so (40, 30) is an opaque
    // pixel. The old place at (10, 10) shows the painted colour again.
    EXPECT_NE(display.Primary()->PixelAt(40, 30), 0x123456u);
    EXPECT_EQ(display.Primary()->PixelAt(10, 10), 0x123456u);
}

TEST(Display, NoCursorImageNoCursor) {
    DisplayRig rig(true);
    Paint(rig.DrawSurface(), 0x010203);
    ASSERT_TRUE(rig.display.Redraw());
    // With no image set, a move draws nothing and the primary stays a plain copy of the draw
    // surface.
    rig.display.MoveSoftwareCursor(20, 20);
    EXPECT_FALSE(rig.display.IsCursorDrawn());
    EXPECT_EQ(Contents(*rig.display.Primary()), Contents(rig.DrawSurface()));
    // Turning an image off takes the drawn cursor away at the next move.
    auto cursor = CursorImage(9, 9);
    rig.display.SetSoftwareCursorImage(cursor.get());
    rig.display.MoveSoftwareCursor(21, 20);
    EXPECT_TRUE(rig.display.IsCursorDrawn());
    EXPECT_TRUE(rig.display.SetSoftwareCursorImage(nullptr));
    rig.display.MoveSoftwareCursor(22, 20);
    EXPECT_FALSE(rig.display.IsCursorDrawn());
    EXPECT_EQ(Contents(*rig.display.Primary()), Contents(rig.DrawSurface()));
    // The cursor thread's changes are shown by the main thread.
    const size_t shown = rig.fake.shownFrames.size();
    rig.display.ShowCursorChanges();
    EXPECT_EQ(rig.fake.shownFrames.size(), shown + 1);
    rig.display.ShowCursorChanges();
    EXPECT_EQ(rig.fake.shownFrames.size(), shown + 1);
}

}  // namespace
