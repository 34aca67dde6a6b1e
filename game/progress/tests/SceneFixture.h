#pragma once
// What the progress widgets' tests share: the shape tests' world (the
// application on the fake backend, recorded message boxes) with the
// framework's resource pointer set to the application's manager, pictures of
// their own, template files, and the process-wide scene loader read once from
// a scenes file of the tests' own ("properties\image_settings.xml" in a
// folder entered for the loading).
//
// Pictures (all "nopal"):
//   "red", "green", "blue", "grey": 20 x 10 solid kRed, kGreen, kBlue, kGrey
//   "track": 200 x 10 solid kGrey
//   "wide": 200 x 50 in four 50-pixel columns kCells[0..3]
// Scenes of the process-wide loader:
//   "hall": floors "red", "green", melted "blue", "grey"; god "knob"
#include <cstdint>
#include <string>

#include "framework/gui/tests/FrameworkWidgetTestSupport.h"
#include "game/board/tests/ShapeFixture.h"
#include "game/progress/CSceneLoader.h"

namespace scenetest {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kCells[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};

constexpr const char* kScenesFile =
    "<data><image_setting id='hall' floors='red green blue grey' god='knob'/></data>";

// The process-wide loader, read from kScenesFile on first use.
k7::CSceneLoader& ProcessScenes();

class ProgressTest : public shapetest::ShapeTest {
protected:
    void SetUp() override;
    // Puts the tuning sections of the progress widgets back to all zero.
    void TearDown() override;

    const wv::gui::CLoader::CTemplate* Template(const std::string& body, const std::string& name) {
        return templates.Load(body, name);
    }
    fwtest::TemplateFiles templates;
};

}  // namespace scenetest
