// Edit fields: keys, typed characters of the code page, mouse selection,
// activation, limits and template keys.
#include "framework/gui/widgets/CEditWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CodePageCharacters.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"
#include "platform/testing/TempFolder.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using wv::gui::CEditWidget;
using wv::gui::CFont;
using wv::gui::CImage;
using namespace wtest;

namespace {

using Strings = std::vector<std::string>;
constexpr int kCtrl = CEditWidget::kModifierCtrl;
constexpr int kShift = CEditWidget::kModifierShift;

class EditTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        parent = std::make_shared<ActionLog>();
        edit = std::make_shared<CEditWidget>("", CImage("grey"), CFont(&TestResources::Get().Font()),
                                             wv::gui::CInsets(), "name", 0);
        edit->Resize(200, 20);
        parent->AddWidget(edit);
        edit->Activate(true);
        parent->Take();
    }
    std::shared_ptr<ActionLog> parent;
    std::shared_ptr<CEditWidget> edit;
};

// One key: a virtual key with modifiers, or a typed character (key 0).
struct Key {
    int code;
    int modifiers;
    char character;
};
Key K(int code, int modifiers = 0) { return Key{code, modifiers, 0}; }
Key C(char c) { return Key{0, 0, c}; }

TEST_F(EditTest, KeyTable) {
    struct Case {
        const char* name;
        std::string text;
        int cursor;
        std::vector<Key> keys;
        std::string endText;
        int endCursor, selStart, selEnd;
        int changes;  // "text_changed" reports
    };
    const int L = CEditWidget::kKeyLeft, R = CEditWidget::kKeyRight, H = CEditWidget::kKeyHome,
              E = CEditWidget::kKeyEnd, B = CEditWidget::kKeyBackspace, D = CEditWidget::kKeyDelete;
    const Case cases[] = {
        {"shift left twice", "abcde", 5, {K(L, kShift), K(L, kShift)}, "abcde", 3, 3, 5, 0},
        {"then left collapses", "abcde", 5, {K(L, kShift), K(L, kShift), K(L)}, "abcde", 2, 2, 2, 0},
        {"shift right back over the anchor", "abcde", 2, {K(L, kShift), K(R, kShift), K(R, kShift)}, "abcde", 3,
         2, 3, 0},
        {"shift home, then type over", "abc", 3, {K(H, kShift), C('x')}, "x", 1, 1, 1, 1},
        {"end", "abc", 0, {K(E)}, "abc", 3, 3, 3, 0},
        {"right at the end stays", "abc", 3, {K(R, kShift)}, "abc", 3, 3, 3, 0},
        {"ctrl backspace takes the word and its blank", "ab cd", 5, {K(B, kCtrl)}, "ab", 2, 2, 2, 1},
        {"ctrl backspace without a blank takes all", "abcd", 3, {K(B, kCtrl)}, "d", 0, 0, 0, 1},
        {"accented letters belong to words", "n\xe9 caf\xe9", 7, {K(B, kCtrl)}, "n\xe9", 2, 2, 2, 1},
        {"backspace", "abc", 3, {K(B)}, "ab", 2, 2, 2, 1},
        {"backspace at the start", "abc", 0, {K(B)}, "abc", 0, 0, 0, 0},
        {"delete", "abc", 1, {K(D)}, "ac", 1, 1, 1, 1},
        {"delete at the end", "abc", 3, {K(D)}, "abc", 3, 3, 3, 0},
        {"ctrl delete up to the next blank", "abc def", 1, {K(D, kCtrl)}, "a def", 1, 1, 1, 1},
        {"ctrl delete from a comma to the end", "a,bc", 1, {K(D, kCtrl)}, "a", 1, 1, 1, 1},
        {"delete a selection", "abcde", 1, {K(R, kShift), K(R, kShift), K(D)}, "ade", 1, 1, 1, 1},
        {"backspace a selection made leftwards", "abcde", 4, {K(L, kShift), K(L, kShift), K(B)}, "abe", 2, 2, 2,
         1},
        {"code page characters", "", 0, {C('\xe9'), C('\xc4'), C('\x80'), C('1'), C('!'), C(' '), C('\xdf')},
         "\xe9\xc4\x80" "1! \xdf", 7, 7, 7, 7},
        {"controls and undefined bytes are refused", "", 0, {C('\t'), C('\x81'), C('\xa0'), C('\x7f')}, "", 0, 0,
         0, 0},
        {"other keys do nothing", "abc", 1, {K(0x41), K(0x26)}, "abc", 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetText(c.text);
        edit->SelectText(c.cursor, c.cursor);
        edit->SetCursorPos(c.cursor);
        parent->Take();
        for (const Key& k : c.keys) {
            if (k.code)
                edit->KeyDown(k.code, k.modifiers);
            else
                edit->KeyChar(k.character, 0);
        }
        EXPECT_EQ(edit->GetText(), c.endText);
        EXPECT_EQ(edit->GetCursorPos(), c.endCursor);
        EXPECT_EQ(edit->GetSelectionStart(), c.selStart);
        EXPECT_EQ(edit->GetSelectionEnd(), c.selEnd);
        EXPECT_EQ(parent->Take(), Strings(size_t(c.changes), "text_changed:name"));
    }
}

// The process locale in effect while the object lives: an 8-bit Latin one
// (installed, or compiled into a folder of its own) when one can be had.
class LatinLocale {
public:
    LatinLocale() : previous(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : {"de_DE.ISO-8859-1", "de_DE", "en_US.ISO-8859-1", "en_US"})
            if (Take(name)) return;
        folder = std::make_unique<platform::TempFolder>("edit_locale_");
        const std::string command =
            "localedef -i de_DE -f ISO-8859-1 '" + folder->Text() + "/de_DE.ISO-8859-1' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return;
        ::setenv("LOCPATH", folder->Text().c_str(), 1);
        Take("de_DE.ISO-8859-1");
    }
    ~LatinLocale() {
        std::setlocale(LC_ALL, previous.c_str());
        if (folder) ::unsetenv("LOCPATH");
    }
    // The locale's name; empty when none could be had.
    const std::string& Name() const { return name; }

private:
    bool Take(const char* wanted) {
        if (!std::setlocale(LC_ALL, wanted)) return false;
        // Only a locale that really has the Latin letters counts. The byte
        // comes from a volatile, so the compiler cannot decide the test with
        // the "C" locale's answer.
        volatile int eAcute = 0xE9;
        if (!std::isalpha(eAcute)) return false;
        name = wanted;
        return true;
    }
    std::string previous;
    std::unique_ptr<platform::TempFolder> folder;
    std::string name;
};

