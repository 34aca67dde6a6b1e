// Text speed: a two-layer bitmap font (shadow and face) measuring and drawing
// a 60-character line onto an 800 x 600 picture, rebuilding its scaled glyph
// pictures after a point size change, and a system font measuring and
// drawing the same line into a pixel buffer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFont.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SysFont.h"

namespace {

// Times an image font, built from a generated glyph picture and a generated descriptor script, as
// it measures a line, draws it and rebuilds after point size changes, with a system font measured
// and drawn on the same line for comparison. The descriptor is written to a per-process temporary
// folder and loaded with BenchLoader, which returns the same generated picture whatever image name
// it is asked for. Fixture() builds the font once on first use and shares it among the image font
// benchmarks; the folder is removed when that static fixture is destroyed at exit.
const std::string kLine = "The quick brown fox jumps over the lazy dog 0123456789 ABCDE";
const std::string kChars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kGlyphW = 8, kGlyphH = 12;

// Glyph pictures: one 8 x 12 cell per character, a soft-edged block.
class BenchLoader : public Brisk::FontImageLoader {
public:
    std::unique_ptr<Brisk::MemoryImage> LoadImage(const std::string&) override {
        // The cells sit side by side in one row: 62 characters of 8 pixels make a picture 496 wide
        // and 12 high.
        const int w = kGlyphW * int(kChars.size());
        std::vector<uint32_t> px(size_t(w) * kGlyphH);
        for (int y = 0; y < kGlyphH; ++y)
            for (int x = 0; x < w; ++x) {
                const int cx = x % kGlyphW;
                // Border pixels of each cell get half-alpha white; inner pixels are opaque white
                // unless (x * 7 + y * 3) is a multiple of 5, e.g. x = 1, y = 1 gives 10 and so a
                // transparent pixel.
                const bool edge = cx == 0 || cx == kGlyphW - 1 || y == 0 || y == kGlyphH - 1;
                px[size_t(y) * w + x] = edge ? 0x80FFFFFF : ((x * 7 + y * 3) % 5 ? 0xFFFFFFFF : 0);
            }
        auto image = std::make_unique<Brisk::MemoryImage>(nullptr);
        image->SetBits(px.data(), w, kGlyphH);
        return image;
    }
    void ShowFatalError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

// Builds parallel lists for the script, e.g. "('a', 'b', ...)" and "(8, 8, ...)", so every
// character gets the same 8-pixel width and span.
std::string Descriptor() {
    std::string chars = "(";
    std::string widths = "(";
    for (size_t i = 0; i < kChars.size(); ++i) {
        chars += (i ? ", '" : "'") + std::string(1, kChars[i]) + "'";
        widths += (i ? ", " : "") + std::to_string(kGlyphW);
    }
    chars += ")";
    widths += ")";
    // The Shadow layer starts as a copy of Face, and the script then gives it base order -1, a (1,
    // 1) offset and a half-alpha black color multiplier.
    return "SetDefaultPointSize 12;\n"
           "Define Chars " + chars + ";\n"
           "CreateHorzSpanRectList Rects (0, 0, 0, " + std::to_string(kGlyphH) + ") " + widths + ";\n"
           "CreateLayer Face; LayerSetPointSize Face 12; LayerSetImage Face 'glyphs.png';\n"
           "LayerSetImageMap Face Chars Rects; LayerSetCharWidths Face Chars " + widths + ";\n"
           "LayerSetCharWidths Face (' ') (5); LayerSetAscent Face 10;\n"
           "CreateLayerFrom Shadow Face; LayerSetBaseOrder Shadow -1; LayerSetOffset Shadow (1, 1);\n"
           "LayerSetColorMult Shadow (0, 0, 0, 0.5);\n";
}

struct FontFixture {
    FontFixture() {
        // The process id in the folder name keeps two runs at once from sharing or deleting each
        // other's file.
        dir = std::filesystem::temp_directory_path() / ("bench_fonts_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string path = (dir / "font.txt").string();
        std::ofstream(path) << Descriptor();
        font = std::make_unique<Brisk::ImageFont>(&loader, path);
        // Aborts so that no benchmark ever times a font that failed to load.
        if (!font->IsLoaded()) std::abort();
    }
    ~FontFixture() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    // Declared before font, so it is built first and destroyed after the font that holds its
    // address.
    BenchLoader loader;
    std::unique_ptr<Brisk::ImageFont> font;
};

FontFixture& Fixture() {
    static FontFixture fixture;
    return fixture;
}

void BM_ImageFontStringWidth(benchmark::State& state) {
    Brisk::ImageFont* font = Fixture().font.get();
    for (auto _ : state) benchmark::DoNotOptimize(font->StringWidth(kLine));
    // Items are characters, so the reported rate is characters per second.
    state.SetItemsProcessed(state.iterations() * int64_t(kLine.size()));
}
BENCHMARK(BM_ImageFontStringWidth);

void BM_ImageFontDrawString(benchmark::State& state) {
    Brisk::ImageFont* font = Fixture().font.get();
    Brisk::MemoryImage screen(nullptr);
    screen.Create(800, 600);
    screen.Clear();
    Brisk::Graphics g(&screen);
    g.SetFont(font);
    g.SetColor(Brisk::Color(255, 220, 120, 255));
    for (auto _ : state) g.DrawString(kLine, 20, 300);
    state.SetItemsProcessed(state.iterations() * int64_t(kLine.size()));
}
BENCHMARK(BM_ImageFontDrawString);

void BM_ImageFontRescale(benchmark::State& state) {
    // Works on a duplicate so that the shared fixture font keeps point size 12 for the other
    // benchmarks.
    std::unique_ptr<Brisk::Font> copy(Fixture().font->Duplicate());
    auto* font = static_cast<Brisk::ImageFont*>(copy.get());
    int size = 13;
    for (auto _ : state) {
        font->SetPointSize(size);
        font->EnsurePrepared();
        // Alternates between 13 and 18 so that every iteration sets a size different from the
        // previous one.
        size = size == 13 ? 18 : 13;
    }
}
BENCHMARK(BM_ImageFontRescale);

void BM_SysFontStringWidth(benchmark::State& state) {
    Brisk::SysFont font(nullptr, "Tahoma", 8);
    for (auto _ : state) benchmark::DoNotOptimize(font.StringWidth(kLine));
    state.SetItemsProcessed(state.iterations() * int64_t(kLine.size()));
}
BENCHMARK(BM_SysFontStringWidth);

void BM_SysFontDraw(benchmark::State& state) {
    Brisk::SysFont font(nullptr, "Tahoma", 8);
    std::vector<uint32_t> pixels(800 * 600, 0xFF000000);
    // 800 * 4 is the byte length of one row of 32-bit pixels.
    const platform::PixelTarget target{pixels.data(), 800 * 4, 800, 600};
    for (auto _ : state)
        font.DrawStringToPixels(target, Brisk::Rect(0, 0, 800, 600), 20, 300, kLine, Brisk::Color(255, 255, 255));
    state.SetItemsProcessed(state.iterations() * int64_t(kLine.size()));
}
BENCHMARK(BM_SysFontDraw);

}  // namespace

BENCHMARK_MAIN();
