/*
 * Decides whether the 3D device may draw the game and records why not. It checks that a device
 * exists, identifies it by a hash of its texts, checks video memory, and reuses stored results
 * when the store holds the same version, memory limits and hash. Otherwise it starts the device on
 * a small target and runs a table of blend and clipping tests, reading back and judging the drawn
 * pixels. It then times a game-sized frame on the device against the software display. Run gives
 * the outcome; RunTests writes fresh results to the store except after a failed device call,
 * releases the device, and passes its texts to the funnel callbacks.
 */
#include "engine/graphics/D3DTester.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/DXErrorName.h"
#include "engine/graphics/ImageTextureSet.h"
#include "platform/SurfaceDisplay.h"

namespace Brisk {

using platform::BlendMode;
using platform::Succeeded;
namespace TF = platform::TextureFormats;

namespace {

// Stored as "Version"; stored results under any other value are ignored, and the device is tested
// again.
constexpr uint32_t kVersion = 2;
// Side of the square render target that the render tests draw to and read back.
constexpr int kTarget = 100;
// Side of each render test texture and of the quads drawn with it.
constexpr int kTile = 64;
// Largest squared RGB distance Judge accepts between a read pixel and its expected colour: 768 is,
// for example, each of the three channels off by 16 (3 x 256).
constexpr int kTolerance = 768;
// ListMatches checks a line longer than this many bytes in pieces of this length, each piece as
// its own entry.
constexpr size_t kLinePiece = 3999;

std::string Lower(std::string s) {
    // The cast to unsigned char keeps bytes above 127 valid arguments to tolower.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips leading and trailing whitespace, including the carriage return of a line that ended in CR
// LF; an all-blank string gives an empty one.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// FNV-1a over the bytes of text, starting from the given seed: each byte is folded in by
// exclusive-or, then multiplied by the 64-bit FNV prime, wrapping modulo 2^64.
uint64_t Fnv(const std::string& text, uint64_t seed) {
    uint64_t h = seed;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

// Year of the file's last change in local time, or 0 for an empty path, a file stat cannot reach,
// or a time localtime_r cannot convert; CheckCardLists treats 0 as an old driver.
int FileYear(const std::string& path) {
    if (path.empty()) return 0;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return 0;
    struct tm when;
    const time_t t = info.st_mtime;
    if (!localtime_r(&t, &when)) return 0;
    return when.tm_year + 1900;
}

// ---- the speed trial's frame: an opaque picture tiled over the whole
// frame, then soft sprites, every other one added and tinted, as the game's
// screens draw a background and the pieces over it.
constexpr int kTrialTile = 256;
constexpr int kTrialSprite = 64;
constexpr int kTrialSprites = 100;

// Fully opaque 256 x 256 picture whose red rises with x, green with y, and blue is x XOR y, so
// horizontal neighbours differ in red and vertical ones in green.
std::vector<uint32_t> TrialTilePixels() {
    std::vector<uint32_t> px(size_t(kTrialTile) * kTrialTile);
    for (int y = 0; y < kTrialTile; ++y)
        for (int x = 0; x < kTrialTile; ++x)
            px[size_t(y) * kTrialTile + size_t(x)] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x ^ y) & 0xFF);
    return px;
}

// Round sprite of one colour (0xF0D080 under its alpha) whose alpha falls linearly from the centre
// to 0 at radius 32. The centre pixel (31, 31) sits 0.707 pixels out, so r = 0.022 and alpha =
// 249; the corners are fully clear.
std::vector<uint32_t> TrialSpritePixels() {
    std::vector<uint32_t> px(size_t(kTrialSprite) * kTrialSprite);
    const double half = kTrialSprite / 2.0;
    for (int y = 0; y < kTrialSprite; ++y)
        for (int x = 0; x < kTrialSprite; ++x) {
            const double r = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
            const uint32_t a = r >= 1 ? 0 : uint32_t(255 * (1 - r));
            px[size_t(y) * kTrialSprite + size_t(x)] = a << 24 | 0x00F0D080u;
        }
    return px;
}

// One copy in the trial frame: a sprite or a background tile, its top-left corner, its tint, and
// whether it is added instead of blended.
struct TrialDraw {
    bool sprite;
    int x, y;
    uint32_t color;  // 0xAARRGGBB
    bool additive;
};

// First come the tiles, row by row, covering the frame with whole 256-pixel tiles: 640 x 480 takes
// 3 x 2 = 6, the right and bottom ones running past the edge. Then come 100 sprites centred on
// pseudo-random points, so they may hang over any edge.
std::vector<TrialDraw> TrialDraws(int width, int height) {
    std::vector<TrialDraw> draws;
    for (int y = 0; y < height; y += kTrialTile)
        for (int x = 0; x < width; x += kTrialTile) draws.push_back({false, x, y, 0xFFFFFFFFu, false});
    // A linear congruential generator with a fixed seed, so every call, on the device and in
    // software, yields the same list.
    uint32_t state = 7;
    auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        // A range below 1 is taken as 1, which gives 0 instead of a division by zero.
        return int((state >> 8) % uint32_t(std::max(range, 1)));
    };
    for (int i = 0; i < kTrialSprites; ++i) {
        const int x = next(width) - kTrialSprite / 2, y = next(height) - kTrialSprite / 2;
        // Odd sprites are added with a tint of alpha 0xC8; even ones are blended untinted.
        const bool added = (i & 1) != 0;
        draws.push_back({true, x, y, added ? 0xC8FFC878u : 0xFFFFFFFFu, added});
    }
    return draws;
}

// Splits an 0xAARRGGBB word and passes red, green, blue, then alpha to Color's constructor.
Color ColorOf(uint32_t argb) {
    return Color(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24));
}

