// The 3D self-test: its cache, card lists and judge as tables, and its five
// render tests on SDL's software renderer, which must pass with no warning.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <map>

#include "engine/graphics/D3DTester.h"
#include "engine/graphics/tests/ColourTolerance.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "platform/testing/FakeRenderDevice.h"
#include "platform/testing/TempFolder.h"

namespace {

using namespace Brisk;
using Value = D3DTestStore::Value;
using Type = platform::SettingsStore::Type;

// Keeps the tester's cache in a std::map. Read reports an absent name by returning false and
// leaves `out` as it was. Write overwrites any earlier value and counts every call, so a test can
// prove that nothing was cached by checking that `writes` is still 0.
class MapStore : public D3DTestStore {
public:
    bool Read(const std::string& name, Value& out) override {
        auto it = values.find(name);
        if (it == values.end()) return false;
        out = it->second;
        return true;
    }
    void Write(const std::string& name, const Value& value) override {
        values[name] = value;
        ++writes;
    }
    std::map<std::string, Value> values;
    int writes = 0;
};

// Builds a Dword value with every other field left at its default. The cache test uses it to
// overwrite stored entries with numbers the tester did not write.
Value Dword(uint32_t v) {
    Value value;
    value.type = Type::Dword;
    value.dword = v;
    return value;
}

// Allocations made while it lives are not reported as leaks.
struct LeakCheckPause {
#if defined(__SANITIZE_ADDRESS__)
    // With AddressSanitizer, leak reporting is off from construction to destruction, so the pause
    // covers whatever scope holds the object. Built without it, the struct has no members and
    // changes nothing.
    LeakCheckPause() { __lsan_disable(); }
    ~LeakCheckPause() { __lsan_enable(); }
#endif
};

// Video memory query that reports 64 MB (64 << 20 bytes) and returns 0, which the tester takes as
// success. MemoryAndWarnings shows that 4 MB fails and 10 MB only warns, so with this query the
// memory check neither fails nor warns.
uint32_t Memory64MB(uint64_t& total) {
    total = 64ull << 20;
    return 0;
}

// TestDevice has to succeed before RunRenderTests, here and in every other test that runs the
// render tests. A render-test pass also leaves both the failure reason and the warning empty.
TEST(D3DTesterTest, RenderTestsPassOnTheSoftwareRenderer) {
    auto device = platform::SdlRenderDevice::Software();
    ASSERT_TRUE(device->Available());
    D3DTester tester(device.get(), nullptr);
    tester.SetVideoMemoryQuery(Memory64MB);
    tester.SetDriverYear(2023);
    ASSERT_TRUE(tester.TestDevice()) << tester.FailureReason();
    EXPECT_TRUE(tester.RunRenderTests()) << tester.FailureReason();
    EXPECT_EQ(tester.FailureReason(), "");
    EXPECT_EQ(tester.Warning(), "");
    // The clip test's columns prove the half-pixel placement.
    const D3DTestImage& image = tester.ReadBackImage();
    // ReadBackImage holds the last read-back, which is the clip test's. Alpha is masked off, and
    // column 0 must be black and column 1 white, the same alternating pattern that JudgeTolerance
    // builds for its clip row.
    EXPECT_EQ(image.pixels[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixels[1] & 0xFFFFFF, 0xFFFFFFu);
}

// The same on an OpenGL renderer where one exists: SDL's offscreen video
// driver with Mesa gives one without a display.
TEST(D3DTesterTest, RenderTestsPassOnOpenGLWhereOneExists) {
    // Only one video start per process is attempted. If video is already up, the test is skipped
    // rather than starting a second, offscreen driver on top of it.
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "video already started in this process";
    // The GL driver keeps allocations it never frees; they are not ours.
    LeakCheckPause pause;
    if (SDL_VideoInit("offscreen") != 0) GTEST_SKIP() << "no offscreen video driver";
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 100, 100, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_RendererInfo info{};
    // rfind("opengl", 0) == 0 holds only when the renderer's name begins with "opengl". Otherwise,
    // or when no renderer or no info could be had, whatever was created is destroyed in reverse
    // order before the skip.
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0) {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_VideoQuit();
        GTEST_SKIP() << "no OpenGL renderer";
    }
    {
        // This block closes before the renderer and window are destroyed below, so the device and
        // tester built on them go first.
        auto device = platform::SdlRenderDevice::On(renderer);
        D3DTester tester(device.get(), nullptr);
        tester.SetVideoMemoryQuery(Memory64MB);
        tester.SetDriverYear(2023);
        ASSERT_TRUE(tester.TestDevice()) << tester.FailureReason();
        EXPECT_TRUE(tester.RunRenderTests()) << info.name << ": " << tester.FailureReason();
        EXPECT_EQ(tester.Warning(), "") << info.name;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_VideoQuit();
}

// Entry 0 of RenderTests() is judged here as the alpha test and entry 4 as the clip test. Each
// alpha row fills a 100 x 100 image with `all` and then puts `odd` at (3, 3). The second row adds
// 27 to blue: 27² = 729 is within 768. The third row adds 28: 28² = 784 is beyond 768, so the
// blend fails. A single differing pixel only warns that the test is not uniform.
TEST(D3DTesterTest, JudgeTolerance) {
    const D3DTester::RenderTest& alpha = D3DTester::RenderTests()[0];
    const D3DTester::RenderTest& clip = D3DTester::RenderTests()[4];
    const struct {
        uint32_t all, odd;  // every pixel, and pixel (3, 3)
        bool clipTest;
        const char* failure;
        const char* warning;
    } rows[] = {
        {0x7F007F, 0x7F007F, false, "", ""},
        {0x7F007F + 27, 0x7F007F + 27, false, "", ""},  // 729 in one channel
        {0x7F007F + 28, 0x7F007F + 28, false, "Alpha blend Not Supported", ""},
        {0x7F007F, 0x7F0080, false, "", "Alpha blend test not uniform."},
        {0xFFFFFF, 0xFFFFFF, true, "", "Clip problem detected."},  // only warns
    };
    for (const auto& r : rows) {
        D3DTestImage image;
        image.Resize(100, 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                image.pixels[size_t(y * 100 + x)] = 0xFF000000 | (r.clipTest ? ((x & 1) ? 0xFFFFFF : 0) : r.all);
        // In the clip row, column 0 alternates as black, and this white pixel 0 breaks the pattern
        // where it starts. The test expects only a warning from it.
        if (r.clipTest) image.pixels[0] = 0xFFFFFFFF;
        else image.pixels[3 * 100 + 3] = 0xFF000000 | r.odd;
        std::string warning;
        // Judge returns the failure text, empty on a pass, and hands any warning back through its
        // out parameter.
        EXPECT_EQ(D3DTester::Judge(image, r.clipTest ? clip : alpha, warning), r.failure) << std::hex << r.all;
        EXPECT_EQ(warning, r.warning) << std::hex << r.all;
    }
}

// Every check builds a fresh tester on the same folder, so only the files written so far decide
// the answer. With neither list present, year 2001 is refused and 2002 accepted.
TEST(D3DTesterTest, CardLists) {
    platform::TempFolder folder;
    // std::ofstream truncates, so each write replaces the whole file. The second vhwb.dat write
    // therefore drops the "radeon" line.
    auto write = [&](const char* name, const std::string& text) { std::ofstream(folder.Path() / name) << text; };
    auto check = [&](const std::string& description, int year) {
        D3DTester tester(nullptr, nullptr);
        tester.SetCardListFolder(folder.Path().string());
        tester.SetDriverYear(year);
        return tester.CheckCardLists(description);
    };
    // Neither list: the driver year, or a vendor word.
    EXPECT_FALSE(check("Generic Card", 2001));
    EXPECT_TRUE(check("Generic Card", 2002));
    EXPECT_TRUE(check("NVIDIA GeForce", 2001));
    EXPECT_TRUE(check("ATI Rage", 2001));
    EXPECT_FALSE(check("Card by ATI", 2001));  // no blank after it
    // vhw.dat decides alone when present; empty lines match nothing.
    write("vhw.dat", "\n   \n  Radeon 9  \r\n");
    // The line "  Radeon 9  \r\n" matches "my radeon 9800", so blanks and the carriage return are
    // trimmed and case is ignored. The blank lines before it match nothing.
    EXPECT_TRUE(check("my radeon 9800", 2001));
    // Once vhw.dat exists, a description it does not list is refused even with a driver year of
    // 2030 and a known vendor word.
    EXPECT_FALSE(check("NVIDIA GeForce", 2030));
    // vhwb.dat refuses first, even what vhw.dat accepts.
    write("vhwb.dat", "radeon\n");
    EXPECT_FALSE(check("RADEON 9800", 2030));
    // A line of 5000 characters counts as two pieces of at most 3999.
    write("vhwb.dat", std::string(3999, 'x') + "tail\n");
    // The line is 3999 'x' followed by "tail", 4003 characters in all. The refusal shows that
    // "tail" is matched as a piece of its own, and case is ignored.
    EXPECT_FALSE(check("my radeon 9 TAIL", 2001));
    // Neither piece of the vhwb.dat line is in this description, so vhw.dat's "radeon 9" decides
    // and accepts it.
    EXPECT_TRUE(check("my radeon 9 card", 2001));
}

// `device` and `store` are declared before `tester`, so both exist when the tester is constructed
// with their addresses. Reordering these members would hand it unbuilt objects.
class CacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        device.available = true;
        device.identity.description = "Test card";
        tester.SetVideoMemoryQuery(Memory64MB);
        tester.SetDriverYear(2023);
    }
    platform::FakeRenderDevice device;
    MapStore store;
    D3DTester tester{&device, &store};
};

// The first run tests the device and writes the cache. FailureReason is stored with its
// terminating NUL, and DisplayGUID is stored as 16 bytes. In each later row, a tester that finds
// the cache valid never starts the device.
TEST_F(CacheTest, ValidCacheIsReusedAndChangesRetest) {
    // The fake device draws nothing, so the first render test fails; that
    // result is cached like a success.
    const D3DTestOutcome first = tester.Run(6, 14);
    EXPECT_TRUE(first.fresh);
    EXPECT_EQ(first.failureReason, "Alpha blend Not Supported");
    EXPECT_EQ(store.values["FailureReason"].text, std::string("Alpha blend Not Supported") + '\0');
    EXPECT_EQ(store.values["DisplayGUID"].bytes.size(), 16u);

    const struct {
        const char* name;
        Value value;
        bool cached;
    } rows[] = {
        {"", Value(), true},
        {"Version", Dword(1), false},
        {"MinVidMemory", Dword(7), false},
        {"DisplayGUID", [] { Value v; v.type = Type::Binary; v.bytes.assign(15, 0); return v; }(), false},
        {"Warning", Value(), false},  // removed below
    };
    // Each row starts from the first run's cache, so one row's change cannot carry into the next.
    // The row with an empty name changes nothing and must be served from the cache.
    const auto saved = store.values;
    for (const auto& r : rows) {
        store.values = saved;
        if (std::string(r.name) == "Warning") store.values.erase("Warning");
        else if (*r.name) store.values[r.name] = r.value;
        D3DTester again(&device, &store);
        again.SetVideoMemoryQuery(Memory64MB);
        again.SetDriverYear(2023);
        const int starts = device.starts;
        const D3DTestOutcome outcome = again.Run(6, 14);
        EXPECT_EQ(device.starts == starts, r.cached) << r.name;
        EXPECT_EQ(outcome.fresh, !r.cached) << r.name;
        // Whether the run was cached or fresh, Version is left at 2, even after the row that set
        // it to 1.
        EXPECT_EQ(store.values["Version"].dword, 2u) << r.name;  // rewritten
    }
}

// With no store, every Run tests the device afresh; this first one starts it once. The second half
// fails Start on the fixture's tester, whose store must see no write, so a device error never
// becomes a cached outcome.
TEST_F(CacheTest, NoKeyTestsEveryTimeAndDeviceErrorsAreNotCached) {
    D3DTester noKey(&device, nullptr);
    noKey.SetVideoMemoryQuery(Memory64MB);
    EXPECT_TRUE(noKey.Run(6, 14).fresh);
    EXPECT_EQ(device.starts, 1);

    device.failing = {"Start"};
    const D3DTestOutcome outcome = tester.Run(6, 14);
    EXPECT_EQ(outcome.failureReason, "DXError - CreateDevice: DSERR_GENERIC");
    EXPECT_EQ(store.writes, 0);
}

// `memory` turns a byte count into a video memory query that reports it and succeeds. Each tester
// has no store, so each row tests afresh. Past the memory check, the fake device fails the alpha
// test, which is why the last two rows still fail.
TEST_F(CacheTest, MemoryAndWarnings) {
    auto memory = [](uint64_t total) {
        return [total](uint64_t& out) {
            out = total;
            return 0u;
        };
    };
    const struct {
        uint64_t bytes;
        const char* failure;
        const char* warning;
    } rows[] = {
        {4ull << 20, "Not enough video memory.", ""},
        {10ull << 20, "Alpha blend Not Supported", "Low video memory."},
        {(4ull << 30) - 1, "Alpha blend Not Supported", ""},  // near 4 GB: no wrap
    };
    for (const auto& r : rows) {
        D3DTester t(&device, nullptr);
        t.SetVideoMemoryQuery(memory(r.bytes));
        t.SetDriverYear(2023);
        const D3DTestOutcome outcome = t.Run(6, 14);
        EXPECT_EQ(outcome.failureReason, r.failure) << r.bytes;
        EXPECT_EQ(outcome.warning, r.warning) << r.bytes;
    }
}

// The outcome passes the demo funnel as failure reason, warning, fresh flag:
// recorded in that order, and replaced in that order during playback, where
// the device is not touched.
TEST_F(CacheTest, OutcomePassesTheDemoFunnelInOrder) {
    // Records first and then plays back with the same store. The funnel's first function reports
    // playback, the second receives each text in turn (failure, then warning), and the third
    // receives the fresh flag. In playback the texts arrive empty because the device is never run,
    // and they are replaced by the recorded ones.
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "recording");
        std::vector<std::string> seen;
        std::vector<std::string> recorded = {"recorded failure", "recorded warning"};
        D3DTester t(&device, &store);
        t.SetVideoMemoryQuery(Memory64MB);
        t.SetDriverYear(2001);  // an unknown card: a warning as well as the failure
        t.SetDemoFunnel([playing] { return playing; },
                        [&](std::string& text) {
                            seen.push_back(text);
                            // The first text call gets recorded[0] (the failure) and the second
                            // gets recorded[1] (the warning), so the order in which Run funnels
                            // its texts matters.
                            if (playing) text = recorded[seen.size() - 1];
                        },
                        [&](bool& fresh) {
                            seen.push_back(fresh ? "fresh" : "cached");
                            if (playing) fresh = false;
                        });
        const int starts = device.starts;
        // The calls are cleared so that the playback branch can prove there was not one device
        // call.
        device.calls.clear();
        const D3DTestOutcome outcome = t.Run(6, 14);
        if (playing) {
            EXPECT_EQ(device.starts, starts);
            EXPECT_TRUE(device.calls.empty());
            EXPECT_EQ(seen, (std::vector<std::string>{"", "", "fresh"}));
            EXPECT_EQ(outcome.failureReason, "recorded failure");
            EXPECT_EQ(outcome.warning, "recorded warning");
            EXPECT_FALSE(outcome.fresh);
        } else {
            EXPECT_EQ(seen, (std::vector<std::string>{"Alpha blend Not Supported", "Unsupported video card: Test card",
                                                      "fresh"}));
            EXPECT_EQ(outcome.failureReason, "Alpha blend Not Supported");
        }
    }
}

