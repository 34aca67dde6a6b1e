// Engine buttons and dialogs: the default bevelled look, state pictures,
// the over picture's fading, what a button reports through a press, a drag
// off and a release, and the dialog's layout per button mode, colours,
// dragging limits and result.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/ButtonWidget.h"
#include "engine/app/Dialog.h"
#include "engine/app/DialogButton.h"
#include "engine/app/tests/WidgetTestSupport.h"
#include "engine/graphics/Font.h"

namespace {

using Brisk::ButtonWidget;
using Brisk::Color;
using Brisk::Dialog;
using Brisk::MemoryImage;
using Brisk::Rect;

// A font of fixed metrics (6 pixels a character) that notes what it draws:
// "text@x,y" with the position in destination pixels.
struct FixedFont : Brisk::Font {
    FixedFont(int ascent, int height, std::vector<std::string>* drawn) : drawn(drawn) {
        mAscent = ascent;
        mHeight = height;
    }
    std::vector<std::string>* drawn;
    int StringWidth(const std::string& text) override { return 6 * int(text.size()); }
    void DrawString(Brisk::Graphics* g, int x, int y, const std::string& text, const Color&, const Rect&) override {
        // Measuring draws into the context's empty image: not noted.
        if (drawn && !text.empty() && g->GetDestImage() != Brisk::Graphics::GetEmptyImage())
            drawn->push_back(text + "@" + std::to_string(x + int(g->GetTransX())) + "," +
                             std::to_string(y + int(g->GetTransY())));
    }
    Brisk::Font* Duplicate() override { return new FixedFont(*this); }
};

struct ButtonLog : Brisk::ButtonListener, Brisk::DialogListener {
    std::vector<std::string> events;
    void ButtonMouseEnter(int id) override { events.push_back("enter " + std::to_string(id)); }
    void ButtonMouseLeave(int id) override { events.push_back("leave " + std::to_string(id)); }
    void ButtonMouseMove(int id, int x, int y) override {
        events.push_back("move " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    using ButtonListener::ButtonPress;
    void ButtonPress(int id) override { events.push_back("press " + std::to_string(id)); }
    void ButtonDepress(int id) override { events.push_back("release " + std::to_string(id)); }
    void ButtonDownTick(int id) override { events.push_back("tick " + std::to_string(id)); }
    void DialogButtonPress(int dialog, int button) override {
        events.push_back("dialog press " + std::to_string(dialog) + " " + std::to_string(button));
    }
    void DialogButtonDepress(int dialog, int button) override {
        events.push_back("dialog release " + std::to_string(dialog) + " " + std::to_string(button));
    }
};

// An opaque picture of one colour.
std::unique_ptr<MemoryImage> Solid(int w, int h, uint32_t colour) {
    auto image = std::make_unique<MemoryImage>(nullptr);
    std::vector<uint32_t> bits(size_t(w) * size_t(h), colour);
    image->SetBits(bits.data(), w, h);
    return image;
}

// A manager on an 800 x 600 screen.
struct Screen {
    widgettest::FakeHost host;
    Brisk::WidgetManager manager{&host};
    Screen() { manager.SetScreenSize(800, 600); }
};

std::vector<std::string> PaintButton(ButtonWidget& button) {
    MemoryImage target(nullptr);
    widgettest::MakeBlank(target, button.GetWidth(), button.GetHeight());
    Brisk::Graphics g(&target);
    button.Paint(&g);
    return widgettest::Picture(target);
}

TEST(ButtonWidget, DefaultLookIsABevelThatInvertsWhenPressed) {
    struct Case {
        bool press;
        bool inverted;
        std::vector<std::string> picture;
    };
    const std::vector<std::string> released = {"WWWWW.", "Wfffg.", "Wgggg.", "......"};
    const std::vector<std::string> pressed = {".....W", ".gggfW", ".ffffW", "WWWWWW"};
    const Case cases[] = {
        {false, false, released}, {true, false, pressed}, {false, true, pressed}, {true, true, released}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.press) + std::to_string(c.inverted));
        Screen screen;
        ButtonWidget button(1, nullptr);
        button.Reposition(10, 10, 6, 4);
        button.mInverted = c.inverted;
        screen.manager.AppendChild(&button);
        screen.manager.PointerMoved(12, 12);
        if (c.press) screen.manager.PointerPressed(12, 12, 1);
        EXPECT_EQ(PaintButton(button), c.picture);
        screen.manager.DetachChild(&button);
    }
}

TEST(ButtonWidget, StateRectanglesDrawFromTheNormalPictureOverStatePictures) {
    // The normal picture holds the states side by side: red, green, blue.
    auto strip = std::make_unique<MemoryImage>(nullptr);
    const uint32_t bits[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    strip->SetBits(bits, 3, 1);
    auto own = Solid(1, 1, 0xFFFFFFFFu);  // the state pictures, never drawn here
    Screen screen;
    ButtonWidget button(1, nullptr);
    button.Reposition(0, 0, 1, 1);
    button.mNormalImage = strip.get();
    button.mOverImage = button.mDownImage = own.get();
    button.mNormalRect = Rect(0, 0, 1, 1);
    button.mOverRect = Rect(1, 0, 1, 1);
    button.mDownRect = Rect(2, 0, 1, 1);
    screen.manager.AppendChild(&button);
    EXPECT_EQ(PaintButton(button), std::vector<std::string>{"R"});
    screen.manager.PointerMoved(0, 0);
    EXPECT_EQ(PaintButton(button), std::vector<std::string>{"G"});
    screen.manager.PointerPressed(0, 0, 1);
    EXPECT_EQ(PaintButton(button), std::vector<std::string>{"B"});
    screen.manager.DetachChild(&button);
}

TEST(ButtonWidget, OverPictureFadesOutOverTenTicks) {
    auto normal = Solid(1, 1, 0xFFFF0000u);
    auto over = Solid(1, 1, 0xFF00FF00u);
    Screen screen;
    ButtonWidget button(1, nullptr);
    button.Reposition(0, 0, 1, 1);
    button.mNormalImage = normal.get();
    button.mOverImage = over.get();
    button.mFadeOutSpeed = 0.1;
    screen.manager.AppendChild(&button);
    screen.manager.PointerMoved(0, 0);
    EXPECT_EQ(PaintButton(button), std::vector<std::string>{"G"});
    screen.manager.PointerMoved(50, 50);  // leaves: the fade starts from full
    EXPECT_DOUBLE_EQ(button.mOverAlpha, 1.0);
    for (int tick = 1; tick <= 10; ++tick) {
        button.Tick();
        const std::string shown = PaintButton(button)[0];
        if (tick < 10)
            EXPECT_EQ(shown, "?") << tick;  // a blend of both
        else
            EXPECT_EQ(shown, "R");  // the tint has reached 0 on the tenth
    }
    button.Tick();
    EXPECT_EQ(button.mOverAlpha, 0.0);
    screen.manager.DetachChild(&button);
}

TEST(ButtonWidget, ReportsPressDragOffAndReleaseOnlyOverItself) {
    Screen screen;
    ButtonLog log;
    ButtonWidget button(7, &log);
    button.Reposition(100, 100, 40, 20);
    screen.manager.AppendChild(&button);
    screen.manager.PointerMoved(110, 105);
    screen.manager.PointerPressed(110, 105, 1);
    screen.manager.TickAll();
    screen.manager.PointerMoved(300, 300);  // dragged off
    screen.manager.TickAll();               // no held tick off the button
    screen.manager.PointerReleased(300, 300, 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter 7", "move 7 10,5", "press 7", "tick 7", "leave 7"}));

    log.events.clear();
    screen.manager.PointerMoved(120, 110);
    screen.manager.PointerPressed(120, 110, 2);
    screen.manager.PointerReleased(120, 110, 2);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter 7", "move 7 20,10", "press 7", "release 7"}));

    // Without the program's focus a release counts for nothing.
    log.events.clear();
    screen.manager.PointerPressed(120, 110, 1);
    screen.manager.OnAppFocusLost();
    screen.manager.PointerReleased(120, 110, 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"press 7"}));
    screen.manager.DetachChild(&button);
}

// ---------------------------------------------------------------- dialogs

struct DialogFonts {
    std::vector<std::string> drawn;
    FixedFont header{11, 14, &drawn};
    FixedFont lines{9, 12, &drawn};
    FixedFont buttons{8, 10, nullptr};
    void Give(Dialog& dialog) {
        dialog.SetHeaderFont(&header);
        dialog.SetLinesFont(&lines);
        dialog.SetButtonFont(&buttons);
    }
};

TEST(Dialog, LayoutPerButtonModeAtWidth400) {
    struct Case {
        int mode;
        int height;
        Rect yes, no;  // empty: no such button
        const char* yesLabel;
        const char* noLabel;
    } cases[] = {
        // frame 24 + header 14 + 10 + lines 12 + 8 + footer 14 (+ 8 + button 24 + 8) + frame 24
        {1, 146, Rect(224, 218, 172, 24), Rect(404, 218, 172, 24), "YES", "NO"},
        {2, 146, Rect(224, 218, 172, 24), Rect(404, 218, 172, 24), "OK", "CANCEL"},
        // the footer is the one button's label, not a line of its own
        {3, 124, Rect(224, 196, 352, 24), Rect(), "Foot", ""},
        {0, 106, Rect(), Rect(), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DialogFonts fonts;
        Dialog dialog(nullptr, nullptr, 5, true, "Title", "Some text", "Foot", c.mode);
        fonts.Give(dialog);
        const int height = dialog.PreferredHeight(400);
        EXPECT_EQ(height, c.height);
        dialog.Reposition(200, 120, 400, height);
        EXPECT_EQ(dialog.YesButton() ? dialog.YesButton()->GetBounds() : Rect(), c.yes);
        EXPECT_EQ(dialog.NoButton() ? dialog.NoButton()->GetBounds() : Rect(), c.no);
        EXPECT_EQ(dialog.YesButton() ? dialog.YesButton()->mLabel : "", c.yesLabel);
        EXPECT_EQ(dialog.NoButton() ? dialog.NoButton()->mLabel : "", c.noLabel);

        MemoryImage target(nullptr);
        widgettest::MakeBlank(target, 400, height);
        Brisk::Graphics g(&target);
        dialog.Paint(&g);
        // Header centred on baseline 35, the lines (centred by default) in
        // the box from x 26 on baseline 57, the footer centred a header line
        // and 8 pixels below them.
        std::vector<std::string> expected = {"Title@185,35", "Some text@173,57"};
        if (c.mode != 3) expected.push_back("Foot@188,82");
        EXPECT_EQ(fonts.drawn, expected);
    }
}

TEST(Dialog, ButtonLabelColoursBelongToEachDialog) {
    auto frame = Solid(9, 30, 0xFF808080u);
    Dialog plain(nullptr, nullptr, 1, false, "", "", "", 1);
    Dialog framed(nullptr, frame.get(), 2, false, "", "", "", 1);
    // Plain buttons are light grey: black labels. A later dialog with a
    // button frame keeps the white default.
    EXPECT_EQ(plain.YesButton()->ColorAt(0), Color(0, 0, 0, 255));
    EXPECT_EQ(plain.NoButton()->ColorAt(1), Color(0, 0, 0, 255));
    EXPECT_EQ(framed.YesButton()->ColorAt(0), Color(255, 255, 255, 255));
    EXPECT_EQ(framed.ColorAt(Dialog::COLOR_BUTTON_TEXT), Color(255, 255, 255, 255));
    EXPECT_EQ(framed.mButtonHeight, 30);
    EXPECT_EQ(Dialog(nullptr, nullptr, 3, false, "", "", "", 1).mButtonHeight, 24);
    // Colours 3 and 4 of a dialog are its buttons' label colours.
    plain.SetColorAt(Dialog::COLOR_BUTTON_TEXT_HILITE, Color(1, 2, 3));
    EXPECT_EQ(plain.YesButton()->ColorAt(1), Color(1, 2, 3));
    EXPECT_EQ(plain.NoButton()->ColorAt(1), Color(1, 2, 3));
    EXPECT_EQ(plain.ColorAt(Dialog::COLOR_LINES), Color(255, 255, 0));
}

TEST(Dialog, ReleaseOverAButtonSetsTheResultAndDraggingOffDoesNot) {
    Screen screen;
    ButtonLog log;
    Dialog dialog(nullptr, nullptr, 5, true, "", "", "", 2);
    dialog.mDialogListener = &log;
    dialog.Reposition(200, 120, 400, 100);
    screen.manager.AppendChild(&dialog);
    // The buttons are top-level widgets in front of the dialog.
    ASSERT_EQ(screen.manager.GetChildren().size(), 3u);
    EXPECT_EQ(screen.manager.GetChildren().back(), dialog.NoButton());
    const Rect yes = dialog.YesButton()->GetBounds();
    const int x = yes.x + 5, y = yes.y + 5;

    screen.manager.PointerMoved(x, y);
    screen.manager.PointerPressed(x, y, 1);
    screen.manager.PointerMoved(x, y - 40);  // off the button
    screen.manager.PointerReleased(x, y - 40, 1);
    EXPECT_EQ(log.events, std::vector<std::string>{"dialog press 5 1000"});
    EXPECT_EQ(dialog.GetResult(), Dialog::kNoResult);
    EXPECT_EQ(Dialog::kNoResult, 2147483647);

    screen.manager.PointerMoved(x, y);
    screen.manager.PointerPressed(x, y, 1);
    screen.manager.PointerReleased(x, y, 1);
    EXPECT_EQ(log.events.back(), "dialog release 5 1000");
    EXPECT_EQ(dialog.GetResult(), 1000);

    const Rect no = dialog.NoButton()->GetBounds();
    screen.manager.PointerMoved(no.x + 1, no.y + 1);
    screen.manager.PointerPressed(no.x + 1, no.y + 1, 1);
    screen.manager.PointerReleased(no.x + 1, no.y + 1, 1);
    EXPECT_EQ(dialog.GetResult(), 1001);
    EXPECT_EQ(log.events.back(), "dialog release 5 1001");

    // Leaving the tree takes the buttons along.
    screen.manager.DetachChild(&dialog);
    EXPECT_TRUE(screen.manager.GetChildren().empty());
}

TEST(Dialog, DraggingStopsEightPixelsBeyondEveryEdge) {
    Screen screen;
    Dialog dialog(nullptr, nullptr, 5, false, "", "", "", 3);
    dialog.Reposition(100, 100, 200, 100);
    screen.manager.AppendChild(&dialog);
    screen.manager.PointerMoved(150, 150);
    screen.manager.PointerPressed(150, 150, 1);  // grabbed at (50, 50)
    EXPECT_TRUE(dialog.IsDragging());
    EXPECT_EQ(screen.host.cursorKinds.back(), 2);

    screen.manager.PointerMoved(160, 130);
    EXPECT_EQ(dialog.GetBounds(), Rect(110, 80, 200, 100));
    EXPECT_EQ(dialog.YesButton()->GetBounds().x, 110 + 24);  // the button goes along

    screen.manager.PointerMoved(-1000, -1000);
    EXPECT_EQ(dialog.GetBounds(), Rect(-8, -8, 200, 100));
    EXPECT_EQ(dialog.DragAnchorX(), 8);
    EXPECT_EQ(dialog.DragAnchorY(), 8);

    screen.manager.PointerMoved(2000, 2000);
    EXPECT_EQ(dialog.GetBounds(), Rect(608, 508, 200, 100));
    EXPECT_EQ(dialog.DragAnchorX(), 191);
    EXPECT_EQ(dialog.DragAnchorY(), 91);

    // Back from the far corner, the pointer holds the dialog at its anchor.
    screen.manager.PointerMoved(700, 550);
    EXPECT_EQ(dialog.GetBounds(), Rect(700 - 191, 550 - 91, 200, 100));

    screen.manager.PointerReleased(700, 550, 1);
    EXPECT_FALSE(dialog.IsDragging());
    EXPECT_EQ(screen.host.cursorKinds.back(), 0);

    // A dialog wider than the screen keeps its left edge in view.
    dialog.Reposition(0, 0, 1000, 100);
    screen.manager.PointerMoved(50, 50);
    screen.manager.PointerPressed(50, 50, 1);
    screen.manager.PointerMoved(-500, 50);
    EXPECT_EQ(dialog.GetX(), -8);
    screen.manager.PointerMoved(900, 50);
    EXPECT_EQ(dialog.GetX(), -8);
    screen.manager.PointerReleased(900, 50, 1);
    screen.manager.DetachChild(&dialog);
}

}  // namespace