// The software path's own display for the trial, in the depth it would draw
// in; its pictures join no registry of the application.
class TrialHost : public DisplayHost {
public:
    TrialHost(int width, int height, int bits) : mWidth(width), mHeight(height), mBits(bits) {}
    int WantedWidth() const override { return mWidth; }
    int WantedHeight() const override { return mHeight; }
    int WantedBitsPerPixel() const override { return mBits; }
    ImageRegistry* Registry() override { return nullptr; }

private:
    int mWidth, mHeight, mBits;
};

// Runs frame once untimed, then three timed runs, and returns the fastest in milliseconds, so one
// slow run does not decide the result.
double BestOfThree(const std::function<void()>& frame) {
    frame();  // textures made, caches built
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Sums the squared differences of the low three bytes (blue, green, red); alpha is ignored. For
// example, 0x7F007F against 0x80007F gives 1.
int SquaredDistance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

}  // namespace

// Pixels are zeroed and sized width x height; a zero or negative side leaves them empty, while
// width and height still take the given values.
void D3DTestImage::Resize(int w, int h) {
    pixels.clear();
    width = w;
    height = h;
    if (w > 0 && h > 0) pixels.assign(size_t(w) * size_t(h), 0);
}

// One row per render test, run in this order; each row ends with its failure text, its warning
// text and the clip flag. The last row checks clipping: Judge builds its own striped expectation
// for it, and turns its null failure text into an empty one.
const std::array<D3DTester::RenderTest, 5>& D3DTester::RenderTests() {
    static const std::array<RenderTest, 5> tests = {{
        {BlendMode::Blend, 0xFF0000FF, 0xFFFFFFFF, true, 0x80FF0000, 0xFFFFFFFF, 0x7F007F, "Alpha blend Not Supported",
         "Alpha blend test not uniform.", false},
        {BlendMode::AddOne, 0xFF404040, 0xFFFFFFFF, true, 0xFF404040, 0xFFFFFFFF, 0x808080,
         "Additive blend not supported.", "Additive blend test not uniform.", false},
        {BlendMode::Add, 0xFF404040, 0xFFFFFFFF, true, 0x80808080, 0xFFFFFFFF, 0x808080,
         "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform.", false},
        {BlendMode::Blend, 0xFF0000FF, 0xFFFFFFFF, true, 0xFFFF0000, 0x80FFFFFF, 0x7F007F,
         "AlphaModulated blend not supported.", "AlphaModulated blend test not uniform.", false},
        {BlendMode::Blend, 0, 0xFFFFFFFF, false, 0, 0, 0, nullptr, "Clip problem detected.", true},
    }};
    return tests;
}

