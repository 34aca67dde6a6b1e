// The developer keys and tools on the application over the fake backend:
// the key table, the frame-rate and demo-time overlays, screenshots with
// their numbering, the image report and the video statistics.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/DemoFile.h"
#include "engine/app/DeveloperTools.h"
#include "engine/app/ImageReport.h"
#include "engine/app/Screenshots.h"
#include "engine/app/tests/AppTestSupport.h"
#include "engine/base/Profiler.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/MemoryImage.h"
#include "platform/WindowMessages.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using apptest::TestGame;
using apptest::TestWorld;
using Brisk::DeveloperTools;
using Brisk::ImageReport;
using Brisk::MemoryImage;

// Writes a one-character file so a test can plant a name in a folder; only the name matters, not
// the content.
void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// Returns the whole file as one string; a file that cannot be opened yields empty text.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The application started in a folder of its own (the game folder, where
// the tools write).
class DevTools : public ::testing::Test {
public:
    // Configure must come before StartUp. The tools and widget manager are taken from the game, so
    // they dangle once `game` is reset, and Start must run again before using them.
    void Start() {
        game = std::make_unique<TestGame>(world);
        game->Configure();
        game->StartUp();
        tools = game->GetDeveloperTools();
        manager = game->GetWidgetManager();
    }
    // Shuts the game down while the temp folder is still entered and the fixture's box recorder
    // still exists, since both are declared before `game`.
    void TearDown() override { game.reset(); }
    // The key with the modifiers held (16 Shift, 17 Ctrl, 18 Alt), released afterwards.
    bool Press(int key, std::vector<int> modifiers = {}) {
        // Modifiers go down before the key so the tools see them held, and come up afterwards so
        // none carries into the next press.
        for (int m : modifiers) manager->KeyPressed(m);
        const bool consumed = game->HandleDeveloperKey(key);
        for (int m : modifiers) manager->KeyReleased(m);
        return consumed;
    }

    // Declared first, so it is entered before the game starts and left last; kEnter means relative
    // paths such as "_screenshots" and "_dump" resolve inside it.
    platform::TempFolder folder{"devtools-", platform::TempFolder::kEnter};
    platform::MessageBoxRecorder boxes;
    TestWorld world;
    // Owns the game; `tools` and `manager` only borrow from it.
    std::unique_ptr<TestGame> game;
    DeveloperTools* tools = nullptr;
    Brisk::WidgetManager* manager = nullptr;
};

using Boxes = std::vector<platform::BoxRequest>;