// The same classes, and the same letters typed, whatever locale the process
// runs in: "C", the UTF-8 one (where no single upper byte is a letter) and an
// 8-bit Latin one (where the bytes 0x80 to 0x9F are control characters).
TEST_F(EditTest, CodePageClassesDoNotDependOnTheLocale) {
    using wv::gui::CharClass;
    using wv::gui::ClassifyCodePageChar;
    std::vector<CharClass> inC;
    for (int c = 0; c < 256; ++c) inC.push_back(ClassifyCodePageChar(static_cast<unsigned char>(c)));
    EXPECT_EQ(inC[0xE9], CharClass::Letter);  // e acute
    EXPECT_EQ(inC[0x8A], CharClass::Letter);  // S caron
    EXPECT_EQ(inC[0xD7], CharClass::Punctuation);  // multiplication sign
    EXPECT_EQ(inC[0x80], CharClass::Punctuation);  // euro sign
    EXPECT_EQ(inC['7'], CharClass::Digit);
    EXPECT_EQ(inC[' '], CharClass::Blank);
    EXPECT_EQ(inC[0x9D], CharClass::Other);  // undefined

    auto sameEverywhere = [&](const std::string& locale) {
        SCOPED_TRACE(locale);
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(ClassifyCodePageChar(static_cast<unsigned char>(c)), inC[size_t(c)]) << std::hex << c;
        edit->SetText("");
        for (char c : std::string("\xE9\x8A\x80\x9D" "7")) edit->KeyChar(c, 0);
        EXPECT_EQ(edit->GetText(), "\xE9\x8A\x80" "7");
    };
    {
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "C.UTF-8")) sameEverywhere("C.UTF-8");
        std::setlocale(LC_ALL, previous.c_str());
    }
    LatinLocale latin;
    if (latin.Name().empty()) GTEST_SKIP() << "no 8-bit Latin locale can be had; checked \"C\" and UTF-8 only";
    sameEverywhere(latin.Name());
}