// device may be null: TestDevice then fails with its own text, and Release does nothing.
D3DTester::D3DTester(platform::RenderDevice* device, D3DTestStore* store) : mDevice(device), mStore(store) {}

D3DTester::~D3DTester() { Release(); }

// Stores the callbacks RunTests uses: the first decides whether to skip testing, and the other two
// receive the failure text, the warning and the freshness flag.
void D3DTester::SetDemoFunnel(std::function<bool()> playing, std::function<void(std::string&)> funnelText,
                              std::function<void(bool&)> funnelFlag) {
    mPlaying = std::move(playing);
    mFunnelText = std::move(funnelText);
    mFunnelFlag = std::move(funnelFlag);
}

// Negative memory limits count as 0 megabytes. The outcome carries the texts and freshness as
// RunTests left them, whether they came from this run, from the store, or from an earlier run when
// testing was skipped.
D3DTestOutcome D3DTester::Run(int minVidMemory, int recommendedVidMemory) {
    SetLimits(uint32_t(std::max(minVidMemory, 0)), uint32_t(std::max(recommendedVidMemory, 0)));
    RunTests();
    D3DTestOutcome outcome;
    outcome.failureReason = mFailureReason;
    outcome.warning = mWarning;
    outcome.fresh = mFresh;
    return outcome;
}

void D3DTester::RunTests() {
    // While mPlaying is set and answers true, nothing is tested, and the texts already held are
    // passed on unchanged.
    if (!(mPlaying && mPlaying())) {
        mResultsToWrite = false;
        // Render tests run only on a started device, and the speed trial runs only when every
        // render test passed.
        if (TestDevice()) {
            if (RunRenderTests()) RunSpeedTrial();
        } else if (!mResultsToWrite) {
            D3DTestStore::Value stored;
            mFresh = !(mStore && mStore->Read("FailureReason", stored));
            mResultsToWrite = true;
        }
        // A failed device call may be passing (another program holding the
        // card, a driver reset): it is not cached, so the next start tests again.
        const bool passing = mFailureReason.rfind("DXError - ", 0) == 0;
        if (mResultsToWrite && !passing) WriteResults();
        Release();
    }
    // The callbacks run even when testing was skipped.
    if (mFunnelText) mFunnelText(mFailureReason);
    if (mFunnelText) mFunnelText(mWarning);
    if (mFunnelFlag) mFunnelFlag(mFresh);
}

// RunTests looks for the "DXError - " prefix to leave such a failure out of the store.
void D3DTester::ThrowOnDXError(uint32_t result, const std::string& step) {
    if (Succeeded(result)) return;
    throw TestException("DXError - " + step + ": " + DXErrorName(result));
}

