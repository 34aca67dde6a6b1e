/*
 * Builds one set of test resources per process, together with the helpers the widget tests share.
 * A temporary folder is filled with generated PNG files and a resource manifest. A resource
 * manager subclass then parses and loads them, and hands out a recording font for every font
 * entry. The standard widget creators and the process-wide string table are set up in the same
 * pass. Each test's SetUp installs that manager as the global one and clears the font's record,
 * and TearDown removes the manager again; Canvas gives pixel checks and PointerStub captures
 * cursor requests.
 */
#include "framework/gui/widgets/tests/WidgetTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/data/CStringTable.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "framework/gui/widgets/StandardWidgetCreators.h"

namespace fs = std::filesystem;

namespace wtest {

TestFont::TestFont() : Brisk::ImageFont(static_cast<Brisk::MemoryImage*>(nullptr), "") {}

void TestFont::DrawString(Brisk::Graphics* g, int x, int y, const std::string& text, const Brisk::Color& color,
                          const Brisk::Rect& clip) {
    // The run is recorded at x and y plus the graphics translation, so text drawn at (5, 3) under
    // a translation of (10, 20) is recorded at 15,23. One pixel of the text colour is also set at
    // that spot when it lies inside the clip, whose right and bottom edges are excluded.
    const int dx = int(float(x) + g->GetTransX()), dy = int(float(y) + g->GetTransY());
    runs.push_back({text, dx, dy, color});
    if (dx >= clip.x && dy >= clip.y && dx < clip.x + clip.width && dy < clip.y + clip.height)
        g->GetDestImage()->FillRect(Brisk::Rect(dx, dy, 1, 1), color, 0);
}

std::vector<std::string> TestFont::Texts() const {
    std::vector<std::string> out;
    // Each run becomes "text@x,y", in drawing order, for example "Volume@70,-20".
    for (const Run& r : runs) out.push_back(r.text + "@" + std::to_string(r.x) + "," + std::to_string(r.y));
    return out;
}

// Gives each cel index an opaque colour. The indices repeat every nine, so cel 9 gets the same
// colour as cel 0.
uint32_t CelColor(int cel) {
    static const uint32_t colors[] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFC01020,
                                      0xFF20C010, 0xFF1020C0, 0xFF808000, 0xFF008080};
    return colors[cel % 9];
}

