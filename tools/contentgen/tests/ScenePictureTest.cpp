// The progress pictures keep what the game's widgets rely on: a sky wider
// than the god's place (it pans), scene floors that stack into the scene and
// come alive in pictures of the same size, hint pictures that fit a bubble.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/contentgen/SceneAssets.h"
#include "tools/contentgen/tests/ContentTestSupport.h"

namespace contentgen {
namespace {

// The pictures as the build's generator run wrote them into the game folder
// (GeneratorTest holds that run to the same bytes as a run of this code).
class ProgressPictureTest : public ::testing::Test {
protected:
    Picture Read(const std::string& path) { return ReadPicture(std::string(BRISK_GAME_DIR) + "/" + path); }
};

// Sky, water and crops: green or blue above red, which a sepia floor has not.
bool Cool(uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return std::max(g, b) > r;
}

TEST_F(ProgressPictureTest, TheSkyIsWiderThanTheGodPlaceAndTheGlowCoversIt) {
    const Picture sky = Read("images/sky.png");
    EXPECT_EQ(sky.height, 140);
    EXPECT_GE(sky.width, 152 * 2) << "too little to pan over";
    const Picture glow = Read("images/god_glow.png");
    EXPECT_EQ(glow.width, 152);
    EXPECT_EQ(glow.height, 140);
    for (int i = 0; i < 3; ++i) {
        const Picture god = Read(std::string("images/god_") + GodName(i) + ".png");
        EXPECT_LE(god.width, 152);
        EXPECT_LE(god.height, 140);
    }
}

TEST_F(ProgressPictureTest, SceneFloorsComeAliveInPicturesOfTheirOwnSize) {
    for (int s = 0; s < kSceneCount; ++s) {
        for (int f = 0; f < kSceneFloors; ++f) {
            const std::string base = std::string("images/scene_") + SceneName(s) + "_" + std::to_string(f);
            SCOPED_TRACE(base);
            const Picture faded = Read(base + ".png"), alive = Read(base + "_alive.png");
            ASSERT_EQ(faded.width, kSceneWidth);
            ASSERT_EQ(faded.height, kFloorHeight);
            ASSERT_EQ(alive.width, faded.width);
            ASSERT_EQ(alive.height, faded.height);
            long fadedCool = 0, aliveCool = 0, opaque = 0;
            for (size_t i = 0; i < alive.pixels.size(); ++i) {
                fadedCool += Cool(faded.pixels[i]);
                aliveCool += Cool(alive.pixels[i]);
                opaque += (alive.pixels[i] >> 24) == 0xFF && (faded.pixels[i] >> 24) == 0xFF;
            }
            const long all = long(alive.pixels.size());
            EXPECT_EQ(opaque, all) << "a floor hides what lies under it";
            EXPECT_GT(aliveCool, all / 5) << "the living floor has no sky, water or crops";
            EXPECT_LT(fadedCool, all / 50) << "the faded floor is not sepia";
        }
        // The backdrop covers the whole scene, as the floors do.
        const Picture back = Read(std::string("images/scene_") + SceneName(s) + "_back.png");
        EXPECT_EQ(back.width, kSceneWidth);
        EXPECT_EQ(back.height, kSceneFloors * kFloorHeight);
        EXPECT_EQ(std::count_if(back.pixels.begin(), back.pixels.end(), [](uint32_t p) { return (p >> 24) != 0xFF; }), 0)
            << "the backdrop lets the window show through";
    }
}

TEST_F(ProgressPictureTest, HintPicturesHoldTextAndFitABubble) {
    for (const char* name : {"first_shape", "first_coin", "first_stripe", "first_god", "first_amulet"}) {
        SCOPED_TRACE(name);
        const Picture hint = Read(std::string("hints/") + name + ".png");
        EXPECT_GT(hint.width, 100);
        EXPECT_LE(hint.width, 320);
        EXPECT_LE(hint.height, 60);
        int drawn = 0;
        for (uint32_t p : hint.pixels) drawn += (p >> 24) > 128;
        EXPECT_GT(drawn, int(hint.pixels.size() / 10)) << "no text drawn";
    }
}

}  // namespace
}  // namespace contentgen