TEST_F(EditTest, KeysNeedTheFocus) {
    edit->SetText("abc");
    edit->Activate(false);
    parent->Take();
    edit->KeyChar('x', 0);
    edit->KeyDown(CEditWidget::kKeyBackspace, 0);
    EXPECT_EQ(edit->GetText(), "abc");
    EXPECT_TRUE(parent->Take().empty());
}

TEST_F(EditTest, LimitCountsCharacters) {
    auto limited = std::make_shared<CEditWidget>(Template("<e font='test' max_chars='-5'/>", "e"));
    parent->AddWidget(limited);
    limited->Activate(true);
    for (char c : std::string("abcdefg")) limited->KeyChar(c, 0);
    EXPECT_EQ(limited->GetText(), "abcde");
    EXPECT_EQ(limited->GetMaxChars(), 5u);

    // A longer text from a script takes nothing more; replacing a selection at
    // the limit still reports the deletion.
    limited->SetText("abcdefgh");
    limited->SelectText(0, 2);
    parent->Take();
    limited->KeyChar('x', 0);
    EXPECT_EQ(limited->GetText(), "cdefgh");
    EXPECT_EQ(parent->Take(), Strings{"text_changed:"});
}

// SelectText orders and clamps its ends; a cursor at neither end goes to
// the selection's end, one at either end stays.
TEST_F(EditTest, SelectTextPutsAStrayCursorAtTheSelectionsEnd) {
    const struct {
        int cursor, a, b;
        int selStart, selEnd, endCursor;
    } cases[] = {
        {5, 1, 3, 1, 3, 3}, {0, 1, 3, 1, 3, 3}, {5, 3, 1, 1, 3, 3}, {2, -4, 99, 0, 6, 6},
        {1, 1, 4, 1, 4, 1}, {4, 1, 4, 1, 4, 4}, {4, 2, 2, 2, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cursor " << c.cursor << ", SelectText(" << c.a << ", " << c.b << ")");
        edit->SetText("abcdef");
        edit->SelectText(0, 0);
        edit->SetCursorPos(c.cursor);
        edit->SelectText(c.a, c.b);
        EXPECT_EQ(edit->GetSelectionStart(), c.selStart);
        EXPECT_EQ(edit->GetSelectionEnd(), c.selEnd);
        EXPECT_EQ(edit->GetCursorPos(), c.endCursor);
    }
}

TEST_F(EditTest, ShorterTextKeepsCursorAndSelectionInside) {
    // "bcd" selected, the cursor at its end; the new text cuts the selection.
    edit->SetText("abcde");
    edit->SetCursorPos(4);
    edit->SelectText(1, 4);
    parent->Take();
    edit->SetText("abc");
    EXPECT_EQ(parent->Take(), Strings{"text_changed:name"});
    EXPECT_EQ(edit->GetCursorPos(), 3);
    EXPECT_EQ(edit->GetSelectionStart(), 1);
    EXPECT_EQ(edit->GetSelectionEnd(), 3);
    TestFont& font = TestResources::Get().Font();
    font.runs.clear();
    Canvas canvas(220, 40);
    edit->Draw(canvas.g.get());
    EXPECT_EQ(font.Texts(), (Strings{"a@0,16", "bc@10,16"}));
    // What is left of the selection goes; typing and deleting go on from there.
    edit->KeyDown(CEditWidget::kKeyBackspace, 0);
    EXPECT_EQ(edit->GetText(), "a");
    edit->KeyChar('z', 0);
    edit->KeyDown(CEditWidget::kKeyDelete, kCtrl);
    EXPECT_EQ(edit->GetText(), "az");
    EXPECT_EQ(edit->GetCursorPos(), 2);
    EXPECT_EQ(parent->Take(), (Strings{"text_changed:name", "text_changed:name"}));
    // The same text again still reports.
    edit->SetText(edit->GetText());
    EXPECT_EQ(parent->Take(), Strings{"text_changed:name"});
}

TEST_F(EditTest, MouseSelectsAndClicksMoveTheFocus) {
    edit->SetText("abcdef");
    edit->MoveTo(10, 0);
    parent->Take();
    // Character k starts at x 10 + 10 k; a point past its middle plus 5 goes after it.
    edit->MouseDown(10 + 15, 5, 0, 0);
    EXPECT_EQ(edit->GetCursorPos(), 1);
    // The end at the cursor follows it: the empty selection's start.
    edit->MouseDrag(10 + 45, 5);
    EXPECT_EQ(edit->GetCursorPos(), 4);
    EXPECT_EQ(edit->GetSelectionStart(), 4);
    EXPECT_EQ(edit->GetSelectionEnd(), 1);
    edit->MouseDrag(10 + 0, 5);  // back past the anchor
    EXPECT_EQ(edit->GetSelectionStart(), 0);
    EXPECT_EQ(edit->GetSelectionEnd(), 1);
    edit->MouseUp(10 + 0, 5, 0);
    EXPECT_TRUE(parent->Take().empty());

    // A click elsewhere: one "activated"; clicking the edit again: another.
    edit->MouseDown(300, 5, 0, 0);
    edit->MouseUp(300, 5, 0);
    EXPECT_FALSE(edit->IsActive());
    EXPECT_EQ(edit->GetSelectionStart(), edit->GetSelectionEnd());
    edit->MouseDown(20, 5, 0, 0);
    edit->MouseUp(20, 5, 0);
    EXPECT_TRUE(edit->IsActive());
    EXPECT_EQ(parent->Take(), (Strings{"activated:name", "activated:name"}));

    auto forced = std::make_shared<CEditWidget>(Template("<e font='test' force_active='1' id='f'/>", "e"));
    parent->AddWidget(forced);
    EXPECT_TRUE(forced->IsActive());
    parent->MouseDown(500, 500, 0, 0);
    parent->MouseUp(500, 500, 0);
    EXPECT_TRUE(forced->IsActive());
    EXPECT_EQ(parent->Take(), (Strings{"activated:name"}));
}

TEST_F(EditTest, CursorBlinksAndIsDrawnInTheSelectionColour) {
    edit->SetText("ab");
    edit->SetCursorPos(1);
    edit->SetColor(CEditWidget::color_selection, Brisk::Color(0, 0, 255));
    auto caretShown = [&] {
        Canvas canvas(220, 40);
        edit->Draw(canvas.g.get());
        // 2 pixels wide at x 10 from y 4, 12 high (height 20 - 8).
        return canvas.Filled(Brisk::Rect(10, 4, 2, 12), 0xFF0000FF);
    };
    EXPECT_TRUE(caretShown());
    edit->Update(340);
    EXPECT_TRUE(caretShown());
    edit->Update(20);
    EXPECT_FALSE(caretShown());
    edit->Update(400);  // 760: the next cycle, at 60
    EXPECT_EQ(edit->GetBlinkTime(), 60.0f);
    EXPECT_TRUE(caretShown());
    edit->Update(300);
    edit->KeyDown(CEditWidget::kKeyRight, 0);
    EXPECT_EQ(edit->GetBlinkTime(), 0.0f);
}

TEST_F(EditTest, SelectionDrawsThreeRuns) {
    edit->SetText("abcd");
    edit->SetCursorPos(3);
    edit->SelectText(1, 3);
    edit->SetColor(CEditWidget::color_text, Brisk::Color(1, 1, 1));
    edit->SetColor(CEditWidget::color_selected_text, Brisk::Color(2, 2, 2));
    TestFont& font = TestResources::Get().Font();
    font.runs.clear();
    Canvas canvas(220, 40);
    edit->Draw(canvas.g.get());
    // Baseline: height 20 - descent 4.
    EXPECT_EQ(font.Texts(), (Strings{"a@0,16", "d@30,16", "bc@10,16"}));
    EXPECT_EQ(font.runs[2].color, Brisk::Color(2, 2, 2));
}

// The selection bar (selection colour, from y 4, 12 high) lies behind the
// selected characters; with the cursor at its left edge it starts 2 pixels
// later, so that the cursor stands in front of it.
TEST_F(EditTest, SelectionBarAndCursor) {
    const uint32_t blue = 0xFF0000FF;
    edit->SetColor(CEditWidget::color_selection, Brisk::Color(0, 0, 255));
    edit->SetText("abcdef");
    edit->MoveTo(10, 0);
    Canvas canvas(220, 40);
    auto draw = [&] {
        canvas.Clear();
        edit->Draw(canvas.g.get());
    };
    // Dragged from character 1 to 4: the pair runs backwards (4, 1).
    edit->MouseDown(10 + 15, 5, 0, 0);
    edit->MouseDrag(10 + 45, 5);
    ASSERT_EQ(edit->GetSelectionStart(), 4);
    ASSERT_EQ(edit->GetSelectionEnd(), 1);
    TestFont& font = TestResources::Get().Font();
    font.runs.clear();
    draw();
    EXPECT_EQ(font.Texts(), (Strings{"a@10,16", "ef@50,16", "bcd@20,16"}));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(20, 4, 30, 12), blue));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(50, 4, 2, 12), blue));  // the cursor after "d"
    EXPECT_FALSE(canvas.Filled(Brisk::Rect(18, 4, 2, 12), blue));
    // Deleting it takes "bcd" and leaves the cursor where it began.
    edit->MouseUp(10 + 45, 5, 0);
    parent->Take();
    edit->KeyDown(CEditWidget::kKeyBackspace, 0);
    EXPECT_EQ(edit->GetText(), "aef");
    EXPECT_EQ(edit->GetCursorPos(), 1);
    EXPECT_EQ(parent->Take(), Strings{"text_changed:name"});

    // The cursor at the left edge, not shown (past 350 ms of its cycle).
    edit->SetText("abcdef");
    edit->SetCursorPos(1);
    edit->SelectText(1, 4);
    edit->Update(400);
    draw();
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(22, 4, 28, 12), blue));
    EXPECT_FALSE(canvas.Filled(Brisk::Rect(20, 4, 2, 12), blue));
    // Shown again, it fills the 2 pixels in front of the bar.
    edit->SetCursorPos(1);
    draw();
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(20, 4, 30, 12), blue));
}