bool D3DTester::TestDevice() {
    // Calls Release first, so a repeated call starts from a stopped device without textures.
    Release();
    // Unless mYearKnown is set, the driver year is recomputed below from the driver file, and it
    // stays 0 when the test stops earlier.
    if (!mYearKnown) mDriverYear = 0;
    try {
        if (!mDevice) {
            mFailureReason = "No DirectDrawCreateEx";
            return false;
        }
        // No renderer on the graphics card (none at all, or one that draws
        // on the processor): nothing to identify or test.
        if (!mDevice->Available()) {
            mFailureReason = "No 3D device available.";
            return false;
        }
        // Identification: the renderer's texts, and a 128-bit hash of them.
        const platform::RenderIdentity id = mDevice->Identity();
        mDescription = id.description;
        mDriver = id.driver;
        // Two FNV-1a hashes, with the texts in opposite orders and different seeds, fill the 16
        // bytes, each lowest byte first; a change to either text almost surely gives a different
        // stored DisplayGUID.
        const uint64_t a = Fnv(mDescription + '\n' + mDriver, 0xCBF29CE484222325ull);
        const uint64_t b = Fnv(mDriver + '\n' + mDescription, 0x84222325CBF29CE4ull);
        for (int i = 0; i < 8; ++i) {
            mGuid[size_t(i)] = uint8_t(a >> (8 * i));
            mGuid[size_t(8 + i)] = uint8_t(b >> (8 * i));
        }
        // Video memory, with the desktop's share added, in 64 bits.
        uint64_t total = 0;
        // Without a memory callback the code is kUnsupported, which only warns and skips the
        // memory checks.
        const uint32_t memory = mVideoMemory ? mVideoMemory(total) : platform::DisplayCodes::kUnsupported;
        if (!Succeeded(memory)) {
            mWarning = "GetAvailableVidMem failed: " + DXErrorName(memory);
        } else {
            // Bytes of the desktop image, added to the reported total before converting to
            // megabytes: 32 bits at 1024 x 768 gives 4 x 786432 bytes, or 3 MiB. Negative fields
            // count as 0.
            const uint64_t desktop = uint64_t(std::max(id.desktopBits, 0) / 8) * uint64_t(std::max(id.desktopWidth, 0)) *
                                     uint64_t(std::max(id.desktopHeight, 0));
            // Shifting by 20 rounds down to whole megabytes.
            const uint64_t megabytes = (total + desktop) >> 20;
            if (megabytes < mMinVidMemory) {
                mFailureReason = "Not enough video memory.";
                return false;
            }
            if (megabytes < mRecVidMemory) mWarning = "Low video memory.";
        }
        // A store hit ends the test with the stored texts; the false answer keeps RunTests from
        // running the render tests.
        if (ReadCachedResults()) return false;
        // From here on the results are written, since the store did not match.
        mResultsToWrite = true;
        if (!mYearKnown) mDriverYear = FileYear(mDriver);
        // An unlisted card only warns; the tests still decide.
        if (!CheckCardLists(mDescription)) mWarning = "Unsupported video card: " + mDescription;

        // The 100 x 100 target that the render tests draw on and CopyPrimary reads back into
        // mImage.
        ThrowOnDXError(mDevice->Start(kTarget, kTarget), "CreateDevice");
        mStarted = true;
        mImage.Resize(kTarget, kTarget);
        const unsigned formats = mDevice->Caps().formats;
        if (!(formats & TF::kA8R8G8B8)) {
            mWarning = "A8R8G8B8 texture format not supported.";
            if (!(formats & TF::kA4R4G4B4)) {
                mFailureReason = "A4R4G4B4 and A8R8G8B8 texture formats not supported.";
                return false;
            }
        }
        // The 32-bit format is preferred; the 16-bit one is a fallback that already carries a
        // warning.
        mTestFormat = (formats & TF::kA8R8G8B8) ? TF::kA8R8G8B8 : TF::kA4R4G4B4;
        ThrowOnDXError(mDevice->CreateTexture(kTile, kTile, mTestFormat, mTexture1), "CreateSurface (TextureSurface1)");
        ThrowOnDXError(mDevice->CreateTexture(kTile, kTile, mTestFormat, mTexture2), "CreateSurface (TextureSurfacd2)");
        return true;
    } catch (const TestException& e) {
        mFailureReason = e.what();
        return false;
    }
}

// Every key must be present, with its type and value equal to this run's; any miss leaves mFresh
// true, and the device is tested again. Only a full match loads the texts and clears mFresh.
bool D3DTester::ReadCachedResults() {
    mFresh = true;
    if (!mStore) return false;
    D3DTestStore::Value v;
    if (!mStore->Read("Version", v) || v.type != platform::SettingsStore::Type::Dword || v.dword != kVersion)
        return false;
    if (!mStore->Read("MinVidMemory", v) || v.type != platform::SettingsStore::Type::Dword || v.dword != mMinVidMemory)
        return false;
    if (!mStore->Read("RecVidMemory", v) || v.type != platform::SettingsStore::Type::Dword || v.dword != mRecVidMemory)
        return false;
    if (!mStore->Read("DisplayGUID", v) || v.type != platform::SettingsStore::Type::Binary ||
        v.bytes != std::vector<uint8_t>(mGuid.begin(), mGuid.end()))
        return false;
    D3DTestStore::Value failure, warning;
    if (!mStore->Read("FailureReason", failure) || failure.type != platform::SettingsStore::Type::String) return false;
    if (!mStore->Read("Warning", warning) || warning.type != platform::SettingsStore::Type::String) return false;
    // Stored texts end in their terminating zero; at most 4096 bytes count.
    auto text = [](const std::string& s) {
        std::string t = s.substr(0, 4096);
        const size_t zero = t.find('\0');
        // A text without a zero is kept whole, up to the 4096 bytes.
        return zero == std::string::npos ? t : t.substr(0, zero);
    };
    mFailureReason = text(failure.text);
    mWarning = text(warning.text);
    mFresh = false;
    return true;
}