// Without a device that can be used the test fails at once, and that
// outcome goes through the cache and the demo funnel like any other.
TEST_F(CacheTest, NoUsableDeviceIsAnOutcomeLikeAnyOther) {
    // With the device unavailable, each run funnels three values: two texts and one flag. The
    // second run comes from the cache, is not fresh, and still passes the funnel. The device is
    // never started in either run.
    device.available = false;
    int funnelled = 0;
    auto run = [&] {
        D3DTester t(&device, &store);
        t.SetDemoFunnel([] { return false; }, [&](std::string&) { ++funnelled; }, [&](bool&) { ++funnelled; });
        return t.Run(6, 14);
    };
    const D3DTestOutcome first = run();
    EXPECT_EQ(first.failureReason, "No 3D device available.");
    EXPECT_TRUE(first.fresh);
    EXPECT_EQ(funnelled, 3);
    EXPECT_EQ(store.values["FailureReason"].text, std::string("No 3D device available.") + '\0');
    const D3DTestOutcome second = run();
    EXPECT_EQ(second.failureReason, "No 3D device available.");
    EXPECT_FALSE(second.fresh);
    EXPECT_EQ(funnelled, 6);
    EXPECT_EQ(device.starts, 0);
}

// The failure and warning texts of the device set-up, one step failing or
// missing at a time.
TEST_F(CacheTest, FailureAndWarningTexts) {
    // Each row sets the fixture device's formats and its failing call, overwriting both, so no
    // fault carries into the next row. The row without a memory query shows that a tester with
    // none set warns "GetAvailableVidMem failed" but goes on to the render tests.
    const unsigned argb = platform::TextureFormats::kA8R8G8B8, argb4 = platform::TextureFormats::kA4R4G4B4,
                   rgb565 = platform::TextureFormats::kR5G6B5;
    const struct {
        const char* name;
        unsigned formats;
        const char* failing;
        bool noMemory;
        const char* failure;
        const char* warning;
    } rows[] = {
        {"16-bit alpha only", argb4 | rgb565, "", false, "Alpha blend Not Supported",
         "A8R8G8B8 texture format not supported."},
        {"no alpha format", rgb565, "", false, "A4R4G4B4 and A8R8G8B8 texture formats not supported.",
         "A8R8G8B8 texture format not supported."},
        {"memory unknown", argb, "", true, "Alpha blend Not Supported", "GetAvailableVidMem failed: DDERR_UNSUPPORTED"},
        {"texture refused", argb, "CreateTexture", false, "DXError - CreateSurface (TextureSurface1): DSERR_GENERIC", ""},
        {"frame refused", argb, "BeginFrame", false, "DXError - : DSERR_GENERIC", ""},
        {"read-back refused", argb, "ReadPixels", false, "DXError - CopyPrimary Lock: DSERR_GENERIC", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        device.caps.formats = r.formats;
        device.failing = {r.failing};
        D3DTester t(&device, nullptr);
        if (!r.noMemory) t.SetVideoMemoryQuery(Memory64MB);
        t.SetDriverYear(2023);
        const D3DTestOutcome outcome = t.Run(6, 14);
        EXPECT_EQ(outcome.failureReason, r.failure);
        EXPECT_EQ(outcome.warning, r.warning);
    }
}

// A device on SDL's software renderer with one fault of its own at a time:
// each render test names the blending it found wrong, or warns.
class FaultyDevice : public platform::RenderDevice {
public:
    // Every call goes to a software SDL device. Only SetBlend, Draw and ReadPixels change what
    // passes through, each according to the public fault fields below.
    FaultyDevice() : mDevice(platform::SdlRenderDevice::Software()) {}
    // What each blend mode (Blend, Add, AddOne) is drawn with.
    platform::BlendMode blendAs[3] = {platform::BlendMode::Blend, platform::BlendMode::Add, platform::BlendMode::AddOne};
    bool opaqueVertices = false;               // the vertex colour's alpha left out
    bool unevenRead = false;                   // one read-back pixel a step off
    bool clipShift = false;                    // what starts left of the target drawn a pixel to the right

    bool Available() const override { return true; }
    uint32_t Start(int w, int h) override { return mDevice->Start(w, h); }
    void Stop() override { mDevice->Stop(); }
    platform::RenderCaps Caps() const override { return mDevice->Caps(); }
    platform::RenderIdentity Identity() const override { return mDevice->Identity(); }
    uint32_t BeginFrame() override { return mDevice->BeginFrame(); }
    uint32_t EndFrame() override { return mDevice->EndFrame(); }
    uint32_t Clear(uint32_t argb) override { return mDevice->Clear(argb); }
    uint32_t CreateTexture(int w, int h, unsigned f, platform::TextureId& out) override {
        return mDevice->CreateTexture(w, h, f, out);
    }
    uint32_t UploadTexture(platform::TextureId t, const void* texels, int pitch) override {
        return mDevice->UploadTexture(t, texels, pitch);
    }
    void ReleaseTexture(platform::TextureId t) override { mDevice->ReleaseTexture(t); }
    uint32_t SetTexture(platform::TextureId t) override { return mDevice->SetTexture(t); }
    // The mode actually used is looked up in blendAs by int(mode), so the table's order has to
    // follow the enum's values.
    uint32_t SetBlend(platform::BlendMode mode) override {
        return mDevice->SetBlend(blendAs[int(mode)]);
    }
    // The vertices are copied because the input is const. A clip shift moves the whole primitive
    // one pixel right, and it applies only when the first vertex starts left of x = -1.
    uint32_t Draw(platform::Primitive p, const platform::RenderVertex* v, int n) override {
        std::vector<platform::RenderVertex> copy(v, v + n);
        const bool shift = clipShift && n > 0 && v[0].x < -1.0f;
        for (auto& x : copy) {
            if (opaqueVertices) x.color |= 0xFF000000u;
            if (shift) x.x += 1.0f;
        }
        return mDevice->Draw(p, copy.data(), n);
    }
    uint32_t ReadPixels(uint32_t* argb, int w, int h, int pitch) override {
        const uint32_t result = mDevice->ReadPixels(argb, w, h, pitch);
        // The pitch is in bytes, so pitch / 4 is the number of words in a row. Flipping the low
        // bit of (3, 3) makes one channel differ by 1, enough to warn as in JudgeTolerance without
        // failing. Images of 3 x 3 or smaller are left alone.
        if (unevenRead && w > 3 && h > 3) argb[3 * (pitch / 4) + 3] ^= 1;
        return result;
    }

private:
    std::unique_ptr<platform::SdlRenderDevice> mDevice;
};

// Each row builds a fresh device with one fault. RunRenderTests must return true exactly when no
// failure is expected, so a row that only warns still passes.
TEST(D3DTesterTest, RenderTestFailuresAndWarnings) {
    const struct {
        const char* name;
        std::function<void(FaultyDevice&)> fault;
        const char* failure;
        const char* warning;
    } rows[] = {
        {"none", [](FaultyDevice&) {}, "", ""},
        {"blend drawn as an add", [](FaultyDevice& d) { d.blendAs[int(platform::BlendMode::Blend)] = platform::BlendMode::Add; },
         "Alpha blend Not Supported", ""},
        // The additive test adds the source whole (one/one), the alpha-add
        // test by its alpha: each finds only its own mode wrong.
        {"one/one drawn as a blend",
         [](FaultyDevice& d) { d.blendAs[int(platform::BlendMode::AddOne)] = platform::BlendMode::Blend; },
         "Additive blend not supported.", ""},
        {"alpha/one drawn as a blend",
         [](FaultyDevice& d) { d.blendAs[int(platform::BlendMode::Add)] = platform::BlendMode::Blend; },
         "AlphaAdd blend not supported.", ""},
        {"vertex alpha left out", [](FaultyDevice& d) { d.opaqueVertices = true; },
         "AlphaModulated blend not supported.", ""},
        {"uneven read-back", [](FaultyDevice& d) { d.unevenRead = true; }, "",
         "AlphaModulated blend test not uniform."},
        {"clipped a pixel off", [](FaultyDevice& d) { d.clipShift = true; }, "", "Clip problem detected."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        FaultyDevice device;
        r.fault(device);
        D3DTester tester(&device, nullptr);
        tester.SetVideoMemoryQuery(Memory64MB);
        tester.SetDriverYear(2023);
        ASSERT_TRUE(tester.TestDevice()) << tester.FailureReason();
        EXPECT_EQ(tester.RunRenderTests(), std::string(r.failure).empty());
        EXPECT_EQ(tester.FailureReason(), r.failure);
        EXPECT_EQ(tester.Warning(), r.warning);
    }
}

// The speed trial keeps the device only when its frame is the quicker one.
TEST(D3DTesterTest, SpeedTrialKeepsTheDeviceOnlyWhenItIsQuicker) {
    // The timer runs each frame it is given and reports the row's times, the device's first. An
    // equal time counts as slower, as the third row shows. Times appear in the warning with two
    // decimals, and none of the rows fails.
    const struct {
        double device, software;
        const char* warning;
    } rows[] = {
        {1.0, 2.5, ""},
        {2.5, 1.0, "3D drawing is slower than software drawing (2.50 ms a frame against 1.00 ms)."},
        {1.5, 1.5, "3D drawing is slower than software drawing (1.50 ms a frame against 1.50 ms)."},
    };
    for (const auto& r : rows) {
        auto device = platform::SdlRenderDevice::Software();
        D3DTester tester(device.get(), nullptr);
        tester.SetVideoMemoryQuery(Memory64MB);
        tester.SetDriverYear(2023);
        tester.SetTrialFrame(160, 120, 32);
        int timed = 0;
        tester.SetFrameTimer([&](const std::function<void()>& frame) {
            frame();
            return timed++ == 0 ? r.device : r.software;  // the device's frame is timed first
        });
        const D3DTestOutcome outcome = tester.Run(6, 14);
        EXPECT_EQ(timed, 2);
        EXPECT_EQ(outcome.failureReason, "");
        EXPECT_EQ(outcome.warning, r.warning);
    }
}

// Both sides of the trial draw the same frame: the device's read back and
// the software path's agree within the self-test's tolerance.
TEST(D3DTesterTest, SpeedTrialDrawsTheSameFrameOnBothPaths) {
    // Order of steps: TestDevice, RunRenderTests, RunSpeedTrial, then ReadTrialFrame for the
    // device's picture and DrawSoftwareTrialFrame for the software one.
    auto device = platform::SdlRenderDevice::Software();
    D3DTester tester(device.get(), nullptr);
    tester.SetVideoMemoryQuery(Memory64MB);
    tester.SetDriverYear(2023);
    tester.SetTrialFrame(320, 240, 32);
    tester.SetFrameTimer([](const std::function<void()>& frame) {
        frame();
        return 1.0;
    });
    ASSERT_TRUE(tester.TestDevice());
    ASSERT_TRUE(tester.RunRenderTests());
    ASSERT_TRUE(tester.RunSpeedTrial()) << tester.FailureReason();
    std::vector<uint32_t> drawn, software;
    ASSERT_TRUE(tester.ReadTrialFrame(drawn));
    tester.DrawSoftwareTrialFrame(software);
    ASSERT_EQ(drawn.size(), software.size());
    int worst = 0;
    EXPECT_EQ(PixelsBeyondTolerance(drawn, software, worst), 0) << "worst " << worst;
    // For 320 x 240, size / 2 = 38400 is the start of row 120, and adding 160 gives the centre
    // pixel (160, 120). It is compared with the top-left pixel.
    EXPECT_NE(software[0], software[software.size() / 2 + 160]);  // not one colour
}

}  // namespace
