// The movie host without a player: movies end at once, still pictures stand
// in for them, names outside the program's folder open nothing, the backdrop
// is painted, and focus pauses hold the end back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/services/FlashWidget.h"
#include "platform/testing/TempFolder.h"

namespace {

using Brisk::FlashWidget;

struct Ends : Brisk::FlashListener {
    std::vector<int> ended;
    void FlashMovieEnded(int id) override { ended.push_back(id); }
    void FlashCommand(int, const std::string&, const std::string&) override {}
};

// The application's focus as the test sets it.
struct FocusedHost : FlashWidget {
    using FlashWidget::FlashWidget;
    bool active = true;
    bool ApplicationIsActive() const override { return active; }
};

void WritePicture(const std::string& path, int w, int h, uint32_t pixel) {
    ImageLib::Image image;
    ASSERT_TRUE(image.Allocate(w, h));
    for (int i = 0; i < w * h; ++i) image.GetBits()[i] = pixel;
    ASSERT_TRUE(ImageLib::WritePngFile(path, &image));
}

// A memory image cleared to 0 (transparent, so each picture drawn on it is
// blended and may lose a step or two in a channel) and a context on it.
struct Screen {
    Screen(int w, int h) {
        image.Create(w, h);
        image.Clear();
        g = std::make_unique<Brisk::Graphics>(&image);
    }
    uint32_t At(int x, int y) const { return image.Bits()[y * image.GetWidth() + x]; }
    // Whether the pixel is the colour, give or take 3 in each channel.
    bool Shows(int x, int y, uint32_t color) const {
        const uint32_t p = At(x, y);
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = int((p >> shift) & 0xFF), b = int((color >> shift) & 0xFF);
            if (a - b > 3 || b - a > 3) return false;
        }
        return true;
    }
    Brisk::MemoryImage image{nullptr};
    std::unique_ptr<Brisk::Graphics> g;
};

TEST(FlashWidget, NamesUnderTheProgramFolderOnly) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"movie.swf", true},      {"hints\\intro.swf", true}, {"a/b/c.swf", true},   {"a..b.swf", true},
        {"", false},              {"/etc/movie.swf", false},  {"\\movie.swf", false}, {"..\\movie.swf", false},
        {"a/../../b.swf", false}, {"a\\..", false},           {"C:\\m.swf", false},   {"http://host/m.swf", false},
        {"file:m.swf", false},
        // The players' folder holds no content, in any spelling.
        {"saves\\m.swf", false}, {"SAVES/m.swf", false}, {".\\saves\\a\\m.swf", false},
        {"hints\\saves\\m.swf", true}, {"saves.swf", true}, {"savesx\\m.swf", true},
    };
    for (const auto& c : cases) EXPECT_EQ(FlashWidget::IsAcceptedMovieName(c.name), c.accepted) << c.name;
    EXPECT_FALSE(FlashWidget::IsAcceptedMovieName(std::string("m.swf\0x", 7)));
}