// Writes the keys ReadCachedResults compares, storing each text with a terminating zero; with no
// store it writes nothing. Write's own results are not checked.
void D3DTester::WriteResults() {
    if (!mStore) return;
    D3DTestStore::Value v;
    v.type = platform::SettingsStore::Type::Dword;
    v.dword = kVersion;
    mStore->Write("Version", v);
    v.dword = mMinVidMemory;
    mStore->Write("MinVidMemory", v);
    v.dword = mRecVidMemory;
    mStore->Write("RecVidMemory", v);
    D3DTestStore::Value guid;
    guid.type = platform::SettingsStore::Type::Binary;
    guid.bytes.assign(mGuid.begin(), mGuid.end());
    mStore->Write("DisplayGUID", guid);
    D3DTestStore::Value text;
    text.type = platform::SettingsStore::Type::String;
    text.text = mFailureReason + std::string(1, '\0');
    mStore->Write("FailureReason", text);
    text.text = mWarning + std::string(1, '\0');
    mStore->Write("Warning", text);
}

// Reads the file byte by byte and answers true when some trimmed, lower-cased, non-empty line
// occurs inside the lower-cased description. exists tells whether the file opened; a missing file
// answers false.
bool D3DTester::ListMatches(const std::string& path, const std::string& description, bool& exists) {
    std::ifstream in(path, std::ios::binary);
    exists = bool(in);
    if (!in) return false;
    const std::string haystack = Lower(description);
    std::string line;
    char c;
    // Each check consumes the gathered bytes, so a line cut at kLinePiece continues as a new
    // piece: a 5000-byte line is checked as 3999 bytes and then as 1001.
    auto check = [&]() {
        const std::string needle = Lower(Trim(line));
        line.clear();
        return !needle.empty() && haystack.find(needle) != std::string::npos;
    };
    while (in.get(c)) {
        if (c == '\n') {
            if (check()) return true;
            continue;
        }
        line.push_back(c);
        if (line.size() == kLinePiece && check()) return true;
    }
    // The last line may lack a newline.
    return check();
}

// A card is rejected when vhwb.dat lists it; otherwise vhw.dat decides, when it exists. Without
// vhw.dat, a driver file from 2002 or later, or one of three vendor words in the description,
// accepts the card.
bool D3DTester::CheckCardLists(const std::string& description) {
    const std::string prefix = mListFolder.empty() ? std::string() : mListFolder + "/";
    bool exists = false;
    if (ListMatches(prefix + "vhwb.dat", description, exists)) return false;
    const bool accepted = ListMatches(prefix + "vhw.dat", description, exists);
    if (exists) return accepted;
    if (mDriverYear >= 2002) return true;
    const std::string lower = Lower(description);
    return lower.find("nvidia") != std::string::npos || lower.find("radeon") != std::string::npos ||
           lower.find("ati ") != std::string::npos;
}

// ---------------------------------------------------------------- render tests

void D3DTester::DrawTestImage(const std::vector<uint32_t>& pixels, float x, float y, uint32_t color) {
    // Room for four bytes a texel, enough for either test format. Each texel is stored lowest byte
    // first over BytesPerTexel bytes, with rows kTile x bytes apart.
    std::vector<uint8_t> texels(size_t(kTile) * kTile * 4, 0);
    const int bytes = TextureTexels::BytesPerTexel(mTestFormat);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t t = TextureTexels::ToTexel(pixels[i], mTestFormat);
        for (int b = 0; b < bytes; ++b) texels[i * size_t(bytes) + size_t(b)] = uint8_t(t >> (8 * b));
    }
    ThrowOnDXError(mDevice->UploadTexture(mTexture1, texels.data(), kTile * bytes), "SetTexture theTexture");
    ThrowOnDXError(mDevice->SetTexture(mTexture1), "SetTexture theTexture");
    // The half-pixel shift puts texel centres on pixel centres, so a 64 x 64 picture at (0, 0)
    // covers pixels 0..63, one texel each. The strip's order (top-left, bottom-left, top-right,
    // bottom-right) makes two triangles.
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + kTile, y1 = y0 + kTile;
    const platform::RenderVertex quad[4] = {
        {x0, y0, color, 0.0f, 0.0f}, {x0, y1, color, 0.0f, 1.0f}, {x1, y0, color, 1.0f, 0.0f}, {x1, y1, color, 1.0f, 1.0f}};
    ThrowOnDXError(mDevice->Draw(platform::Primitive::TriangleStrip, quad, 4), "DrawPrimitive");
    // Unbinds the texture, so later calls start with none.
    ThrowOnDXError(mDevice->SetTexture(0), "SetTexture NULL");
}

