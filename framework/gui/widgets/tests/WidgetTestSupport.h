#pragma once
// What the framework widgets' tests share: a real resource manager over a
// small manifest of generated pictures (plus a test font), a font with fixed
// metrics that records what it draws, a memory canvas, template files and a
// composition that records the actions reported to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFont.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/tests/FrameworkWidgetTestSupport.h"

namespace wtest {

// Every character is 10 pixels wide; ascent 12, height 16 (descent 4), line
// spacing 20. Each drawn run is recorded as "text@x,y" in destination
// coordinates and painted as a 1-pixel mark in the colour at its left end.
class TestFont : public Brisk::ImageFont {
public:
    TestFont();
    int GetAscent() const override { return 12; }
    int GetAscentPadding() const override { return 0; }
    int GetHeight() const override { return 16; }
    int GetDescent() const override { return 4; }
    int GetLineSpacing() const override { return 20; }
    int StringWidth(const std::string& text) override { return 10 * int(text.size()); }
    int CharWidth(char) override { return 10; }
    int CharWidthKern(char, char) override { return 10; }
    void DrawString(Brisk::Graphics* g, int x, int y, const std::string& text, const Brisk::Color& color,
                    const Brisk::Rect& clip) override;
    Brisk::Font* Duplicate() override { return new TestFont(); }

    struct Run {
        std::string text;
        int x, y;
        Brisk::Color color;
    };
    std::vector<Run> runs;
    std::vector<std::string> Texts() const;
};

// Colours of the generated pictures.
constexpr uint32_t kMarker = 0xFFFFFFFF;
uint32_t CelColor(int cel);

// Pictures (all "nopal"):
//   "strip": 4 cels of 8 x 8 in one row, loop animation, 250 ms a frame
//            (1000 ms a cycle); each cel is CelColor(i) with a kMarker
//            left column.
//   "six":   6 cels of 4 x 4, loop, 100 ms a frame.
//   "once":  4 cels of 4 x 4, played once, 100 ms a frame.
//   "tall":  a grid of 3 rows and 2 columns of 4 x 4 cels, loop, 100 ms a frame.
//   "box":   9 x 9 in 3 x 3 blocks, block (i, j) CelColor(j * 3 + i).
//   "wide":  200 x 50, four 50-pixel cells CelColor(0..3), no animation.
//   "red", "green", "blue", "grey": 20 x 10 solid.
//   "track": 200 x 10 grey; "knob": 20 x 30 blue; "panel": 200 x 110 grey;
//   "check": 41 x 20, red left of x = 20, green from there;
//   "sbutton": 64 x 16 in four 16-pixel cells CelColor(0..3);
//   "sback": 16 x 100 grey;
//   "movie": 180 x 80 0xFF00C0C0 (a movie's stand-in); "arrow": 20 x 15 yellow.
// Fonts: "test" is a TestFont.
class TestResources {
public:
    static TestResources& Get();
    // The test font behind the resource id "test".
    TestFont& Font();
    Brisk::MemoryImage* Image(const std::string& id);
    // Points wv::gui::g_ResourceManager at the manager; the widgets' keywords
    // are registered once.
    void Install();
    // Holds the pictures and "properties/strings.xml" (string 7 is "Bob").
    std::string Folder() const;

private:
    TestResources();
    struct Impl;
    std::shared_ptr<Impl> impl;
};

// A fixture whose tests have the resources installed, the string table loaded
// from a file of their own and the resource pointer cleared again afterwards.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const wv::gui::CLoader::CTemplate* Template(const std::string& body, const std::string& name) {
        return files.Load(body, name);
    }
    fwtest::TemplateFiles files;
};

// Whether two pixels differ by at most `tolerance` in every channel.
bool Within(uint32_t a, uint32_t b, int tolerance);
// Whether two pixels differ by at most 2 in every channel.
bool Near(uint32_t a, uint32_t b);

// A memory image cleared to one value (0 unless given) and a context on it.
struct Canvas {
    Canvas(int w, int h, uint32_t fill = 0);
    uint32_t At(int x, int y) const { return image.Bits()[y * image.GetWidth() + x]; }
    // The smallest rectangle holding every pixel that differs from the value
    // the canvas was cleared to (0 x 0 when none).
    Brisk::Rect Bounds() const;
    // Whether every pixel of the rectangle has the value, give or take the
    // blitters' rounding (2 in each channel).
    bool Filled(const Brisk::Rect& r, uint32_t value) const;
    void Clear();
    uint32_t fill;
    Brisk::MemoryImage image;
    std::unique_ptr<Brisk::Graphics> g;
};

// A composition that records what its children report, as "action:sender".
class ActionLog : public wv::gui::CWidgetComposition {
public:
    ActionLog() : CWidgetComposition("log", 1) {}
    void OnAction(const std::string& action, wv::gui::CBaseWidget* sender) override {
        actions.push_back(action + ":" + (sender ? sender->GetId() : "null"));
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(actions);
        return out;
    }
    std::vector<std::string> actions;
};

// Stands in for the application behind the process-wide cursor manager for
// as long as it lives: the mouse position is set by the test, and cursor
// requests start from the arrow.
class PointerStub : public wv::gui::CCursorManager::CApplication {
public:
    PointerStub();
    ~PointerStub() override;
    void SetCursorKind(int) override {}
    void GetMousePosition(int& px, int& py) const override {
        px = x;
        py = y;
    }
    void MoveTo(int px, int py) {
        x = px;
        y = py;
    }
    // The cursor kind requested since the last call; resets to the arrow.
    int TakeRequest();

    int x = 0;
    int y = 0;
};

}  // namespace wtest
