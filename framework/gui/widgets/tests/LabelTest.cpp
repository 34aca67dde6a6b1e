// Labels (layout, fit size, string-table texts) and hyperlinks.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "framework/data/CStringTable.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/widgets/CHyperlinkWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/WidgetOutlines.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"
#include "framework/lua/CFileWatcher.h"

using wv::gui::CFont;
using wv::gui::CHyperlinkWidget;
using wv::gui::CLabelWidget;
namespace J = wv::gui::justification;
using namespace wtest;

namespace {

class LabelTest : public WidgetTest {
protected:
    TestFont& font = TestResources::Get().Font();
    CFont Font() { return CFont(&font); }
};

using Strings = std::vector<std::string>;

TEST_F(LabelTest, LinesAndSingleLine) {
    // Arguments are font, text, flags, id and layer. With no flags the text is split at every
    // newline, so the trailing newline yields an empty third line. This label is not enabled.
    CLabelWidget label(Font(), "a\nb\n", 0, "title", 5);
    EXPECT_EQ(label.GetId(), "title");
    EXPECT_EQ(label.GetLayer(), 5u);
    EXPECT_FALSE(label.IsEnabled());
    EXPECT_EQ(label.GetLines(), (Strings{"a", "b", ""}));
    EXPECT_EQ(label.GetText(), "a\nb\n");

    // With single_line only the text before the first newline is kept, and GetText returns that
    // cut text rather than the text passed in.
    CLabelWidget single(Font(), "a\nb\n", CLabelWidget::single_line, "", 0);
    EXPECT_EQ(single.GetLines(), (Strings{"a"}));
    EXPECT_EQ(single.GetText(), "a");

    // Flags take effect at the next text or size.
    label.SetFlags(CLabelWidget::wrap_text);
    // SetFlags alone does not re-lay the text, and neither does the Resize below. Only SetText
    // applies wrap_text, which in a 10-pixel width leaves no lines at all.
    EXPECT_EQ(label.GetLines().size(), 3u);
    label.Resize(10, 10);
    EXPECT_EQ(label.GetLines().size(), 3u);
    label.SetText("x y");
    EXPECT_TRUE(label.GetLines().empty());
}

// The test font measures 10 pixels per character and 20 per line, so "aaaaaaaa\nbbbbbbbb" needs 80
// x 40. fit_size raises the 10 x 10 to that size. A later width of 200 is kept, but its height of
// 10 is still raised to 40.
TEST_F(LabelTest, FitSizeOnlyGrows) {
    CLabelWidget label(Font(), "", CLabelWidget::fit_size, "", 0);
    label.Resize(10, 10);
    label.SetText("aaaaaaaa\nbbbbbbbb");
    EXPECT_EQ(label.GetRect(), Brisk::FRect(0, 0, 80, 40));
    label.Resize(200, 10);
    EXPECT_EQ(label.GetRect(), Brisk::FRect(0, 0, 200, 40));

    CLabelWidget wrapped(Font(), "", CLabelWidget::fit_size | CLabelWidget::wrap_text, "", 0);
    wrapped.Resize(50, 1);
    wrapped.SetText("aaa bbb ccc");  // three lines of 50 pixels
    EXPECT_EQ(wrapped.GetRect(), Brisk::FRect(0, 0, 50, 4 + 12 + 2 * 20));

    // With an empty CFont there is nothing to measure, so fit_size leaves the size as resized and
    // drawing marks no pixels.
    CLabelWidget fontless(CFont(), "long text", CLabelWidget::fit_size, "", 0);
    fontless.Resize(3, 4);
    EXPECT_EQ(fontless.GetRect(), Brisk::FRect(0, 0, 3, 4));
    Canvas canvas(10, 10);
    fontless.Draw(canvas.g.get());
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect());
}