// Works like DrawTestImage for an already filled texture of any size, but leaves the texture
// bound.
void D3DTester::DrawQuad(platform::TextureId texture, float x, float y, int width, int height, uint32_t color) {
    ThrowOnDXError(mDevice->SetTexture(texture), "SetTexture theTexture");
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + float(width), y1 = y0 + float(height);
    const platform::RenderVertex quad[4] = {
        {x0, y0, color, 0.0f, 0.0f}, {x0, y1, color, 0.0f, 1.0f}, {x1, y0, color, 1.0f, 0.0f}, {x1, y1, color, 1.0f, 1.0f}};
    ThrowOnDXError(mDevice->Draw(platform::Primitive::TriangleStrip, quad, 4), "DrawPrimitive");
}

// Reads the whole render target into mImage, four bytes a pixel.
void D3DTester::CopyPrimary() {
    ThrowOnDXError(mDevice->ReadPixels(mImage.pixels.data(), mImage.width, mImage.height, mImage.width * 4),
                   "CopyPrimary Lock");
}

// Returns the failure text, or an empty one. The corner checked is 10 x 10, or 62 x 62 for the
// clip test, whose striped picture drawn at (-2, -2) covers only pixels 0..61. The two-pixel shift
// keeps each column's parity, so the screen pixel's own x decides its expected stripe.
std::string D3DTester::Judge(const D3DTestImage& image, const RenderTest& test, std::string& warning) {
    const int side = test.clip ? 62 : 10;
    if (image.width < side || image.height < side) return test.failure ? test.failure : "";
    bool wrong = false, uniform = true;
    // Uniformity compares exact colours against the top-left pixel, without the tolerance.
    const uint32_t first = image.pixels[0] & 0xFFFFFF;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)] & 0xFFFFFF;
            const uint32_t expected = test.clip ? ((x & 1) ? 0xFFFFFF : 0x000000) : test.expected;
            if (SquaredDistance(p, expected) > kTolerance) wrong = true;
            if (p != first) uniform = false;
        }
    }
    // A clip fault only warns; it never fails the device.
    if (test.clip) {
        if (wrong) warning = test.warning;
        return std::string();
    }
    // In the other tests a wrong colour fails, while exact-colour differences within tolerance
    // only warn.
    if (wrong) return test.failure;
    if (!uniform) warning = test.warning;
    return std::string();
}

