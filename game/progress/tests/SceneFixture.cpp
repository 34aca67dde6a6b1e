/*
 * Builds the shared world for the progress widget tests: a process-wide scene loader read from the
 * fixture's scenes text, plus picture files loaded into the application's resource manager. SetUp
 * writes four solid 20 x 10 pictures, a grey track and a four-column "wide" picture into a
 * temporary folder, loads them under "Progress" and points the framework's global resource pointer
 * at the manager. TearDown resets the progress tuning constants and clears that pointer before the
 * base fixture tears down.
 */
#include "game/progress/tests/SceneFixture.h"

#include <vector>

#include "engine/graphics/ResourceManager.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "game/core/CConstantsStore.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSatisfactionView.h"
#include "platform/testing/TempFolder.h"

namespace scenetest {

k7::CSceneLoader& ProcessScenes() {
    // The folder is entered and holds the file while Instance() runs, so the relative path is
    // found there; the folder lives until the return expression has been evaluated.
    platform::TempFolder folder("scenes_", platform::TempFolder::kEnter);
    folder.Write("properties/image_settings.xml", kScenesFile);
    return k7::CSceneLoader::Instance();
}

void SceneTest::SetUp() {
    ShapeTest::SetUp();
    platform::TempFolder dir("progress_resources_");
    // Each colour becomes both a picture file and an Image row whose id and path share the name.
    const std::pair<const char*, uint32_t> solids[] = {{"red", kRed}, {"green", kGreen}, {"blue", kBlue}, {"grey", kGrey}};
    std::string images;
    for (const auto& [name, color] : solids) {
        shapetest::WritePicture(dir, std::string(name) + ".png", 20, 10, {color});
        images += "<Image id=\"" + std::string(name) + "\" path=\"" + name + ".png\" nopal />";
    }
    shapetest::WritePicture(dir, "track.png", 200, 10, {kGrey});
    std::vector<uint32_t> wide;
    // Column x takes colour x / 50, so x = 120 gives kCells[2]; the 200 values are one row
    // repeated over the picture's height.
    for (int x = 0; x < 200; ++x) wide.push_back(kCells[x / 50]);
    shapetest::WritePicture(dir, "wide.png", 200, 50, wide);
    Brisk::ResourceManager& resources = *app->mResourceManager;
    shapetest::LoadTestResources(resources, dir, "Progress",
                                 images +
                                 "<Image id=\"track\" path=\"track.png\" nopal />"
                                 "<Image id=\"wide\" path=\"wide.png\" nopal />");
    // A fatal failure while loading ends SetUp here, leaving the global resource pointer unset.
    ASSERT_FALSE(HasFatalFailure());
    wv::gui::g_ResourceManager = &resources;
}

void SceneTest::TearDown() {
    k7::CConstantsStore::Group none;
    // An empty group is passed to both loaders so the next test starts from cleared tuning values.
    k7::LoadLifeSceneConstants(none);
    k7::LoadSatisfactionConstants(none);
    // Cleared before the base teardown so the global no longer points at the application's manager
    // once the base releases its world.
    wv::gui::g_ResourceManager = nullptr;
    ShapeTest::TearDown();
}

}  // namespace scenetest
