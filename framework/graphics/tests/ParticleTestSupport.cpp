/*
 * Implements the particle tests' shared support. It provides a font that marks only its start
 * point, a resource manager that builds pictures from a table of pixel functions instead of files,
 * fake game services, and a pixel comparison. TestResources writes a temporary manifest listing
 * every table entry plus the "test" font, then has its manager parse and load it. It removes the
 * file and publishes the manager through wv::gui::g_ResourceManager until its destructor clears
 * it. Loading runs through the two overridden entry hooks, so each image resolves to the table
 * entry named by its path.
 */
#include "framework/graphics/tests/ParticleTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/graphics/ResourceManager.h"
#include "framework/gui/CImage.h"
#include "framework/gui/ResourceManagerAccess.h"

namespace fs = std::filesystem;

namespace ptest {

// No image backs the font; all metrics come from the header's overrides.
TestFont::TestFont() : Brisk::ImageFont(static_cast<Brisk::MemoryImage*>(nullptr), "") {}

void TestFont::DrawString(Brisk::Graphics* g, int x, int y, const std::string&, const Brisk::Color& color,
                          const Brisk::Rect&) {
    // The mark goes at the given point shifted by the context's translation: one pixel filled in
    // the text's colour. The text and clip are ignored.
    const int dx = int(float(x) + g->GetTransX()), dy = int(float(y) + g->GetTransY());
    g->GetDestImage()->FillRect(Brisk::Rect(dx, dy, 1, 1), color, 0);
}

namespace {

using Pixel = uint32_t (*)(int x, int y);

struct Picture {
    int w, h;
    Pixel pixel;
};

// The function-local static builds the table once, on first use, for both the manifest writer and
// the loader.
const std::map<std::string, Picture>& Pictures() {
    static const std::map<std::string, Picture> pictures = {
        {"red", {4, 4, [](int, int) { return 0xFFFF0000u; }}},
        {"blue", {2, 2, [](int, int) { return 0xFF0000FFu; }}},
        {"mask1", {5, 4, [](int x, int y) { return x == 3 && y == 2 ? 0x80FFFFFFu : 0x00FFFFFFu; }}},
        {"clear", {4, 4, [](int, int) { return 0u; }}},
        {"piece", {6, 4, [](int, int) { return 0xFF808080u; }}},
    };
    return pictures;
}

// Pictures are made from the table above (the manifest's path names the
// entry); every font is a TestFont.
class TestManager : public Brisk::ResourceManager {
protected:
    bool LoadImageEntry(ImageRes& res) override {
        // at throws for a path not in the table.
        const Picture& p = Pictures().at(res.mPath);
        auto image = std::make_unique<Brisk::MemoryImage>();
        image->Create(p.w, p.h);
        uint32_t* bits = image->PixelData();
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) bits[y * p.w + x] = p.pixel(x, y);
        image->BitsChanged();
        res.mImage = std::move(image);
        return true;
    }
    bool LoadFontEntry(FontRes& res) override {
        res.mFont = std::make_shared<TestFont>();
        return true;
    }
};

}  // namespace

struct TestResources::Impl {
    TestManager manager;
};

TestResources::TestResources() : impl(std::make_unique<Impl>()) {
    // The process id in the name keeps separate test processes from sharing one manifest file.
    const fs::path file = fs::temp_directory_path() / ("particle_res_" + std::to_string(::getpid()) + ".xml");
    {
        std::ofstream out(file);
        out << "<ResourceManifest><Resources id=\"All\">";
        for (const auto& entry : Pictures())
            out << "<Image id=\"" << entry.first << "\" path=\"" << entry.first << "\" nopal />";
        out << "<Font id=\"test\" path=\"test.txt\"/></Resources></ResourceManifest>";
    }
    // Failures are reported with the manager's error text but do not stop construction, and the
    // manager is installed either way.
    EXPECT_TRUE(impl->manager.ParseResourcesFile(file.string())) << impl->manager.ErrorText();
    EXPECT_TRUE(impl->manager.LoadResources("")) << impl->manager.ErrorText();
    fs::remove(file);
    wv::gui::g_ResourceManager = &impl->manager;
}

TestResources::~TestResources() { wv::gui::g_ResourceManager = nullptr; }

Brisk::MemoryImage* TestResources::Image(const std::string& id) { return impl->manager.GetImage(id); }

bool FakeGameServices::GetShapeImage(int shapeId, const Brisk::Color& color, wv::gui::CImage& image) {
    // Only shape 3 has a picture: "piece" tinted by color.
    if (shapeId != 3) return false;
    image = wv::gui::CImage("piece");
    image.SetColor(color);
    return true;
}

std::string FakeGameServices::GetShapeHoleImage(int shapeId) {
    if (shapeId == 7) return "mask1";
    if (shapeId == 8) return "clear";
    return "";
}

bool FakeGameServices::GetAmuletBarTop(float& y) {
    // y is written only when a place exists.
    if (hasAmuletPlace) y = barTop;
    return hasAmuletPlace;
}

bool Near(uint32_t a, uint32_t b) {
    // A zero pixel matches only zero, so a blank pixel never passes as a faint colour.
    if ((a == 0) != (b == 0)) return false;
    // Each of the four 8-bit channels may differ by at most 2. For example, 0xFF7F0000 and
    // 0xFF810000 match.
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -2 || d > 2) return false;
    }
    return true;
}

Canvas::Canvas(int w, int h) {
    image.Create(w, h);
    image.Clear();
    g = std::make_unique<Brisk::Graphics>(&image);
}

}  // namespace ptest