// Each row gets a fresh game in its own entered folder with its own box recorder, so screenshots,
// dumps and boxes from one key cannot show up in another.
TEST_F(DevTools, KeyTable) {
    enum { SHIFT = 16, CTRL = 17, ALT = 18 };
    using D = DeveloperTools;
    // `consumed` is what HandleDeveloperKey must return for the key; `check` inspects the game and
    // the boxes recorded for that row alone.
    struct Case {
        const char* name;
        std::vector<int> modifiers;
        int key;
        bool consumed;
        std::function<void(DevTools&, const Boxes&)> check;
    };
    auto noBox = [](DevTools&, const Boxes& shown) { EXPECT_TRUE(shown.empty()); };
    const Case cases[] = {
        {"R", {}, D::KEY_R, false, noBox},
        {"Alt+R", {ALT}, D::KEY_R, false,
         [](DevTools&, const Boxes& shown) {
             ASSERT_EQ(shown.size(), 1u);
             EXPECT_EQ(shown[0].caption, "MODVAL WARNING!");
             // With no changed files, Alt+R warns and lists "none"; the key is still reported as
             // not consumed.
             EXPECT_EQ(shown[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  none");
             EXPECT_EQ(shown[0].icon, platform::BoxIcon::Warning);
         }},
        {"F2", {}, D::KEY_F2, false, [](DevTools&, const Boxes&) { EXPECT_TRUE(Brisk::ProfilerActive()); }},
        {"F3", {}, D::KEY_F3, false,
         [](DevTools& t, const Boxes&) {
             // Plain F3 turns on kind 0, the frame rate; Shift+F3 below gives kind 1, which the
             // next test names OVERLAY_POINTER.
             EXPECT_TRUE(t.tools->mOverlayOn);
             EXPECT_EQ(t.tools->mOverlayKind, 0);
         }},
        {"Shift+F3", {SHIFT}, D::KEY_F3, false,
         [](DevTools& t, const Boxes&) {
             EXPECT_TRUE(t.tools->mOverlayOn);
             EXPECT_EQ(t.tools->mOverlayKind, 1);
         }},
        {"F8", {}, D::KEY_F8, true,
         [](DevTools&, const Boxes& shown) {
             ASSERT_EQ(shown.size(), 1u);
             EXPECT_EQ(shown[0].caption, "Video Stats");
         }},
        {"Shift+F8", {SHIFT}, D::KEY_F8, true,
         [](DevTools& t, const Boxes& shown) {
             ASSERT_EQ(shown.size(), 1u);
             EXPECT_EQ(shown[0].caption, "Mode Switch");
             EXPECT_EQ(shown[0].text, "3D-Mode: OFF");  // no 3D device yet: the switch falls back
             // The mode-change flag is set even though the box reports the mode still off.
             EXPECT_TRUE(t.game->m3DChanged);
         }},
        {"Ctrl+F10", {CTRL}, D::KEY_F10, true, [](DevTools& t, const Boxes&) { EXPECT_EQ(t.game->mSpeed, 0.25); }},
        {"Shift+F10", {SHIFT}, D::KEY_F10, true,
         [](DevTools& t, const Boxes&) { EXPECT_EQ(t.game->mSingleStepMode, TestGame::SingleStep::Off); }},
        {"F10", {}, D::KEY_F10, true,
         [](DevTools& t, const Boxes&) { EXPECT_EQ(t.game->mSingleStepMode, TestGame::SingleStep::RunOne); }},
        {"Shift+F11", {SHIFT}, D::KEY_F11, true,
         [](DevTools&, const Boxes&) { EXPECT_TRUE(fs::exists("_dump/imagelist.html")); }},
        {"F11", {}, D::KEY_F11, true,
         [](DevTools&, const Boxes&) { EXPECT_TRUE(fs::exists("_screenshots/image1.png")); }},
        {"A", {}, 'A', false, noBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entered for this row only, and declared before Start so the game's files land here; it
        // is left when the iteration ends, after the game is gone.
        platform::TempFolder own("devkeys-", platform::TempFolder::kEnter);
        platform::MessageBoxRecorder recorded;
        Start();
        // A known stepping state before the press: from Stepped, F10 must give RunOne and
        // Shift+F10 must give Off.
        game->mSingleStepMode = TestGame::SingleStep::Stepped;
        EXPECT_EQ(Press(c.key, c.modifiers), c.consumed);
        c.check(*this, recorded.Boxes());
        // The game goes before the row's folder and recorder go out of scope. The profiler started
        // by F2 is stopped so it is not already running in the next row.
        game.reset();
        if (Brisk::ProfilerActive()) Brisk::ProfilerStop();
    }
}

TEST_F(DevTools, RepeatedKeysStepThroughTheirStates) {
    Start();
    // Shift+F3 from off: the pointer overlay, then the frame rate.
    Press(DeveloperTools::KEY_F3, {16});
    // From off, Shift+F3 first selects the pointer overlay; pressing it again moves on to the
    // frame rate and keeps the overlay on.
    EXPECT_EQ(tools->mOverlayKind, DeveloperTools::OVERLAY_POINTER);
    Press(DeveloperTools::KEY_F3, {16});
    EXPECT_EQ(tools->mOverlayKind, DeveloperTools::OVERLAY_FRAME_RATE);
    EXPECT_TRUE(tools->mOverlayOn);
    // Plain F3 while an overlay shows turns it off.
    Press(DeveloperTools::KEY_F3);
    EXPECT_FALSE(tools->mOverlayOn);

    // Ctrl+F10 from 2.0 gives 0.25, and again gives 1.0, not the earlier 2.0.
    game->mSpeed = 2.0;
    Press(DeveloperTools::KEY_F10, {17});
    EXPECT_EQ(game->mSpeed, 0.25);
    Press(DeveloperTools::KEY_F10, {17});
    EXPECT_EQ(game->mSpeed, 1.0);

    // F2 twice: the stopwatch's time in a box.
    Press(DeveloperTools::KEY_F2);
    // The first F2 starts the stopwatch and the second stops it and reports.
    Press(DeveloperTools::KEY_F2);
    ASSERT_EQ(boxes.Count(), 1u);
    const std::string text = boxes.Boxes()[0].text;
    EXPECT_EQ(boxes.Boxes()[0].caption, "Perf Results");
    // rfind with position 0 returning 0 means the text starts with the label.
    EXPECT_EQ(text.rfind("Total Time: ", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
    // The last character is '\n' and the two before it are digits, so the '.' fourth from the end
    // leaves exactly two decimals.
    EXPECT_EQ(text[text.size() - 4], '.');  // two decimals

    // Alt+R clears the key table afterwards.
    manager->KeyPressed('A');
    manager->KeyPressed(18);
    game->HandleDeveloperKey(DeveloperTools::KEY_R);
    EXPECT_FALSE(manager->IsKeyDown('A'));
    EXPECT_FALSE(manager->IsKeyDown(18));
}

TEST_F(DevTools, KeysReachTheToolsInDeveloperModeOnlyAndConsumedOnesStopThere) {
    Start();
    // A hand-built key-down message goes through the window procedure, the path real input takes.
    Brisk::DeferredMessage f10;
    f10.message = platform::msg::kKeyDown;
    f10.param1 = DeveloperTools::KEY_F10;
    game->GetWindowProcedure()->HandleMessage(f10);
    // With developer mode off, F10 leaves stepping alone and reaches the widget manager as a held
    // key.
    EXPECT_EQ(game->mSingleStepMode, TestGame::SingleStep::Off);
    EXPECT_TRUE(manager->IsKeyDown(DeveloperTools::KEY_F10));

    // Released so the second delivery starts from the key being up.
    manager->KeyReleased(DeveloperTools::KEY_F10);
    game->mDeveloperMode = true;
    game->GetWindowProcedure()->HandleMessage(f10);
    EXPECT_EQ(game->mSingleStepMode, TestGame::SingleStep::RunOne);
    EXPECT_FALSE(manager->IsKeyDown(DeveloperTools::KEY_F10));  // consumed: no widget sees it
}

TEST_F(DevTools, FrameRateShowsZeroUntilAFullSecondWasMeasured) {
    world.clock.Set(10000);
    Start();
    // t0 is read after StartUp, so the frame times below count from the moment F3 is pressed.
    const uint32_t t0 = world.clock.Milliseconds();
    Press(DeveloperTools::KEY_F3);
    tools->PrepareOverlays();
    EXPECT_EQ(tools->OverlayText(), "FPS: 0");
    ASSERT_NE(tools->OverlayImage(), nullptr);
    // The overlay picture is 50 pixels wide, which the placement test relies on.
    EXPECT_EQ(tools->OverlayImage()->GetWidth(), 50);
    EXPECT_GT(tools->OverlayImage()->GetHeight(), 4);
    // Frames 17 ms apart; the 58th lands at 986 ms, still inside the first second, so the figure
    // stays 0.
    for (int frame = 1; frame <= 58; ++frame) {
        world.clock.Set(t0 + uint32_t(frame) * 17);
        tools->PrepareOverlays();
    }
    EXPECT_EQ(tools->OverlayText(), "FPS: 0");  // the picture keeps its figure within the second
    // At exactly 1000 ms this frame completes the second: 58 earlier frames plus this one make 59.
    world.clock.Set(t0 + 1000);
    tools->PrepareOverlays();  // the 59th frame
    EXPECT_EQ(tools->FramesPerSecond(), 59);
    EXPECT_EQ(tools->OverlayText(), "FPS: 59");

    // The pointer overlay shows the manager's last pointer position.
    Press(DeveloperTools::KEY_F3, {16});
    // The pointer overlay prints the manager's last position as "x,y".
    manager->PointerMoved(123, 45);
    tools->PrepareOverlays();
    EXPECT_EQ(tools->OverlayText(), "123,45");
}

TEST_F(DevTools, OverlaysGoToTheBottomRightOfTheFrame) {
    Start();
    Press(DeveloperTools::KEY_F3);
    tools->PrepareOverlays();
    Brisk::DDImage* screen = game->GetDisplay()->GetScreenImage();
    {
        // The Graphics lives only in this block, so it is gone before the overlays draw over the
        // red fill.
        Brisk::Graphics g(screen);
        g.SetColor(Brisk::Color(255, 0, 0));
        g.FillRect(0, 0, 800, 600);
    }
    tools->DrawOverlays();
    // The first screenshot in a fresh folder is number 1.
    const std::string shot = tools->SaveScreenshot();
    ASSERT_EQ(shot, "_screenshots/image1.png");
    std::unique_ptr<ImageLib::Image> picture(ImageLib::ReadPngFile(shot));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->GetWidth(), 800);
    ASSERT_EQ(picture->GetHeight(), 600);
    const int h = tools->OverlayImage()->GetHeight();
    // Pixel at (x, y) of the 800-wide screenshot, with alpha masked off.
    auto at = [&](int x, int y) { return picture->GetBits()[y * 800 + x] & 0xFFFFFFu; };
    // Red means a strong red channel with green and blue both zero.
    auto red = [](uint32_t p) { return (p >> 16) > 0xC0 && (p & 0xFFFF) == 0; };
    // The 50-wide overlay keeps 10 pixels from the right and bottom edges: its top-left is
    // (800-10-50, 600-10-h) = (740, 590-h). The pixels just left and just above it stay red.
    EXPECT_EQ(at(800 - 60, 600 - 10 - h), 0u);  // the overlay's black top left corner
    EXPECT_TRUE(red(at(800 - 61, 600 - 10 - h)));
    EXPECT_TRUE(red(at(800 - 60, 600 - 11 - h)));
    // (790, 590) lies just past the overlay's bottom-right corner; (789, 589) is its last pixel.
    EXPECT_TRUE(red(at(800 - 10, 600 - 10)));
    EXPECT_EQ(at(800 - 11, 600 - 11), 0u);

    // While a demo plays, the demo time stands above it, 5 pixels apart and
    // as far from the right edge.
    game->mUpdateCount = 100000;
    apptest::PlayRecords(*game->GetDemo(), [](Brisk::Demo& demo) { demo.RecordFiller(); });
    game->mUpdateCount = 0;
    // A full second passes so the demo-time overlay is redrawn.
    world.clock.Advance(1000);
    tools->PrepareOverlays();
    ASSERT_NE(tools->DemoTimeImage(), nullptr);
    // 100000 updates of 10 ms are 1000 s, shown as 00:16:40.
    EXPECT_EQ(tools->DemoTimeText(), "00:16:40");
    {
        Brisk::Graphics g(screen);
        g.SetColor(Brisk::Color(255, 0, 0));
        g.FillRect(0, 0, 800, 600);
    }
    tools->DrawOverlays();
    ASSERT_EQ(tools->SaveScreenshot(), "_screenshots/image2.png");
    picture.reset(ImageLib::ReadPngFile("_screenshots/image2.png"));
    ASSERT_TRUE(picture);
    const int w = tools->DemoTimeImage()->GetWidth(), d = tools->DemoTimeImage()->GetHeight();
    ASSERT_EQ(w, 50);
    // The frame rate covers rows [590-h, 590). A 5-row gap puts the demo time's bottom at 585-h
    // and its top d rows higher.
    const int top = 600 - h - d - 15, bottom = 600 - h - 15;  // the demo time's rows: [top, bottom)
    EXPECT_EQ(at(800 - w - 10, top), 0u);  // its black corners
    EXPECT_EQ(at(800 - 11, top), 0u);
    EXPECT_EQ(at(800 - w - 10, bottom - 1), 0u);
    EXPECT_EQ(at(800 - 11, bottom - 1), 0u);
    EXPECT_TRUE(red(at(800 - w - 11, top)));
    EXPECT_TRUE(red(at(800 - 10, top)));
    EXPECT_TRUE(red(at(800 - w - 10, top - 1)));
    // The gap rows between the two overlays stay red, sampled at column 770.
    for (int y = bottom; y < 600 - h - 10; ++y) EXPECT_TRUE(red(at(800 - 30, y))) << "row " << y;
    EXPECT_EQ(at(800 - 60, 600 - 10 - h), 0u);  // the frame rate stays below
}

TEST_F(DevTools, DemoTimeCountsDownAndStopsAtZero) {
    Start();
    // A recording 100000 updates long, played back from the start.
    game->mUpdateCount = 100000;
    apptest::PlayRecords(*game->GetDemo(), [](Brisk::Demo& demo) { demo.RecordFiller(); });
    game->mUpdateCount = 0;
    ASSERT_EQ(game->GetDemo()->DemoLength(), 100000);
    // A fixed starting time for the once-a-second redraw check.
    world.clock.Set(50000);
    tools->UpdateDemoTimeOverlay();
    EXPECT_EQ(tools->DemoTimeText(), "00:16:40");  // 100000 ticks of 10 ms
    // The count is moved 50 updates past the demo's 100000.
    game->mUpdateCount = 100050;
    world.clock.Advance(999);
    tools->UpdateDemoTimeOverlay();
    // Only 999 ms have passed since the last redraw, so the old text stays.
    EXPECT_EQ(tools->DemoTimeText(), "00:16:40");  // redrawn once a second of game speed
    world.clock.Advance(1);
    tools->UpdateDemoTimeOverlay();
    // At a full second the text is redrawn; the remaining time of -50 updates shows as zero.
    EXPECT_EQ(tools->DemoTimeText(), "00:00:00");  // past the end: never negative
}

TEST(Screenshots, NumberingFollowsTheLargestNumberInTheFolder) {
    platform::TempFolder folder("shots-");
    const fs::path shots = folder.Path() / "_screenshots";
    // A missing folder starts numbering at 1, and so does an empty one.
    EXPECT_EQ(Brisk::NextScreenshotNumber(shots.string()), 1);  // no folder yet
    fs::create_directory(shots);
    EXPECT_EQ(Brisk::NextScreenshotNumber(shots.string()), 1);
    // Only names of the exact form "image<digits>.png" count, so image3 and image10 give 10 and
    // the next is 11. A missing number, a letter, ".jpg", another prefix, ".PNG" in capitals and a
    // minus sign are all ignored.
    for (const char* name : {"image3.png", "image10.png", "image.png", "imageX.png", "image12.jpg", "snap99.png",
                             "image7.PNG", "image-20.png"})
        Touch(shots / name);
    EXPECT_EQ(Brisk::NextScreenshotNumber(shots.string()), 11);
}

TEST_F(DevTools, ScreenshotsContinueAfterTheLargestNumber) {
    Start();
    fs::create_directory("_screenshots");
    Touch("_screenshots/image3.png");
    Touch("_screenshots/image10.png");
    // It continues after the largest planted number, and the saved picture has the fake display's
    // 800 x 600 size.
    EXPECT_EQ(tools->SaveScreenshot(), "_screenshots/image11.png");
    std::unique_ptr<ImageLib::Image> picture(ImageLib::ReadPngFile("_screenshots/image11.png"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 800);
    EXPECT_EQ(picture->GetHeight(), 600);
}

TEST_F(DevTools, NoScreenshotWithoutADisplay) {
    game = std::make_unique<TestGame>(world);
    // Without StartUp there is no display: the path is empty and no screenshot folder is created.
    EXPECT_EQ(game->GetDeveloperTools()->SaveScreenshot(), "");
    EXPECT_FALSE(fs::exists("_screenshots"));
}

TEST_F(DevTools, VideoStatistics) {
    Start();
    // Memory figures carry thousands separators; without a 3D device every texture line is zero.
    EXPECT_EQ(tools->VideoStatsText(),
              "3D-Mode is Off (3D is Unsupported on this system)\r\n\r\n"
              "Video Memory: 0/524,288 KB\r\n\r\n"
              "Texture Memory: 0 KB\r\n"
              "A8R8G8B8: 0 - 0 KB\r\n"
              "A4R4G4B4: 0 - 0 KB\r\n"
              "R5G6B5: 0 - 0 KB\r\n"
              "Palette8: 0 - 0 KB\r\n"
              "\r\n3D test: No 3D device available.\r\n");
    // Building the statistics text also shows them in one box.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Video Stats");
}

// ---------------------------------------------------------------- the image report

std::unique_ptr<MemoryImage> ReportPicture(int w, int h, std::vector<uint32_t> bits) {
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->SetBits(bits.data(), w, h);
    return image;
}

TEST(ImageReport, RowsByFallingTotalWithCellsAndFiles) {
    platform::TempFolder folder("report-");
    // 4 x 1 pixels of 4 bytes each make 16 bytes; the volatile flag fills the "Volatile" cell.
    auto strip = ReportPicture(4, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});  // 16 bytes
    strip->SetVolatile(true);
    auto square = ReportPicture(2, 2, {1, 2, 3, 4});  // 16 bytes, after the strip
    // A 2 x 2 index array (4 bytes) plus a 256-entry table (1024 bytes) make 1028.
    MemoryImage palette(nullptr);               // 4 + 1024 bytes
    uint32_t table[256] = {0xFF102030u, 0xFF405060u};
    const uint8_t indices[] = {0, 1, 1, 0};
    palette.SetIndexedBits(indices, table, 2, 2);
    MemoryImage empty(nullptr);
    empty.Create(0, 0);

    // The total is 16 + 0 + 16 + 1028 = 1,060. The heading text is written as given, trailing
    // newline included.
    ASSERT_TRUE(ImageReport::Write({strip.get(), &empty, square.get(), &palette}, folder.Path().string(),
                                   "Mon Dec 14\n"));
    const std::string page = ReadText(folder.Path() / "imagelist.html");
    EXPECT_EQ(page.rfind("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>Mon Dec 14\n</B></FONT><BR>"
                         "Total Image Allocation: 1,060 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n",
                         0),
              0u);
    // Falling totals; the two of 16 bytes keep their order, the empty one is last.
    const size_t first = page.find("2 x 2<BR>1,028 bytes");
    const size_t second = page.find("4 x 1<BR>16 bytes");
    const size_t third = page.find("2 x 2<BR>16 bytes");
    const size_t fourth = page.find("0 x 0<BR>0 bytes");
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_LT(third, fourth);
    // The ordering checks alone would pass with the last row absent, so its presence is checked
    // too.
    EXPECT_NE(fourth, std::string::npos);
    const std::string nbsp = "<TD>&nbsp;</TD>\n";
    // Files are numbered by row, from 0: the strip is the second row, so it gets img0001 and
    // thumb0001.
    EXPECT_NE(page.find("<TR>\n<TD><A HREF=img0001.png><IMG SRC=thumb0001.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
                        "<TD ALIGN=RIGHT>4 x 1<BR>16 bytes</TD>\n<TD>mBits<BR>16</TD>\n" +
                        nbsp + nbsp + nbsp + "<TD>Volatile</TD>\n" + nbsp + nbsp + nbsp + nbsp + nbsp + nbsp +
                        "</TR>\n"),
              std::string::npos);
    EXPECT_NE(page.find("<TD ALIGN=RIGHT>2 x 2<BR>1,028 bytes</TD>\n" + nbsp + "<TD>Palletized<BR>1,028</TD>\n"),
              std::string::npos);
    // The totals row puts the strip and square together (32) under mBits and the palette's 1,028
    // under Palletized.
    EXPECT_NE(page.find("<TD>Totals</TD>\n<TD>1,060</TD>\n<TD>32</TD>\n<TD>1,028</TD>\n<TD>0</TD>\n<TD>0</TD>\n" +
                        nbsp + nbsp + nbsp + nbsp + "<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n" +
                        "</TABLE></CENTER></BODY></HTML>"),
              std::string::npos);

    // Each picture with pixels as PNG and a 64 x 64 JPEG; none for the empty one.
    std::unique_ptr<ImageLib::Image> png(ImageLib::ReadPngFile((folder.Path() / "img0000.png").string()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->GetWidth(), 2);
    EXPECT_EQ(png->GetBits()[1], 0xFF405060u);
    std::unique_ptr<ImageLib::Image> thumb(ImageLib::ReadJpegFile((folder.Path() / "thumb0002.jpg").string()));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->GetWidth(), 64);
    EXPECT_EQ(thumb->GetHeight(), 64);
    // The empty picture, in row 3, gets no image or thumbnail.
    EXPECT_FALSE(fs::exists(folder.Path() / "img0003.png"));
    EXPECT_FALSE(fs::exists(folder.Path() / "thumb0003.jpg"));
    // The palettized picture keeps its form.
    EXPECT_TRUE(palette.IsPalettized());
    EXPECT_EQ(palette.Bits(), nullptr);
}

TEST(ImageReport, ThumbnailSamplesTheMiddleOfEachCell) {
    const uint32_t row[] = {1, 2, 3};
    ImageLib::Image thumb;
    ASSERT_TRUE(ImageReport::MakeThumbnail(row, 3, 1, thumb));
    const uint32_t* t = thumb.GetBits();
    // Column x shows pixel int((x + 0.5) x 3) / 64.
    EXPECT_EQ(t[0], 1u);
    EXPECT_EQ(t[20], 1u);
    EXPECT_EQ(t[21], 2u);
    EXPECT_EQ(t[42], 2u);
    EXPECT_EQ(t[43], 3u);
    EXPECT_EQ(t[63 * 64 + 63], 3u);
    // A zero-width source makes no thumbnail.
    EXPECT_FALSE(ImageReport::MakeThumbnail(row, 0, 1, thumb));
}

TEST(ImageReport, ClearingTheFolderNeverFollowsLinks) {
    platform::TempFolder root("report-links-", platform::TempFolder::kEnter);
    fs::create_directory("elsewhere");
    Touch("elsewhere/keep.txt");
    // When the report folder is itself a link, clearing replaces the link with a real folder and
    // leaves the target's files in place.
    fs::create_directory_symlink("elsewhere", "_dump");
    ASSERT_TRUE(ImageReport::ClearFolder("_dump"));
    EXPECT_TRUE(fs::exists("elsewhere/keep.txt"));
    EXPECT_FALSE(fs::is_symlink("_dump"));
    EXPECT_TRUE(fs::is_directory("_dump"));

    Touch("_dump/old.html");
    // A link inside the folder is removed, not followed: the folder ends up empty and the linked
    // folder keeps its file.
    fs::create_directory_symlink("../elsewhere", "_dump/inner");
    ASSERT_TRUE(ImageReport::ClearFolder("_dump"));
    EXPECT_TRUE(fs::exists("elsewhere/keep.txt"));
    EXPECT_TRUE(fs::is_empty("_dump"));
}

}  // namespace