TEST(FlashWidget, StandInNames) {
    const struct {
        const char* movie;
        const char* file;
        const char* resource;
    } cases[] = {
        {"hints\\intro.swf", "hints\\intro.png", "intro"},
        {"movie", "movie.png", "movie"},
        {"dir.v2/clip", "dir.v2/clip.png", "clip"},
        {"a.b.swf", "a.b.png", "a.b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlashWidget::StandInFileName(c.movie), c.file);
        EXPECT_EQ(FlashWidget::StandInResourceId(c.movie), c.resource);
    }
}

TEST(FlashWidget, WithoutPlayerTheMovieEndsAtOnce) {
    EXPECT_FALSE(FlashWidget::IsPlayerAvailable());
    platform::TempFolder game("flash_test_", platform::TempFolder::kEnter);
    Ends ends;
    FlashWidget host(7, &ends);
    EXPECT_EQ(host.GetMovieState(), FlashWidget::MOVIE_NONE);
    EXPECT_FALSE(host.OpenMovie("intro.swf"));
    EXPECT_EQ(host.GetMovieState(), FlashWidget::MOVIE_ENDED);
    EXPECT_EQ(host.ReadVariable("width"), "");
    EXPECT_EQ(host.ReadVariable("height"), "");
    EXPECT_EQ(host.GetStandIn(), nullptr);
    // The listener hears of the end at the next tick, once.
    EXPECT_TRUE(ends.ended.empty());
    host.Tick();
    host.Tick();
    EXPECT_EQ(ends.ended, std::vector<int>{7});
    // Input reaches no player and changes nothing.
    host.OnButtonDown(1, 1, Brisk::BUTTON_RIGHT, 1);
    host.OnPointerDrag(2, 2);
    host.OnPointerLeave();
    EXPECT_EQ(host.GetMovieState(), FlashWidget::MOVIE_ENDED);
}

TEST(FlashWidget, FocusPauseHoldsTheEndBack) {
    Ends ends;
    FocusedHost host(3, &ends);
    host.active = false;
    host.Tick();
    EXPECT_TRUE(host.IsPausedForFocus());
    EXPECT_EQ(host.GetPauseCount(), 1);
    host.OpenMovie("");
    host.Tick();
    EXPECT_TRUE(ends.ended.empty()) << "a paused movie is not an ended one";
    host.active = true;
    host.Tick();
    EXPECT_FALSE(host.IsPausedForFocus());
    EXPECT_EQ(host.GetPauseCount(), 0);
    EXPECT_EQ(ends.ended, std::vector<int>{3});
    // A pause of its own outlives the focus pause.
    host.Pause();
    host.active = false;
    host.Tick();
    host.active = true;
    host.Tick();
    EXPECT_EQ(host.GetPauseCount(), 1);
}

TEST(FlashWidget, PictureBesideTheMovieStandsIn) {
    platform::TempFolder game("flash_test_", platform::TempFolder::kEnter);
    std::filesystem::create_directories(game.Path() / "hints");
    WritePicture((game.Path() / "hints" / "Intro.png").string(), 6, 4, 0xFF112233u);
    FlashWidget host(0, nullptr);
    EXPECT_FALSE(host.OpenMovie("hints\\intro.swf"));
    ASSERT_NE(host.GetStandIn(), nullptr);
    EXPECT_EQ(host.ReadVariable("width"), "6");
    EXPECT_EQ(host.ReadVariable("height"), "4");
    EXPECT_EQ(host.ReadVariable("frames"), "");
    EXPECT_EQ(host.GetMovieState(), FlashWidget::MOVIE_ENDED);

    // Drawn over the widget's rectangle, stretched to it.
    host.Reposition(0, 0, 12, 8);
    Screen screen(16, 16);
    host.Paint(screen.g.get());
    EXPECT_TRUE(screen.Shows(0, 0, 0xFF112233u));
    EXPECT_TRUE(screen.Shows(11, 7, 0xFF112233u));
    EXPECT_EQ(screen.At(12, 8), 0u);

    // The next movie without a picture takes the stand-in away.
    host.OpenMovie("hints\\other.swf");
    EXPECT_EQ(host.GetStandIn(), nullptr);
    EXPECT_EQ(host.ReadVariable("width"), "");
}

// The stand-in's size comes from its file's header; a picture larger than a
// movie's place is not decoded (and a file that only looks like a picture
// shows nothing), while the players' folder is never looked in.
TEST(FlashWidget, StandInSizeIsReadBeforeThePictureIsDecoded) {
    platform::TempFolder game("flash_test_", platform::TempFolder::kEnter);
    std::filesystem::create_directories(game.Path() / "hints");
    std::filesystem::create_directories(game.Path() / "saves");
    WritePicture((game.Path() / "hints" / "small.png").string(), 6, 4, 0xFF112233u);
    const int huge = FlashWidget::kMaxStandInSide + 1;
    WritePicture((game.Path() / "hints" / "huge.png").string(), huge, 2, 0xFF112233u);
    WritePicture((game.Path() / "hints" / "tall.png").string(), 2, huge, 0xFF112233u);
    WritePicture((game.Path() / "saves" / "own.png").string(), 6, 4, 0xFF112233u);
    {
        // Signature and header of a 6 x 4 picture, then nothing.
        std::ofstream cut(game.Path() / "hints" / "cut.png", std::ios::binary);
        const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                        'I',  'H', 'D', 'R', 0,    0,    0,    6,    0, 0, 0, 4};
        cut.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    const struct {
        const char* movie;
        bool sized;
        int width, height;
        bool shown;
    } cases[] = {
        {"hints\\small.swf", true, 6, 4, true},     {"hints\\huge.swf", true, huge, 2, false},
        {"hints\\tall.swf", true, 2, huge, false},
        {"hints\\cut.swf", true, 6, 4, false},      {"saves\\own.swf", false, 0, 0, false},
        {"hints\\missing.swf", false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        int width = 0, height = 0;
        EXPECT_EQ(FlashWidget::StandInFileSize(c.movie, width, height), c.sized);
        if (c.sized) {
            EXPECT_EQ(std::make_pair(width, height), std::make_pair(c.width, c.height));
        }
        FlashWidget host(0, nullptr);
        host.OpenMovie(c.movie);
        EXPECT_EQ(host.GetStandIn() != nullptr, c.shown);
    }
}

TEST(FlashWidget, NameOutsideTheFolderLoadsNoPicture) {
    platform::TempFolder outside("flash_test_", platform::TempFolder::kEnter);
    WritePicture((outside.Path() / "secret.png").string(), 5, 5, 0xFFFFFFFFu);
    std::filesystem::create_directories(outside.Path() / "game");
    std::filesystem::current_path(outside.Path() / "game");
    FlashWidget host(0, nullptr);
    Ends ends;
    FlashWidget listened(1, &ends);
    const std::vector<std::string> names = {"..\\secret.swf", (outside.Path() / "secret.swf").string()};
    for (const std::string& name : names) {
        EXPECT_FALSE(host.OpenMovie(name)) << name;
        EXPECT_EQ(host.GetStandIn(), nullptr) << name;
        EXPECT_EQ(host.ReadVariable("width"), "") << name;
        EXPECT_EQ(host.GetMovieState(), FlashWidget::MOVIE_ENDED);
    }
    // Nobody waits for a movie that was refused either.
    listened.OpenMovie("http://host/m.swf");
    listened.Tick();
    EXPECT_EQ(ends.ended, std::vector<int>{1});
}

TEST(FlashWidget, BackdropIsPaintedOncePerSize) {
    FlashWidget host(0, nullptr);
    Screen screen(8, 8);
    host.Paint(screen.g.get());  // no area yet: nothing
    EXPECT_EQ(host.GetRenderImage(), nullptr);
    EXPECT_EQ(screen.At(0, 0), 0u);

    // A colour without alpha is not filled; one with alpha is.
    host.Reposition(0, 0, 4, 4);
    host.SetBackgroundColor(Brisk::Color(255, 0, 0, 0));
    host.Paint(screen.g.get());
    EXPECT_EQ(screen.At(0, 0), 0u);
    host.SetBackgroundColor(Brisk::Color(255, 0, 0, 255));
    host.Paint(screen.g.get());
    EXPECT_TRUE(screen.Shows(3, 3, 0xFFFF0000u));
    EXPECT_EQ(screen.At(4, 4), 0u);
    EXPECT_FALSE(host.NeedsRedraw());

    // The picture by its source rectangle: the right half of a two-colour strip.
    Brisk::MemoryImage strip(nullptr);
    const uint32_t bits[] = {0xFF0000FFu, 0xFF00FF00u, 0xFF0000FFu, 0xFF00FF00u};
    ASSERT_TRUE(strip.SetBits(bits, 2, 2));
    host.SetBackgroundImage(&strip, Brisk::Rect(1, 0, 1, 2));
    host.Paint(screen.g.get());
    EXPECT_TRUE(screen.Shows(0, 0, 0xFF00FF00u));
    EXPECT_TRUE(screen.Shows(1, 0, 0xFFFF0000u));
    host.SetBackgroundImage(&strip);
    host.Paint(screen.g.get());
    EXPECT_TRUE(screen.Shows(0, 1, 0xFF0000FFu));
    EXPECT_TRUE(screen.Shows(1, 1, 0xFF00FF00u));

    // A new size gets a new render image, painted afresh.
    host.Reposition(2, 2, 6, 5);
    ASSERT_NE(host.GetRenderImage(), nullptr);
    EXPECT_EQ(host.GetRenderImage()->GetWidth(), 6);
    EXPECT_EQ(host.GetRenderImage()->GetHeight(), 5);
    EXPECT_TRUE(host.NeedsRedraw());
    host.Reposition(0, 0, 0, 5);
    EXPECT_EQ(host.GetRenderImage(), nullptr);
}

}  // namespace