TEST_F(EditTest, TemplateKeysAndTextPlacement) {
    auto t = Template(
        "<e image='grey' insets='3 1 5 2' text='abc' font='test' color_text='x80010203' active='1' "
        "justification='right' width='100'/>",
        "e");
    CEditWidget e(t);
    EXPECT_EQ(e.GetText(), "abc");
    EXPECT_EQ(e.GetRect(), Brisk::FRect(0, 0, 100, 20));
    EXPECT_EQ(e.GetBackground()->GetRect(), Brisk::FRect(0, 0, 100, 20));
    EXPECT_TRUE(e.GetBackground()->GetImage().GetFlags() & CImage::box_image);
    EXPECT_EQ(e.GetColor(CEditWidget::color_text), Brisk::Color(1, 2, 3, 0x80));
    EXPECT_EQ(e.GetColor(CEditWidget::color_selection), Brisk::Color(192, 192, 192));
    EXPECT_TRUE(e.IsActive());
    // Right: area width 92 + left 3 - text 30 - 2; baseline trunc(1 + 17) - 4.
    EXPECT_EQ(e.GetTextX(), 63);
    EXPECT_EQ(e.GetTextY(), 14);
    e.SetJustification(wv::gui::justification::Center);
    EXPECT_EQ(e.GetTextX(), 34);

    CEditWidget fontless(Template("<e image='grey'/>", "e"));
    EXPECT_EQ(fontless.GetRect(), Brisk::FRect(0, 0, 20, 10));
}

}  // namespace
