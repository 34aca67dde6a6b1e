/*
 * Checks how CelAnimation turns its public settings into frame counts, per-frame delays and cels,
 * and how MemoryImage holds an animation. Each case sets mType, mFrameDelay, mPerFrameDelay and
 * mFrameMap before SetUp(frames, begin, end). SetUp derives mNumFrames, mTotalAnimTime and the
 * filled-in delay and map vectors from them, so GetCel and GetFrameAtTime are only queried
 * afterwards. The image test shows that SetAnimation, copy construction and CopyPictureSettings
 * each give the image its own animation.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/CelAnimation.h"
#include "engine/graphics/MemoryImage.h"

namespace {

// One table row: the inputs to SetUp, the frame count and total time it should produce, and (time,
// expected cel) pairs to look up afterwards.
struct CelCase {
    const char* name;
    int type;
    int frames;
    int frameDelay;
    std::vector<int> perFrame;
    std::vector<int> frameMap;
    int begin;
    int end;
    int expectCount;
    int expectTotal;
    std::vector<std::pair<int, int>> timeToCel;
};

// Worked rows: ping-pong over 4 frames builds the map 0 1 2 3 2 1, so the total is 600 and time
// 450 lands in frame 4, which is cel 2. A begin delay of 500 makes the delays 500 100 100 and the
// total 700, and 720 wraps to 20, which is cel 0. "once" holds its last cel, even at 10000.
const std::vector<CelCase> kCases = {
    {"pingpong", CelAnimationPingPong, 4, 100, {}, {}, 0, 0, 6, 600, {{450, 2}, {650, 0}, {399, 3}, {599, 1}}},
    {"loop with begin delay", CelAnimationLoop, 3, 100, {}, {}, 500, 0, 3, 700, {{650, 2}, {720, 0}, {499, 0}, {500, 1}}},
    {"once with end delay", CelAnimationOnce, 3, 100, {}, {}, 0, 300, 3, 500, {{150, 1}, {499, 2}, {500, 2}, {10000, 2}}},
    {"short per-frame list extended", CelAnimationLoop, 4, 100, {50, 60}, {}, 0, 0, 4, 310, {{49, 0}, {50, 1}, {110, 2}, {309, 3}}},
    {"long per-frame list cut", CelAnimationLoop, 4, 100, {10, 10, 10, 10, 500, 500}, {}, 0, 0, 4, 40, {{35, 3}, {45, 0}}},
    {"frames 0 and delay 0", CelAnimationLoop, 0, 0, {}, {}, 0, 0, 1, 1, {{0, 0}, {12345, 0}}},
    {"frame map sets the count", CelAnimationLoop, 4, 100, {}, {3, 1}, 0, 0, 2, 200, {{0, 3}, {150, 1}, {250, 3}}},
    {"pingpong replaces a map", CelAnimationPingPong, 3, 10, {}, {7, 7}, 0, 0, 4, 40, {{25, 2}, {35, 1}}},
    {"once past the end with a map", CelAnimationOnce, 2, 10, {}, {5, 4}, 0, 0, 2, 20, {{100, 4}}},
    {"negative time counts as 0", CelAnimationLoop, 3, 100, {}, {}, 0, 0, 3, 300, {{-50, 0}}},
};

TEST(CelAnimationTest, SetUpAndCelAtTime) {
    for (const CelCase& c : kCases) {
        // Labels any failure inside this iteration with the row's name.
        SCOPED_TRACE(c.name);
        CelAnimation anim;
        anim.mType = c.type;
        anim.mFrameDelay = c.frameDelay;
        anim.mPerFrameDelay = c.perFrame;
        anim.mFrameMap = c.frameMap;
        anim.SetUp(c.frames, c.begin, c.end);
        EXPECT_EQ(anim.mNumFrames, c.expectCount);
        EXPECT_EQ(anim.mTotalAnimTime, c.expectTotal);
        for (auto [time, cel] : c.timeToCel) EXPECT_EQ(anim.GetCel(time), cel) << "time " << time;
    }
}

// Reads the vectors SetUp fills in: the ping-pong map, and the begin or end delay placed on the
// first or last frame.
TEST(CelAnimationTest, DetailsOfSetUp) {
    CelAnimation pp;
    pp.mType = CelAnimationPingPong;
    pp.mFrameDelay = 100;
    pp.SetUp(4, 0, 0);
    EXPECT_EQ(pp.mFrameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));

    CelAnimation begin;
    begin.mType = CelAnimationLoop;
    begin.mFrameDelay = 100;
    begin.SetUp(3, 500, 0);
    EXPECT_EQ(begin.mPerFrameDelay, (std::vector<int>{500, 100, 100}));

    CelAnimation once;
    once.mType = CelAnimationOnce;
    once.mFrameDelay = 100;
    once.SetUp(3, 0, 300);
    EXPECT_EQ(once.mPerFrameDelay, (std::vector<int>{100, 100, 300}));

    CelAnimation ext;
    ext.mFrameDelay = 100;
    ext.mPerFrameDelay = {50, 60};
    ext.SetUp(4, 0, 0);
    // Missing per-frame delays are filled from mFrameDelay, so the time 115 falls after 50 + 60 =
    // 110, in frame 2.
    EXPECT_EQ(ext.mPerFrameDelay, (std::vector<int>{50, 60, 100, 100}));
    EXPECT_EQ(ext.GetFrameAtTime(115), 2);
    // A time far past the 310 total answers the last frame.
    EXPECT_EQ(ext.GetFrameAtTime(100000), 3);
}

// Nothing is set up here, so a zero delay and a zero frame count must still answer 0 rather than
// divide.
TEST(CelAnimationTest, NeverSetUpAnswersWithoutDividingByZero) {
    CelAnimation anim;
    anim.mFrameDelay = 0;
    EXPECT_EQ(anim.GetCel(1000), 0);
    anim.mNumFrames = 0;
    EXPECT_EQ(anim.GetFrameAtTime(5), 0);
}

TEST(CelAnimationTest, ImageOwnsItsAnimation) {
    Brisk::MemoryImage image(nullptr);
    image.Create(100, 40);
    image.mNumCols = 4;
    image.mNumRows = 2;
    // 100x40 split into 4 columns and 2 rows gives 25x20 cels, and cel 5 is column 1 of row 1.
    EXPECT_EQ(image.CelBounds(5), Brisk::Rect(25, 20, 25, 20));
    EXPECT_EQ(image.GetCelAtTime(12345), 0);  // no animation

    CelAnimation anim;
    anim.mType = CelAnimationLoop;
    anim.mFrameDelay = 10;
    anim.mFrameMap = {1, 42};  // 42 is not in the 8-cel grid
    anim.SetUp(8, 0, 0);
    image.SetAnimation(&anim);
    anim.mFrameMap[0] = 6;  // the image keeps its own copy
    EXPECT_EQ(image.GetCelAtTime(0), 1);
    // The map's 42 lies outside cels 0..7 and comes back as 7.
    EXPECT_EQ(image.GetCelAtTime(10), 7);  // kept inside the grid

    // A copied image gets its own animation object holding the same map.
    Brisk::MemoryImage copy(image);
    ASSERT_NE(copy.GetAnimation(), nullptr);
    EXPECT_NE(copy.GetAnimation(), image.GetAnimation());
    EXPECT_EQ(copy.GetAnimation()->mFrameMap, (std::vector<int>{1, 42}));

    Brisk::MemoryImage other(nullptr);
    other.CopyPictureSettings(&image);
    EXPECT_EQ(other.mNumCols, 4);
    EXPECT_EQ(other.mNumRows, 2);
    ASSERT_NE(other.GetAnimation(), nullptr);
    // Copying from an image with no animation clears the one this image had.
    other.CopyPictureSettings(&copy);
    Brisk::MemoryImage plain(nullptr);
    other.CopyPictureSettings(&plain);
    EXPECT_EQ(other.GetAnimation(), nullptr);
}

}  // namespace