namespace {

// Loads fonts as test fonts; pictures come from the files.
class TestManager : public Brisk::ResourceManager {
public:
    std::shared_ptr<TestFont> font = std::make_shared<TestFont>();

protected:
    // Every font entry gets the one shared TestFont and succeeds, so no font file is read. The
    // manifest's test.txt is never written.
    bool LoadFontEntry(FontRes& res) override {
        res.mFont = font;
        return true;
    }
};

// Pixels are stored row by row. ASSERT_TRUE leaves only this function, so a failed write is
// recorded as a test failure while the caller goes on.
void WritePicture(const fs::path& path, int w, int h, uint32_t (*pixel)(int x, int y)) {
    ImageLib::Image image;
    ASSERT_TRUE(image.Allocate(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.GetBits()[y * w + x] = pixel(x, y);
    ASSERT_TRUE(ImageLib::WritePngFile(path.string(), &image));
}

}  // namespace

struct TestResources::Impl {
    fs::path dir;
    TestManager manager;
    // The folder is removed when the last owner of Impl goes away; for the static instance in Get,
    // that happens at process exit.
    ~Impl() { fs::remove_all(dir); }
};

TestResources::TestResources() : impl(std::make_shared<Impl>()) {
    // The process id in the folder name keeps test processes running side by side apart. Clearing
    // the folder first drops anything an earlier process with the same id left behind.
    impl->dir = fs::temp_directory_path() / ("widget_res_" + std::to_string(::getpid()));
    fs::remove_all(impl->dir);
    fs::create_directories(impl->dir);
    const fs::path& d = impl->dir;
    // strip holds four 8 wide cels; the first column of each is kMarker and the rest is that cel's
    // colour. cels4 holds six 4 wide cels and backs both the looping "six" and the play-once
    // "once".
    WritePicture(d / "strip.png", 32, 8, [](int x, int) { return x % 8 == 0 ? kMarker : CelColor(x / 8); });
    WritePicture(d / "cels4.png", 24, 4, [](int x, int) { return CelColor(x / 4); });
    // tall holds 2 x 3 cels of 4 x 4, numbered row by row, so cel 3 covers x 4..7 and y 4..7.
    WritePicture(d / "tall.png", 8, 12, [](int x, int y) { return CelColor((y / 4) * 2 + x / 4); });
    // box is nine 3 x 3 blocks of different colours. check has 20 red columns and then 21 green
    // ones. sbutton is four 16 x 16 squares in the colours 0..3.
    WritePicture(d / "box.png", 9, 9, [](int x, int y) { return CelColor((y / 3) * 3 + x / 3); });
    WritePicture(d / "wide.png", 200, 50, [](int x, int) { return CelColor(x / 50); });
    WritePicture(d / "red.png", 20, 10, [](int, int) { return 0xFFFF0000u; });
    WritePicture(d / "green.png", 20, 10, [](int, int) { return 0xFF00FF00u; });
    WritePicture(d / "blue.png", 20, 10, [](int, int) { return 0xFF0000FFu; });
    WritePicture(d / "grey.png", 20, 10, [](int, int) { return 0xFF808080u; });
    WritePicture(d / "track.png", 200, 10, [](int, int) { return 0xFF808080u; });
    WritePicture(d / "knob.png", 20, 30, [](int, int) { return 0xFF0000FFu; });
    WritePicture(d / "panel.png", 200, 110, [](int, int) { return 0xFF808080u; });
    WritePicture(d / "check.png", 41, 20, [](int x, int) { return x < 20 ? 0xFFFF0000u : 0xFF00FF00u; });
    WritePicture(d / "sbutton.png", 64, 16, [](int x, int) { return CelColor(x / 16); });
    WritePicture(d / "sback.png", 16, 100, [](int, int) { return 0xFF808080u; });
    WritePicture(d / "movie.png", 180, 80, [](int, int) { return 0xFF00C0C0u; });
    WritePicture(d / "arrow.png", 20, 15, [](int, int) { return 0xFFFFFF00u; });
    const std::string p = d.string() + "/";
    std::ofstream(d / "resources.xml")
        << "<ResourceManifest><Resources id=\"All\">"
        << "<SetDefaults path=\"" << p << "\" idprefix=\"\"/>"
        << "<Image id=\"strip\" path=\"strip.png\" nopal cols=\"4\" anim=\"Loop\" framedelay=\"250\"/>"
        << "<Image id=\"six\" path=\"cels4.png\" nopal cols=\"6\" anim=\"Loop\" framedelay=\"100\"/>"
        << "<Image id=\"once\" path=\"cels4.png\" nopal cols=\"6\" anim=\"Once\" framedelay=\"100\"/>"
        << "<Image id=\"tall\" path=\"tall.png\" nopal rows=\"3\" cols=\"2\" anim=\"Loop\" framedelay=\"100\"/>"
        << "<Image id=\"box\" path=\"box.png\" nopal />"
        << "<Image id=\"wide\" path=\"wide.png\" nopal />"
        << "<Image id=\"red\" path=\"red.png\" nopal /><Image id=\"green\" path=\"green.png\" nopal />"
        << "<Image id=\"blue\" path=\"blue.png\" nopal /><Image id=\"grey\" path=\"grey.png\" nopal />"
        << "<Image id=\"track\" path=\"track.png\" nopal /><Image id=\"knob\" path=\"knob.png\" nopal />"
        << "<Image id=\"panel\" path=\"panel.png\" nopal /><Image id=\"check\" path=\"check.png\" nopal />"
        << "<Image id=\"sbutton\" path=\"sbutton.png\" nopal /><Image id=\"sback\" path=\"sback.png\" nopal />"
        << "<Image id=\"movie\" path=\"movie.png\" nopal /><Image id=\"arrow\" path=\"arrow.png\" nopal />"
        << "<Font id=\"test\" path=\"test.txt\"/>"
        << "</Resources></ResourceManifest>";
    // A failure here is reported with the manager's error text but does not stop the rest of the
    // set-up.
    EXPECT_TRUE(impl->manager.ParseResourcesFile((d / "resources.xml").string())) << impl->manager.ErrorText();
    EXPECT_TRUE(impl->manager.LoadResources("")) << impl->manager.ErrorText();
    // Registers the creators that template tags such as scroll_widget and slider_widget need.
    wv::gui::RegisterStandardWidgetCreators();
    // The process-wide string table reads its file from the working folder on
    // first use.
    fs::create_directories(d / "properties");
    std::ofstream(d / "properties" / "strings.xml") << "<data><string id='7' text='Bob'/></data>";
    const fs::path previous = fs::current_path();
    // The working folder is changed only for the first Instance() call and then restored, so
    // relative paths used later by the tests are not affected.
    fs::current_path(d);
    wv::gui::CStringTable::Instance();
    fs::current_path(previous);
}

std::string TestResources::Folder() const { return impl->dir.string(); }

TestResources& TestResources::Get() {
    // As a function-local static, the resources are built by the first call and shared by every
    // later one.
    static TestResources resources;
    return resources;
}

TestFont& TestResources::Font() { return *impl->manager.font; }

Brisk::MemoryImage* TestResources::Image(const std::string& id) { return impl->manager.GetImage(id); }

void TestResources::Install() { wv::gui::g_ResourceManager = &impl->manager; }

void WidgetTest::SetUp() {
    TestResources::Get().Install();
    // Clearing the runs makes Texts() show only what the current test drew.
    TestResources::Get().Font().runs.clear();
}

// Anything that runs after a test finds no resource manager.
void WidgetTest::TearDown() { wv::gui::g_ResourceManager = nullptr; }

// The image is filled with fillValue before the Graphics is created on it.
Canvas::Canvas(int w, int h, uint32_t fillValue) : fill(fillValue) {
    image.Create(w, h);
    Clear();
    g = std::make_unique<Brisk::Graphics>(&image);
}

void Canvas::Clear() {
    uint32_t* bits = image.PixelData();
    std::fill(bits, bits + image.GetWidth() * image.GetHeight(), fill);
    image.BitsChanged();
}

Brisk::Rect Canvas::Bounds() const {
    // Starting with x1 = -1 marks that no pixel has been found. Only exact differences from the
    // fill count: a single changed pixel at (3, 4) gives Rect(3, 4, 1, 1), and no changed pixel
    // gives an empty Rect.
    int x0 = image.GetWidth(), y0 = image.GetHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (At(x, y) != fill) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return Brisk::Rect();
    return Brisk::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Compares all four bytes separately. For example, 0xFF102030 and 0xFF102232 differ by 2 in two
// bytes, so Within with tolerance 2 and Near both hold, while a difference of 3 in any byte fails.
bool Within(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -tolerance || d > tolerance) return false;
    }
    return true;
}

bool Near(uint32_t a, uint32_t b) { return Within(a, b, 2); }

// Every pixel must be Near the value. An empty rect gives true.
bool Canvas::Filled(const Brisk::Rect& r, uint32_t value) const {
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (!Near(At(x, y), value)) return false;
    return true;
}

// The stub becomes the cursor manager's application and starts from cursor 0. The destructor sets
// cursor 0 again and then detaches the stub.
PointerStub::PointerStub() {
    wv::gui::CCursorManager::Instance().SetApplication(this);
    wv::gui::CCursorManager::Instance().SetCursor(0, true);
}

PointerStub::~PointerStub() {
    wv::gui::CCursorManager::Instance().SetCursor(0, true);
    wv::gui::CCursorManager::Instance().SetApplication(nullptr);
}

// Returns the cursor last requested, then sets cursor 0 again, so each call sees only the requests
// made since the call before. In the scroll tests, hovering the thumb gives 0 and hovering the top
// button gives 1.
int PointerStub::TakeRequest() {
    const int kind = wv::gui::CCursorManager::Instance().GetRequestedCursor();
    wv::gui::CCursorManager::Instance().SetCursor(0, true);
    return kind;
}

}  // namespace wtest
