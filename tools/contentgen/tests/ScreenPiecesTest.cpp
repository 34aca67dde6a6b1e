// The pieces of the menu screens keep what their widgets rely on: pictures
// drawn as nine-part frames (theirs, and the band behind the game's banner)
// stretch without seams, the check box's two cells differ by the mark, and
// the scroll bar's buttons are four-cell sheets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/testing/TempFolder.h"
#include "tools/contentgen/ScreenAssets.h"
#include "tools/contentgen/UiAssets.h"
#include "tools/contentgen/tests/ContentTestSupport.h"

namespace contentgen {
namespace {

class ScreenPiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetSet set(folder.Path().string());
        MakeScreenPieces(set);
        MakeInterface(set);
    }
    Picture Read(const std::string& path) { return ReadPicture((folder.Path() / path).string()); }

    platform::TempFolder folder{"contentgen_screens_"};
};

// Two pixels that differ by no more than the output's dither.
bool Alike(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > 2 || d < -2) return false;
    }
    return true;
}

// A frame stretched across repeats its middle third: every column of it must
// look like its first one (and, for the list's back, which grows both ways,
// every row like its first one).
TEST_F(ScreenPiecesTest, FramesStretchWithoutSeams) {
    const struct {
        const char* path;
        bool down;
    } frames[] = {{"images/list_back.png", true},
                  {"images/edit_back.png", false},
                  {"images/slider_track.png", false},
                  {"images/banner_back.png", false}};
    for (const auto& f : frames) {
        const Picture p = Read(f.path);
        ASSERT_GT(p.width, 0) << f.path;
        const int x0 = p.width / 3, x1 = 2 * p.width / 3, y0 = p.height / 3, y1 = 2 * p.height / 3;
        int seams = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = x0 + 1; x < x1; ++x) seams += !Alike(p.At(x, y), p.At(x0, y));
        for (int x = 0; f.down && x < p.width; ++x)
            for (int y = y0 + 1; y < y1; ++y) seams += !Alike(p.At(x, y), p.At(x, y0));
        EXPECT_EQ(seams, 0) << f.path;
    }
}

TEST_F(ScreenPiecesTest, CheckBoxCellsDifferByTheMarkAndButtonsHaveFourCells) {
    const Picture box = Read("images/checkbox.png");
    ASSERT_EQ(box.width, 2 * kCheckboxCell);
    int differing = 0;
    for (int y = 0; y < kCheckboxCell; ++y)
        for (int x = 0; x < kCheckboxCell; ++x) differing += box.At(x, y) != box.At(x + kCheckboxCell, y);
    EXPECT_GT(differing, kCheckboxCell * kCheckboxCell / 10) << "the mark is too small to see";
    // The corners of both cells are the same frame.
    EXPECT_EQ(box.At(2, 2), box.At(kCheckboxCell + 2, 2));

    for (const char* path : {"images/scroll_thumb.png", "images/scroll_up.png", "images/scroll_down.png"}) {
        const Picture p = Read(path);
        EXPECT_EQ(p.width, 4 * kScrollWidth) << path;
        // Normal and disabled cells look different.
        int changed = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < kScrollWidth; ++x) changed += p.At(x, y) != p.At(x + 3 * kScrollWidth, y);
        EXPECT_GT(changed, 0) << path;
    }
}

}  // namespace
}  // namespace contentgen
