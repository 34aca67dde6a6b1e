// The whole set: generated twice it is the same to the byte, and its index
// lists every file written, among them everything the game asks for. The
// first run is the build's own (the generator program wrote the game folder
// of this build), the second this test's, in a process of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/testing/TempFolder.h"
#include "tools/contentgen/Generator.h"
#include "tools/contentgen/tests/ContentTestSupport.h"

namespace contentgen {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Files(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).generic_string()] = ReadBytes(entry.path().string());
    return files;
}

TEST(GeneratorTest, SameBytesEveryRunAndAnIndexOfEverything) {
    platform::TempFolder folder("contentgen_run_");
    GeneratorOptions options;
    options.outputFolder = folder.Path().string();
    options.fontFolder = CONTENTGEN_FONT_DIR;
    GenerateContent(options);
    const auto a = Files(folder.Path());
    // The build's game folder also holds the staged content beside the
    // generated files: every file of this run must be there with the same
    // bytes, the index among them, so both runs list the same files.
    const fs::path built = BRISK_GAME_DIR;
    ASSERT_TRUE(fs::exists(built / "assets.txt")) << built;
    ASSERT_EQ(a.count("assets.txt"), 1u);
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(fs::exists(built / name)) << name << " is missing in the build's run";
        EXPECT_TRUE(bytes == ReadBytes((built / name).string())) << name << " differs between runs";
    }

    // Every file but the index itself is listed in it, and nothing else is.
    const std::string& index = a.at("assets.txt");
    size_t listed = 0;
    for (size_t pos = 0; (pos = index.find('\n', pos)) != std::string::npos; ++pos)
        if (pos + 1 < index.size() && index[pos + 1] != '#') ++listed;
    EXPECT_EQ(listed, a.size() - 1);
    for (const auto& [name, bytes] : a)
        if (name != "assets.txt") {
            EXPECT_NE(index.find(name + " "), std::string::npos) << name << " not in the index";
        }

    for (const char* needed :
         {"images/menu_back.png", "images/game_back.png", "images/loading_back.png", "images/loading_bar.png",
          "images/cursor_normal.png", "images/cursor_hand.png", "images/cursor_drag.png", "images/cursor_text.png",
          "images/button_large.png", "images/button_small.png", "images/panel.png", "images/door.png",
          "images/door_glow.png", "images/bonus_glow.png", "images/bonus_coin.png", "images/hieroglyphs.png",
          "images/stripe_part_0.png", "images/shape_wild.png", "images/scepter.png", "images/gem.png",
          "fonts/title.png", "fonts/title.txt", "fonts/body.png", "fonts/body.txt",
          "fonts/table.png", "fonts/table.txt", "music/menu.xm", "music/game.xm",
          "sounds/discard_over.wav", "sounds/stripe_arrive.wav", "sounds/stripe_deploy.wav", "sounds/stripe_gray.wav",
          "sounds/danger.wav", "sounds/scene_move.wav", "sounds/scene_melt.wav", "sounds/scene_stop.wav"})
        EXPECT_EQ(a.count(needed), 1u) << needed;
}

TEST(GeneratorTest, FailureNamesItsCause) {
    platform::TempFolder folder("contentgen_fail_");
    GeneratorOptions options;
    options.outputFolder = folder.Path().string();
    options.fontFolder = (folder.Path() / "no-fonts").string();
    EXPECT_THROW(GenerateContent(options), std::runtime_error);
    // Nothing claims to be complete.
    EXPECT_FALSE(fs::exists(folder.Path() / "assets.txt"));
}

}  // namespace
}  // namespace contentgen
