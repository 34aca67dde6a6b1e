/*
 * Prepares each progress test on top of the shape fixture. It points the framework's global
 * resource manager at the application's, creates a per-test data folder, writes small solid
 * pictures into a temporary folder and loads them under ids through one manifest string. TearDown
 * undoes this in reverse order: it resets both tuning groups with empty values, purges amulets,
 * clears the global pointer, drops the data folder and finally runs the base teardown. Tune routes
 * a group name to its loader, and WriteData writes into the data folder.
 */
#include "game/progress/tests/ProgressFixture.h"

#include <vector>

#include "engine/graphics/ResourceManager.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "game/core/CConstantsStore.h"
#include "game/progress/CAmulet.h"
#include "game/progress/CAmuletPlace.h"
#include "game/progress/CGodPlace.h"

namespace progresstest {

using shapetest::WritePicture;

void ProgressTest::SetUp() {
    ShapeTest::SetUp();
    // A failed ASSERT only returns from SetUp, so the base setup's failure must be checked before
    // app is used below.
    ASSERT_FALSE(HasFatalFailure());
    // This must be set before any template builds a widget, because widgets look pictures up
    // through this global.
    wv::gui::g_ResourceManager = app->mResourceManager.get();
    dataDir = std::make_unique<platform::TempFolder>("progress_data_");

    // This folder lives only until SetUp returns, so every picture in it must be loaded within
    // SetUp.
    platform::TempFolder dir("progress_pictures_");
    WritePicture(dir, "amulet.png", 2, 2, {kRed});
    WritePicture(dir, "back.png", 2, 2, {kBlue});
    WritePicture(dir, "item.png", 2, 2, {kItem});
    std::vector<uint32_t> strip;
    // Each of the 4 rows repeats the five colours two pixels each, giving 10 pixels per row.
    // Column x belongs to frame x / 2, so columns 4 and 5 are blue.
    for (int row = 0; row < 4; ++row)
        for (uint32_t c : {kRed, kGreen, kBlue, kYellow, kCyan}) strip.insert(strip.end(), {c, c});
    WritePicture(dir, "strip.png", 10, 4, strip);
    std::string manifest;
    const std::pair<const char*, uint32_t> plain[] = {
        {"P_RED", kRed}, {"P_GREEN", kGreen}, {"P_BLUE", kBlue}, {"P_YELLOW", kYellow}, {"P_CYAN", kCyan}};
    // Each id gets a 3 x 2 picture named after itself plus a matching manifest entry. For example,
    // P_RED becomes path P_RED.png.
    for (const auto& [id, colour] : plain) {
        WritePicture(dir, std::string(id) + ".png", 3, 2, {colour});
        manifest += std::string("<Image id=\"") + id + "\" path=\"" + id + ".png\" nopal />";
    }
    WritePicture(dir, "god.png", 4, 2, {kRed});
    WritePicture(dir, "sky.png", 40, 10, {kBlue});
    WritePicture(dir, "glow.png", 4, 4, {kGlow});
    Brisk::ResourceManager& resources = *app->mResourceManager;
    // Adjacent literals join into one literal before the + with the built manifest, so all ids
    // load in a single call.
    shapetest::LoadTestResources(resources, dir, "Progress",
                                 "<Image id=\"AMULET\" path=\"amulet.png\" nopal />"
                                 "<Image id=\"BACK\" path=\"back.png\" nopal />"
                                 "<Image id=\"ITEM\" path=\"item.png\" nopal />"
                                 "<Image id=\"STRIP\" path=\"strip.png\" nopal />"
                                 "<Image id=\"GOD\" path=\"god.png\" nopal />"
                                 "<Image id=\"SKY\" path=\"sky.png\" nopal />"
                                 "<Image id=\"GLOW\" path=\"glow.png\" nopal />" +
                                 manifest);
    ASSERT_FALSE(HasFatalFailure());
}

void ProgressTest::TearDown() {
    // Running the loaders with no keys makes every value read as 0, so one test's tuning does not
    // leak into the next.
    Tune("amulet_place", {});
    Tune("god_place", {});
    k7::CAmulet::PurgeAmulets();
    // This reverses SetUp's order: the global is cleared before the base teardown runs.
    wv::gui::g_ResourceManager = nullptr;
    dataDir.reset();
    ShapeTest::TearDown();
}

void ProgressTest::Tune(const std::string& group, const std::map<std::string, std::string>& values) {
    k7::CConstantsStore::Group g(values.begin(), values.end());
    // Any other group name is silently ignored.
    if (group == "amulet_place") k7::LoadAmuletPlaceConstants(g);
    if (group == "god_place") k7::LoadGodPlaceConstants(g);
}

std::string ProgressTest::WriteData(const std::string& name, const std::string& body) {
    // dataDir exists only between SetUp and TearDown, so this may only be called from inside a
    // test.
    return dataDir->Write(name, body);
}

}  // namespace progresstest