// A label at (5, 7) inside a parent at (1, 2) puts left-justified text at x 6. Centring "ab" (20
// wide) in 101 gives (101 - 20) / 2 = 40.5, drawn at 6 + 40 = 46, so the half pixel is dropped.
TEST_F(LabelTest, LayoutTable) {
    struct Case {
        const char* name;
        const char* text;
        int flags;
        J::Justification justification;
        float width, height;
        Strings runs;  // "text@x,y" in canvas coordinates
    };
    // Every label lies at (5, 7) inside a composition at (1, 2).
    const Case cases[] = {
        {"left", "ab\ncd", 0, J::Left, 100, 50, {"ab@6,25", "cd@6,45"}},
        {"centre in 101", "ab", 0, J::Center, 101, 50, {"ab@46,25"}},
        {"right", "ab", 0, J::Right, 100, 50, {"ab@85,25"}},
        {"single line centred vertically", "ab\ncd", CLabelWidget::single_line, J::Left, 100, 50, {"ab@6,38"}},
        {"wrapped", "aaa bbb", CLabelWidget::wrap_text, J::Left, 50, 50, {"aaa@6,21", "bbb@6,41"}},
        {"wrapped and centred", "aaa", CLabelWidget::wrap_text, J::Center, 50, 50, {"aaa@16,21"}},
        {"colour codes", "a^00FF00^b", 0, J::Left, 100, 50, {"a@6,25", "b@16,25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = std::make_shared<wv::gui::CWidgetComposition>("p", 1);
        parent->MoveTo(1, 2);
        auto label = std::make_shared<CLabelWidget>(Font(), c.text, c.flags, "", 0);
        label->SetJustification(c.justification);
        label->MoveTo(5, 7);
        label->Resize(c.width, c.height);
        parent->AddWidget(label);
        Canvas canvas(120, 80);
        // The font is shared by every case, so its runs are cleared right before drawing;
        // otherwise Texts would also hold the previous case's runs.
        font.runs.clear();
        parent->Draw(canvas.g.get());
        EXPECT_EQ(font.Texts(), c.runs);
    }
}

// The underline spans each line's own text width in the text colour: "ab" is 20 pixels at y 19 and
// "c" is 10 pixels at y 39. Nothing is drawn at x 22, past the first line's text.
TEST_F(LabelTest, UnderlineAndOutlineInTheTextColour) {
    CLabelWidget label(Font(), "ab\nc", CLabelWidget::underline, "", 0);
    label.SetColor(Brisk::Color(0, 0, 255));
    label.MoveTo(2, 0);
    label.Resize(40, 40);
    Canvas canvas(60, 60);
    label.Draw(canvas.g.get());
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(2, 19, 20, 1), 0xFF0000FF));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(2, 39, 10, 1), 0xFF0000FF));
    EXPECT_EQ(canvas.At(22, 19), 0u);
    EXPECT_EQ(font.runs[0].color, Brisk::Color(0, 0, 255));

    // The outline flag is global, so it is turned off straight after the one draw to keep other
    // tests from drawing outlines.
    wv::gui::g_ShowLabelOutlines = true;
    canvas.Clear();
    label.Draw(canvas.g.get());
    wv::gui::g_ShowLabelOutlines = false;
    // The label is at x 2 with width 40 and height 40, so the outline reaching (42, 40) lies one
    // pixel past the rectangle.
    EXPECT_EQ(canvas.At(42, 40), 0xFFFF0000u);  // the outline covers width + 1
    EXPECT_EQ(canvas.At(2, 20), 0xFFFF0000u);
}