bool D3DTester::RunRenderTest(const RenderTest& test) {
    try {
        // The empty step name gives a "DXError - : name" text if the frame cannot begin.
        ThrowOnDXError(mDevice->BeginFrame(), "");
        // The inner handler closes the frame before rethrowing, so a failed draw never leaves a
        // frame open; the outer one turns any device error into the failure text.
        try {
            ThrowOnDXError(mDevice->Clear(0xFF000000u), "Clear");
            ThrowOnDXError(mDevice->SetBlend(test.blend), "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
            std::vector<uint32_t> pixels(size_t(kTile) * kTile);
            if (test.clip) {
                for (int y = 0; y < kTile; ++y)
                    for (int x = 0; x < kTile; ++x) pixels[size_t(y) * kTile + size_t(x)] = (x & 1) ? 0xFFFFFFFF : 0xFF000000;
                DrawTestImage(pixels, -2.0f, -2.0f, test.firstColor);
            } else {
                std::fill(pixels.begin(), pixels.end(), test.firstFill);
                DrawTestImage(pixels, 0.0f, 0.0f, test.firstColor);
                if (test.hasSecond) {
                    std::fill(pixels.begin(), pixels.end(), test.secondFill);
                    DrawTestImage(pixels, 0.0f, 0.0f, test.secondColor);
                }
            }
        } catch (const TestException&) {
            mDevice->EndFrame();
            throw;
        }
        // EndFrame's own result is not checked here; a failed read-back below throws instead.
        mDevice->EndFrame();
        CopyPrimary();
    } catch (const TestException& e) {
        mFailureReason = e.what();
        return false;
    }
    std::string warning;
    const std::string failure = Judge(mImage, test, warning);
    if (!failure.empty()) {
        mFailureReason = failure;
        return false;
    }
    // A later test's warning replaces an earlier one.
    if (!warning.empty()) mWarning = warning;
    return true;
}

// Stops at the first failing test, leaving its text in mFailureReason.
bool D3DTester::RunRenderTests() {
    for (const RenderTest& test : RenderTests())
        if (!RunRenderTest(test)) return false;
    return true;
}

// ---------------------------------------------------------------- speed trial

std::string D3DTester::SlowerWarning(double deviceMs, double softwareMs) {
    // 160 bytes hold the fixed text with its two %.2f values; snprintf would cut a longer result.
    char text[160];
    std::snprintf(text, sizeof text, "3D drawing is slower than software drawing (%.2f ms a frame against %.2f ms).",
                  deviceMs, softwareMs);
    return text;
}

void D3DTester::DrawDeviceTrialFrame() {
    ThrowOnDXError(mDevice->BeginFrame(), "");
    try {
        ThrowOnDXError(mDevice->Clear(0xFF000000u), "Clear");
        // Each copy sets its own blend mode: Add for the tinted sprites, Blend for the rest.
        for (const TrialDraw& d : TrialDraws(mTrialWidth, mTrialHeight)) {
            ThrowOnDXError(mDevice->SetBlend(d.additive ? BlendMode::Add : BlendMode::Blend),
                           "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
            // Tiles are drawn at their full 256 pixels, even past the frame's edge.
            const int side = d.sprite ? kTrialSprite : kTrialTile;
            DrawQuad(d.sprite ? mTrialSprite : mTrialBackground, float(d.x), float(d.y), side, side, d.color);
        }
        ThrowOnDXError(mDevice->SetTexture(0), "SetTexture NULL");
    } catch (const TestException&) {
        mDevice->EndFrame();
        throw;
    }
    ThrowOnDXError(mDevice->EndFrame(), "EndScene");
    // Reading a pixel waits until the device has drawn the whole frame.
    uint32_t pixel = 0;
    ThrowOnDXError(mDevice->ReadPixels(&pixel, 1, 1, 4), "CopyPrimary Lock");
}

void D3DTester::DrawSoftwareTrialFrame(std::vector<uint32_t>& pixels) {
    // A software display of its own, built and torn down within this call, at the trial size and
    // depth.
    platform::SurfaceDisplay layer;
    TrialHost host(mTrialWidth, mTrialHeight, mTrialBits);
    DDInterface display(&layer, &host);
    pixels.clear();
    // Full screen: the requested depth (windowed would take the desktop's).
    if (display.Init(false) != RESULT_OK || !display.GetScreenImage()) return;
    const std::vector<uint32_t> tilePx = TrialTilePixels(), spritePx = TrialSpritePixels();
    // The pixel vectors above live until the function returns, past the last draw.
    MemoryImage tile(nullptr), sprite(nullptr);
    tile.SetBits(tilePx.data(), kTrialTile, kTrialTile);
    sprite.SetBits(spritePx.data(), kTrialSprite, kTrialSprite);
    DDImage* screen = display.GetScreenImage();
    // The same work as the device's frame: the whole frame cleared, then
    // every picture, each tinted copy blended or added.
    const std::vector<TrialDraw> draws = TrialDraws(mTrialWidth, mTrialHeight);
    auto frame = [&] {
        screen->FillRect(Rect(0, 0, mTrialWidth, mTrialHeight), Color(0, 0, 0, 255), DRAWMODE_NORMAL);
        for (const TrialDraw& d : draws) {
            MemoryImage* picture = d.sprite ? &sprite : &tile;
            screen->Blit(picture, d.x, d.y, Rect(0, 0, picture->mWidth, picture->mHeight), ColorOf(d.color),
                         d.additive ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL);
        }
    };
    // mFrameTimer, when set, replaces BestOfThree for the timing.
    mTrialSoftwareMs = mFrameTimer ? mFrameTimer(frame) : BestOfThree(frame);
    const uint32_t* bits = screen->PixelData();
    // The screen's pixels are copied out for the caller; pixels stays empty when the display could
    // not start or gives no pixel data.
    if (bits) pixels.assign(bits, bits + size_t(mTrialWidth) * size_t(mTrialHeight));
}

bool D3DTester::RunSpeedTrial() {
    // Both times start at 0, so a failure leaves no figures from an earlier run.
    mTrialDeviceMs = mTrialSoftwareMs = 0;
    try {
        // The render tests' small target and textures make way for a frame
        // of the game's size.
        if (mTexture1) mDevice->ReleaseTexture(mTexture1);
        if (mTexture2) mDevice->ReleaseTexture(mTexture2);
        mTexture1 = mTexture2 = 0;
        // The device restarts on a target of the trial size before the trial textures are made.
        ThrowOnDXError(mDevice->Start(mTrialWidth, mTrialHeight), "CreateDevice");
        mStarted = true;
        // Makes a texture and fills it with the picture converted to the test format, rows side x
        // bytes apart; any failing call throws with the given step name.
        auto upload = [this](const std::vector<uint32_t>& argb, int side, platform::TextureId& id, const char* step) {
            ThrowOnDXError(mDevice->CreateTexture(side, side, mTestFormat, id), step);
            const int bytes = TextureTexels::BytesPerTexel(mTestFormat);
            std::vector<uint8_t> texels(argb.size() * size_t(bytes));
            for (size_t i = 0; i < argb.size(); ++i) {
                const uint32_t t = TextureTexels::ToTexel(argb[i], mTestFormat);
                for (int b = 0; b < bytes; ++b) texels[i * size_t(bytes) + size_t(b)] = uint8_t(t >> (8 * b));
            }
            ThrowOnDXError(mDevice->UploadTexture(id, texels.data(), side * bytes), step);
        };
        upload(TrialTilePixels(), kTrialTile, mTrialBackground, "CreateSurface (TextureSurface1)");
        upload(TrialSpritePixels(), kTrialSprite, mTrialSprite, "CreateSurface (TextureSurfacd2)");
        auto frame = [this] { DrawDeviceTrialFrame(); };
        // Times the device frame; the frame's own one-pixel read makes each timing include the
        // finished drawing.
        mTrialDeviceMs = mFrameTimer ? mFrameTimer(frame) : BestOfThree(frame);
    } catch (const TestException& e) {
        mFailureReason = e.what();
        return false;
    }
    std::vector<uint32_t> software;
    // The software frame is timed after the device's; its pixels are not compared here.
    DrawSoftwareTrialFrame(software);
    // The device must be strictly faster; an equal time warns too.
    if (!(mTrialDeviceMs < mTrialSoftwareMs)) mWarning = SlowerWarning(mTrialDeviceMs, mTrialSoftwareMs);
    return true;
}

// The buffer is sized and zeroed first, so the caller gets width x height words even when the read
// fails. The answer is false when no device target is started or the read fails.
bool D3DTester::ReadTrialFrame(std::vector<uint32_t>& pixels) {
    pixels.assign(size_t(mTrialWidth) * size_t(mTrialHeight), 0);
    return mStarted && Succeeded(mDevice->ReadPixels(pixels.data(), mTrialWidth, mTrialHeight, mTrialWidth * 4));
}

// Releases each texture, zeroes its id, and stops a started device, so it can be called again at
// any point; with no device it does nothing.
void D3DTester::Release() {
    if (!mDevice) return;
    for (platform::TextureId* id : {&mTexture1, &mTexture2, &mTrialBackground, &mTrialSprite}) {
        if (*id) mDevice->ReleaseTexture(*id);
        *id = 0;
    }
    if (mStarted) mDevice->Stop();
    mStarted = false;
}

}  // namespace Brisk
