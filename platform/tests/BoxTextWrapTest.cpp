#include "platform/BoxTextWrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace platform;

namespace {

TEST(BoxTextWrapTest, BreaksAtBlanksKeepsItsOwnBreaksAndCutsOnlyLongWords) {
    const struct {
        const char* name;
        std::string text;
        size_t columns;
        std::string wrapped;
    } cases[] = {
        {"short text as it is", "The saved game is damaged.", 70, "The saved game is damaged."},
        {"a line of exactly the width", "aaaa bbbb", 9, "aaaa bbbb"},
        {"at the last blank that fits, the blank taken", "aaaa bbbb cccc", 10, "aaaa bbbb\ncccc"},
        {"doubled blanks inside a line stay", "aa  bb cc", 6, "aa  bb\ncc"},
        {"its own breaks stay, CR LF as LF", "It was set aside.\r\n\r\nThe game goes on.", 40,
         "It was set aside.\n\nThe game goes on."},
        {"each of its lines wrapped", "one two three\nfour five six", 8, "one two\nthree\nfour\nfive six"},
        {"an indent stays", "  indented words", 10, "  indented\nwords"},
        {"blanks at a line's end go", "end   \nnext", 10, "end\nnext"},
        {"a path cut after a separator", "saved as /home/player/games/zelq/saves/1.damaged now", 20,
         "saved as\n/home/player/games/\nzelq/saves/1.damaged\nnow"},
        {"a path with backslashes", "data\\properties\\templates\\menus.xml", 16, "data\\properties\\\ntemplates\\\nmenus.xml"},
        {"a separator too early does not cut", "/abcdefghijklmnop", 8, "/abcdefg\nhijklmno\np"},
        {"a word without separators cut at the width", "x 0123456789abcdef y", 8, "x\n01234567\n89abcdef\ny"},
        {"a character counts once, whatever its bytes", "caf\xC3\xA9 caf\xC3\xA9 caf\xC3\xA9", 9,
         "caf\xC3\xA9 caf\xC3\xA9\ncaf\xC3\xA9"},
        {"a long word is cut between characters", "\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC", 3,
         "\xC3\xA9\xC3\xA9\xC3\xA9\n\xE2\x82\xAC\xE2\x82\xAC"},
        {"empty", "", 10, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapBoxText(c.text, c.columns), c.wrapped) << c.name;
}

// A box about a file, with its reason and a long path, as the game shows it:
// every line fits the box's width, and the words are all there, in order.
TEST(BoxTextWrapTest, ALongMessageFitsTheBoxWidth) {
    const std::string text =
        "The players and high scores could not be saved: cannot write "
        "\"/home/player/.local/share/games/zelq-and-more-zelq/saves/state.tmp-4711-0\": "
        "Permission denied. Changes to them will be lost when the game ends.";
    const std::string wrapped = WrapBoxText(text);
    size_t lines = 0, start = 0;
    while (start <= wrapped.size()) {
        size_t end = wrapped.find('\n', start);
        if (end == std::string::npos) end = wrapped.size();
        EXPECT_LE(end - start, kMessageBoxColumns) << wrapped.substr(start, end - start);
        ++lines;
        start = end + 1;
    }
    EXPECT_GE(lines, 3u);
    std::string joined = wrapped, original = text;
    joined.erase(std::remove_if(joined.begin(), joined.end(), [](char c) { return c == ' ' || c == '\n'; }),
                 joined.end());
    original.erase(std::remove(original.begin(), original.end(), ' '), original.end());
    EXPECT_EQ(joined, original);
}

// A box's text may hold a whole file or a megabyte of one word (a reason
// quoting what it read): the wrap looks at each byte a few times at most,
// whatever the text's shape, so that the box shows at once (a wrap that
// copies or erases the rest of a long word for every line it cuts takes
// steps by the square of the word's length). Nothing of the text is lost.
TEST(BoxTextWrapTest, TheWorkGrowsWithTheTextNotItsSquare) {
    const size_t size = 200 * 1000;
    auto repeated = [size](const std::string& piece) {
        std::string text;
        while (text.size() < size) text += piece;
        return text;
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"one word", std::string(size, 'x')},
        {"one path of many folders", repeated("folder/")},
        {"one word of two-byte characters", repeated("\xC3\xA9")},
        {"one character, then nothing but continuation bytes", "a" + std::string(size, '\x80') + "bc"},
        {"short words", repeated("word ")},
        {"a blank run before a word", std::string(size, ' ') + "x"},
        {"lines of one letter", repeated("a\r\n")},
        {"words longer than a line among short ones", repeated(std::string(150, 'w') + " a ")},
    };
    for (const auto& c : cases) {
        size_t steps = 0;
        const std::string wrapped = WrapBoxText(c.text, kMessageBoxColumns, &steps);
        EXPECT_LE(steps, 5 * c.text.size()) << c.name;
        std::string kept = wrapped, given = c.text;
        auto breaking = [](char ch) { return ch == ' ' || ch == '\n' || ch == '\r'; };
        for (std::string* text : {&kept, &given})
            text->erase(std::remove_if(text->begin(), text->end(), breaking), text->end());
        EXPECT_TRUE(kept == given) << c.name << ": the wrap lost or changed bytes";
    }
}

}  // namespace
