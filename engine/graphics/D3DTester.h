#pragma once
// The 3D hardware self-test, run once per display before it decides whether
// to draw with the render device: identifies the card, checks its video
// memory, consults the card lists beside the program ("vhw.dat" accepts,
// "vhwb.dat" refuses), starts the device on a 100 x 100 target and draws five
// small blending tests whose pixels it reads back and compares. A device
// that passes them then draws a frame of the game's size against the
// software path (the speed trial): a device that is not quicker gets a
// warning, so that the software path is kept. The outcome (failure reason,
// warning, fresh flag) is cached in the settings under "Test3D" while the
// card and the memory limits stay the same, and passes through the demo
// funnel: recorded into a demo, replaced during playback. A device that is
// not there (no renderer on the graphics card) fails the test the same way.
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/DisplayHost.h"
#include "platform/RenderDevice.h"
#include "platform/SettingsStore.h"

namespace Brisk {

// The read-back pixels of the test target (0xAARRGGBB words, row by row).
class D3DTestImage {
public:
    virtual ~D3DTestImage() = default;
    // Frees the pixels and allocates width x height words when both are positive.
    void Resize(int width, int height);

    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

// The "Test3D" key of the settings; a tester without one caches nothing.
class D3DTestStore {
public:
    using Value = platform::SettingsStore::Value;
    virtual ~D3DTestStore() = default;
    virtual bool Read(const std::string& name, Value& out) = 0;
    virtual void Write(const std::string& name, const Value& value) = 0;
};

class D3DTester : public D3DTestRunner {
public:
    class TestException : public std::exception {
    public:
        explicit TestException(std::string message) : mMessage(std::move(message)) {}
        const char* what() const noexcept override { return mMessage.c_str(); }

    private:
        std::string mMessage;
    };

    // One render test: blend, two fills with their draw colours, the
    // expected colour and the texts.
    struct RenderTest {
        platform::BlendMode blend;
        uint32_t firstFill, firstColor;
        bool hasSecond;
        uint32_t secondFill, secondColor;
        uint32_t expected;
        const char* failure;  // null: the test only warns
        const char* warning;
        bool clip;            // alternating columns drawn at (-2, -2)
    };
    static const std::array<RenderTest, 5>& RenderTests();

    // `device` and `store` are not owned; `store` may be null (no key).
    D3DTester(platform::RenderDevice* device, D3DTestStore* store);
    ~D3DTester() override;

    // The demo funnel: `playing` says whether a demo plays; `funnel` passes a
    // value through (recorded, or replaced during playback).
    void SetDemoFunnel(std::function<bool()> playing, std::function<void(std::string&)> funnelText,
                       std::function<void(bool&)> funnelFlag);
    // Total video memory in bytes; false when it cannot be read (the code).
    void SetVideoMemoryQuery(std::function<uint32_t(uint64_t& total)> query) { mVideoMemory = std::move(query); }
    // Where "vhw.dat" and "vhwb.dat" are looked for (default: the working folder).
    void SetCardListFolder(const std::string& folder) { mListFolder = folder; }
    // The speed trial's frame: the size and depth the software path would
    // draw in (default 800 x 600, 16 bits).
    void SetTrialFrame(int width, int height, int bitsPerPixel) {
        mTrialWidth = width;
        mTrialHeight = height;
        mTrialBits = bitsPerPixel;
    }
    // Times one way of drawing the trial's frame: runs `frame` and answers
    // its milliseconds. The default runs it once to warm up, then three
    // times, and answers the quickest on the steady clock.
    using FrameTimer = std::function<double(const std::function<void()>& frame)>;
    void SetFrameTimer(FrameTimer timer) { mFrameTimer = std::move(timer); }

    D3DTestOutcome Run(int minVidMemory, int recommendedVidMemory) override;

    // The steps, public for tests.
    void RunTests();
    bool TestDevice();
    bool RunRenderTests();
    // The speed trial: the device's frame against the software path's; a
    // device that is not quicker leaves the warning SlowerWarning. False
    // when a device call failed (the failure reason tells it).
    bool RunSpeedTrial();
    static std::string SlowerWarning(double deviceMs, double softwareMs);
    bool ReadCachedResults();
    void WriteResults();
    bool CheckCardLists(const std::string& description);
    void ThrowOnDXError(uint32_t result, const std::string& step);
    // Judges the read-back image against a test: "" passes, else the
    // failure text; `warning` gets the test's warning when not uniform.
    static std::string Judge(const D3DTestImage& image, const RenderTest& test, std::string& warning);
    // Whether `description` matches a line of a card list (lines of at most
    // 3999 characters, trimmed, matched case-blind anywhere).
    static bool ListMatches(const std::string& path, const std::string& description, bool& exists);

    const std::string& FailureReason() const { return mFailureReason; }
    const std::string& Warning() const { return mWarning; }
    bool Fresh() const { return mFresh; }
    const std::string& Description() const { return mDescription; }
    const std::array<uint8_t, 16>& DisplayGuid() const { return mGuid; }
    int DriverYear() const { return mDriverYear; }
    // Fixes the driver year instead of reading the driver file's date.
    void SetDriverYear(int year) {
        mDriverYear = year;
        mYearKnown = true;
    }
    const D3DTestImage& ReadBackImage() const { return mImage; }
    // The speed trial's last figures (ms a frame; 0 before it ran).
    double TrialDeviceMs() const { return mTrialDeviceMs; }
    double TrialSoftwareMs() const { return mTrialSoftwareMs; }
    // Reads the device's trial frame back (width x height 0xFFRRGGBB words),
    // after RunSpeedTrial and before anything releases the device.
    bool ReadTrialFrame(std::vector<uint32_t>& pixels);
    // Draws the trial's frame with the software path into `pixels`.
    void DrawSoftwareTrialFrame(std::vector<uint32_t>& pixels);
    void SetLimits(uint32_t minimum, uint32_t recommended) {
        mMinVidMemory = minimum;
        mRecVidMemory = recommended;
    }

private:
    bool RunRenderTest(const RenderTest& test);
    void DrawTestImage(const std::vector<uint32_t>& pixels, float x, float y, uint32_t color);
    void DrawQuad(platform::TextureId texture, float x, float y, int width, int height, uint32_t color);
    void DrawDeviceTrialFrame();
    void CopyPrimary();
    void Release();

    platform::RenderDevice* mDevice;
    D3DTestStore* mStore;
    std::function<bool()> mPlaying;
    std::function<void(std::string&)> mFunnelText;
    std::function<void(bool&)> mFunnelFlag;
    std::function<uint32_t(uint64_t&)> mVideoMemory;
    std::string mListFolder;
    FrameTimer mFrameTimer;
    int mTrialWidth = 800;
    int mTrialHeight = 600;
    int mTrialBits = 16;
    double mTrialDeviceMs = 0;
    double mTrialSoftwareMs = 0;
    platform::TextureId mTrialBackground = 0;
    platform::TextureId mTrialSprite = 0;

    bool mStarted = false;
    platform::TextureId mTexture1 = 0;
    platform::TextureId mTexture2 = 0;
    unsigned mTestFormat = 0;
    std::array<uint8_t, 16> mGuid{};
    std::string mDriver;
    std::string mDescription;
    D3DTestImage mImage;
    std::string mFailureReason;
    std::string mWarning;
    uint32_t mMinVidMemory = 6;
    uint32_t mRecVidMemory = 14;
    bool mResultsToWrite = false;
    bool mFresh = true;
    int mDriverYear = 0;
    bool mYearKnown = false;
};

}  // namespace Brisk