TEST_F(LabelTest, TemplateKeysAndReload) {
    auto t = Template(
        "<l font='test' fit_size='1' single_line='1' color='x80102030' justification='right' width='30' "
        "height='5' x='3' text='abcd\nefgh'/>",
        "l");
    // "x80102030" gives alpha 0x80, then red, green and blue. single_line cuts the text to "abcd",
    // and fit_size raises the 30 x 5 from width and height to the 40 x 20 that this text needs.
    CLabelWidget label(t);
    EXPECT_EQ(label.GetFont().GetFont(), &font);
    EXPECT_EQ(label.GetFlags(), CLabelWidget::fit_size | CLabelWidget::single_line);
    EXPECT_EQ(label.GetColor(), Brisk::Color(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(label.GetJustification(), J::Right);
    EXPECT_EQ(label.GetText(), "abcd");
    // Measured after "width" and "height", with the final font.
    EXPECT_EQ(label.GetRect(), Brisk::FRect(3, 0, 40, 20));

    // A reload without "color", "justification" or "font" resets them; flags stay.
    label.LoadFromTemplate(Template("<l text='x'/>", "l"));
    // The reload sets colour to white, justification to left and font to null, yet keeps both
    // flags from the first template.
    EXPECT_EQ(label.GetColor(), Brisk::Color(255, 255, 255, 255));
    EXPECT_EQ(label.GetJustification(), J::Left);
    EXPECT_EQ(label.GetFont().GetFont(), nullptr);
    EXPECT_EQ(label.GetFlags(), CLabelWidget::fit_size | CLabelWidget::single_line);
    EXPECT_EQ(label.GetText(), "x");
}

// Rewrites the strings file with a later time and waits until the table's
// watcher has seen it (it polls once a second; the limit only guards a hang).
void ChangeStrings(const std::string& path, const std::string& text, int second) {
    std::ofstream(path) << "<data><string id='7' text='" << text << "'/></data>";
    // Access and modification times are set to a fixed base plus second, and each call passes a
    // larger second, so every rewrite carries a later time than the last.
    timespec later[2] = {{2000000000 + second, 0}, {2000000000 + second, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    wv::gui::CStringTable& table = wv::gui::CStringTable::Instance();
    // Polls every 10 ms, at most 1000 times, before the assertion below.
    for (int i = 0; i < 1000 && !table.GetWatcher().HasChanges(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(table.GetWatcher().HasChanges());
    // CheckChanges reloads the changed file into the table; labels pick up the new text only on
    // their next Update.
    table.CheckChanges();
}

TEST_F(LabelTest, StringReferencesFollowEveryReloadOfTheTable) {
    const std::string path = TestResources::Get().Folder() + "/properties/strings.xml";
    std::ofstream(path) << "<data><string id='7' text='Bob'/></data>";
    // The watcher must be enabled before Load, since the Load call is what starts watching the
    // file.
    wv::CFileWatcher::SetDisabled(false);
    wv::gui::CStringTable::Instance().Load(path);  // now watched

    // "$7" is replaced by string 7 of the table, so at 10 pixels a character "Hi Bob" measures 60.
    CLabelWidget label(Font(), "Hi $7", CLabelWidget::fit_size, "", 0);
    EXPECT_EQ(label.GetText(), "Hi Bob");
    EXPECT_EQ(label.GetRect().width, 60);

    ChangeStrings(path, "Alice", 1);
    // Update resolves the kept source text against the reloaded table again. "Hi Alice" is 8
    // characters, so it is 80 wide.
    label.Update(10);
    EXPECT_EQ(label.GetText(), "Hi Alice");
    EXPECT_EQ(label.GetRect().width, 80);
    EXPECT_EQ(label.GetSourceText(), "Hi $7");

    ChangeStrings(path, "Christopher", 2);
    label.Update(10);
    EXPECT_EQ(label.GetText(), "Hi Christopher");
    // The lookup is repeated on every reload, and fit_size grows again to 14 characters, 140 wide.
    EXPECT_EQ(label.GetRect().width, 140);
    // Restores the original string in both the file and the table so later tests see "Bob" again.
    std::ofstream(path) << "<data><string id='7' text='Bob'/></data>";
    wv::gui::CStringTable::Instance().Load(path);
}

// ---- Hyperlinks

class HyperlinkTest : public LabelTest {
protected:
    // A 60 x 20 text in a 100 x 20 hyperlink at (10, 20), centred: the label
    // lies at x 20 .. 80 of the hyperlink.
    void SetUp() override {
        LabelTest::SetUp();
        // ActionLog is the parent that records the hyperlink's reports until Take drains them.
        parent = std::make_shared<ActionLog>();
        link = std::make_shared<CHyperlinkWidget>(Font(), "abcdef", "link", 0);
        // Colour slots 0, 1 and 2 differ only in blue (1, 2, 3), so Shown can tell from the
        // label's colour which slot is in use.
        link->SetColor(0, Brisk::Color(0, 0, 1));
        link->SetColor(1, Brisk::Color(0, 0, 2));
        link->SetColor(2, Brisk::Color(0, 0, 3));
        link->MoveTo(10, 20);
        // A height of 0 is replaced by the text's height of 20, as SizeAndPlacement checks.
        link->Resize(100, 0);
        link->SetJustification(J::Center);
        parent->AddWidget(link);
    }
    // Returns the index of the colour slot the label currently shows, taken as its blue value
    // minus one.
    int Shown() const { return link->GetLabel()->GetColor().blue - 1; }

    std::shared_ptr<ActionLog> parent;
    std::shared_ptr<CHyperlinkWidget> link;
};

TEST_F(HyperlinkTest, SizeAndPlacement) {
    // Without a size, the hyperlink takes its text's size of 60 x 20.
    CHyperlinkWidget plain(Font(), "abcdef", "", 0);
    EXPECT_EQ(plain.GetRect(), Brisk::FRect(0, 0, 60, 20));
    EXPECT_EQ(plain.GetLabel()->GetFlags(), 14);
    EXPECT_EQ(link->GetRect(), Brisk::FRect(10, 20, 100, 20));
    // Centred in 100, the 60-wide label sits at (100 - 60) / 2 = 20. Right justification moves it
    // to 100 - 60 = 40.
    EXPECT_EQ(link->GetLabel()->GetRect(), Brisk::FRect(20, 0, 60, 20));
    link->SetJustification(J::Right);
    EXPECT_EQ(link->GetLabel()->GetRect().x, 40);
}

// Each step gives the expected colour slot and state after one event. The link sits at (10, 20),
// so its label spans parent x 30 to 90.
TEST_F(HyperlinkTest, ColoursAndReportsFollowTheMouse) {
    struct Step {
        char event;  // m move, d down, g drag, u up
        int x, y;
        int colour;
        int state;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Strings reported;
    };
    // Points are in the parent's coordinates: the label spans x 30 .. 90, y 20 .. 40.
    const Case cases[] = {
        {"press and release on the label", {{'m', 40, 25, 1, 1}, {'d', 40, 25, 2, 2}, {'u', 41, 25, 1, 1}},
         {"pressed:link"}},
        {"press, drag off, release off",
         {{'d', 40, 25, 2, 2}, {'g', 5, 25, 1, 2}, {'g', 40, 25, 2, 2}, {'g', 95, 25, 1, 2}, {'u', 95, 25, 0, 0}},
         {}},
        {"release without a press", {{'u', 40, 25, 1, 1}}, {}},
        {"press beside the label", {{'d', 15, 25, 0, 0}, {'u', 15, 25, 0, 0}}, {}},
        {"move over and away", {{'m', 40, 25, 1, 1}, {'g', 41, 25, 0, 1}, {'m', 200, 25, 0, 0}}, {}},
        {"right button", {{'d', 40, 25, 2, 2}, {'u', 40, 25, 1, 1}}, {"pressed:link"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A release far outside ends any press left over from the previous case. Take then empties
        // the log, so each case sees only its own reports.
        link->MouseUp(500, 500, 0);  // back to normal
        parent->Take();
        for (const Step& s : c.steps) {
            switch (s.event) {
                case 'm': link->MouseMove(s.x, s.y); break;
                // MouseDown returns false in every case. The right-button case passes true as the
                // third argument, and all other cases pass false.
                case 'd': EXPECT_FALSE(link->MouseDown(s.x, s.y, std::string(c.name) == "right button", 0)); break;
                case 'g': link->MouseDrag(s.x, s.y); break;
                case 'u': link->MouseUp(s.x, s.y, 0); break;
            }
            EXPECT_EQ(Shown(), s.colour) << s.event << " " << s.x;
            EXPECT_EQ(link->GetState(), s.state) << s.event << " " << s.x;
        }
        EXPECT_EQ(parent->Take(), c.reported);
    }
}

TEST_F(HyperlinkTest, HandCursorOnlyOverTheLabel) {
    // A minimal application that ignores cursor changes and reports the mouse at (0, 0), so the
    // manager's requested cursor can be read.
    struct FakeApp : wv::gui::CCursorManager::CApplication {
        void SetCursorKind(int) override {}
        void GetMousePosition(int& x, int& y) const override { x = y = 0; }
    } app;
    auto& cursors = wv::gui::CCursorManager::Instance();
    cursors.SetApplication(&app);
    // Starts from cursor 0, so the check after the move beside the label shows the request stayed
    // 0.
    cursors.SetCursor(0, true);
    // x 15 is inside the hyperlink (parent x 10 to 110) but beside its label, which starts at 30.
    link->MouseMove(15, 25);
    EXPECT_EQ(cursors.GetRequestedCursor(), 0);
    link->MouseMove(40, 25);
    EXPECT_EQ(cursors.GetRequestedCursor(), 1);
    // Resets the cursor and detaches the local app before it goes out of scope.
    cursors.SetCursor(0, true);
    cursors.SetApplication(nullptr);
}

TEST_F(HyperlinkTest, ColourSlotsGrowWithBlackAndIgnoreWildIndices) {
    // Setting slot 5 grows the list to six slots and fills the new slots 3 and 4 with opaque
    // black. A negative or very large index leaves the list unchanged.
    link->SetColor(5, Brisk::Color(1, 2, 3));
    ASSERT_EQ(link->GetColors().size(), 6u);
    EXPECT_EQ(link->GetColors()[3], Brisk::Color(0, 0, 0, 255));
    EXPECT_EQ(link->GetColors()[4], Brisk::Color(0, 0, 0, 255));
    link->SetColor(-1, Brisk::Color(1, 2, 3));
    link->SetColor(1 << 30, Brisk::Color(1, 2, 3));
    EXPECT_EQ(link->GetColors().size(), 6u);
}

TEST_F(HyperlinkTest, RemovedDuringInputReportsToNoParent) {
    // The press lands on the label, but once the link is removed from its parent, the release has
    // no parent to report to.
    link->MouseDown(40, 25, 0, 0);
    parent->RemoveWidget(link.get());
    link->MouseUp(40, 25, 0);
    EXPECT_TRUE(parent->Take().empty());
}

TEST_F(HyperlinkTest, FromTemplate) {
    auto t = Template(
        "<h font='test' text='abcdef' color_over='x80010203' justification='center' width='100' x='4'/>", "h");
    // The template gives width 100 at x 4, and the font gives height 20, so the 60-wide label is
    // centred at 20. color_over fills slot 1, while slot 0 stays white and is the one the label
    // shows.
    CHyperlinkWidget h(t);
    EXPECT_EQ(h.GetRect(), Brisk::FRect(4, 0, 100, 20));
    EXPECT_EQ(h.GetLabel()->GetRect(), Brisk::FRect(20, 0, 60, 20));
    EXPECT_EQ(h.GetColors()[0], Brisk::Color(255, 255, 255, 255));
    EXPECT_EQ(h.GetColors()[1], Brisk::Color(1, 2, 3, 0x80));
    EXPECT_EQ(h.GetLabel()->GetColor(), Brisk::Color(255, 255, 255, 255));
    EXPECT_EQ(h.GetLabel()->GetText(), "abcdef");
    // A reload replaces the label.
    auto old = h.GetLabel();
    // The reload builds a fresh label and detaches the old one, whose parent becomes null.
    h.LoadFromTemplate(Template("<h font='test' text='ab'/>", "h"));
    EXPECT_NE(h.GetLabel(), old);
    EXPECT_EQ(old->GetParent(), nullptr);
    EXPECT_EQ(h.GetLabel()->GetText(), "ab");

    // This flag is global like the label outline flag, so it is set only around this draw. The
    // outline shows green at the hyperlink's left edge, x 4.
    wv::gui::g_ShowHyperlinkOutlines = true;
    Canvas canvas(120, 40);
    h.Draw(canvas.g.get());
    wv::gui::g_ShowHyperlinkOutlines = false;
    EXPECT_EQ(canvas.At(4, 5), 0xFF00FF00u);
}

}  // namespace
