#pragma once
// What the progress widgets' tests share: the shape tests' application with
// the framework's resource manager set to its own, small pictures, a memory
// canvas, and the tuning groups set and reset around each test.
//
// Pictures (all "nopal", solid unless said):
//   "AMULET" 2 x 2 kRed; "BACK" 2 x 2 kBlue; "ITEM" 2 x 2 kItem
//   "STRIP" 10 x 4: five 2-pixel frames kRed, kGreen, kBlue, kYellow, kCyan
//   "P_RED", "P_GREEN", "P_BLUE", "P_YELLOW", "P_CYAN" 3 x 2
//   "GOD" 4 x 2 kRed; "SKY" 40 x 10 kBlue; "GLOW" 4 x 4 kGlow
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/board/tests/ShapeFixture.h"

namespace progresstest {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kCyan = 0xFF00FFFF;
constexpr uint32_t kItem = 0xFF30C090;
constexpr uint32_t kGlow = 0xFF808080;

using shapetest::Canvas;
using shapetest::Near;

// A pixel turned grey as the widgets do it.
constexpr uint32_t Grey(uint32_t c) {
    const uint32_t g = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
    return (c & 0xFF000000u) | (g << 16) | (g << 8) | g;
}

class ProgressTest : public shapetest::ShapeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the loader of a tuning group with these values (missing keys read as 0).
    static void Tune(const std::string& group, const std::map<std::string, std::string>& values);

    // Writes a file into the test's own folder and returns its path.
    std::string WriteData(const std::string& name, const std::string& body);

    // The top-level template `name` of a template file with this body (each
    // from a loader of its own, alive until the test ends).
    const wv::gui::CLoader::CTemplate* Template(const std::string& body, const std::string& name) {
        templates.push_back(std::make_unique<fwtest::TemplateFiles>());
        return templates.back()->Load(body, name);
    }

    std::unique_ptr<platform::TempFolder> dataDir;
    std::vector<std::unique_ptr<fwtest::TemplateFiles>> templates;
};

}  // namespace progresstest
