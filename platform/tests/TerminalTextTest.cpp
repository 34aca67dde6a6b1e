/*
 * Checks SafeTextForTerminal against a table of inputs. Plain lines and valid UTF-8 pass through
 * unchanged, control bytes (including C1 controls in UTF-8) come out as written \xHH escapes, and
 * bytes that are not valid UTF-8 come out re-encoded as UTF-8.
 */
#include "platform/TerminalText.h"

#include <gtest/gtest.h>

using platform::SafeTextForTerminal;

TEST(TerminalTextTest, ControlCharactersOfOutsideTextAreWrittenOut) {
    struct Case {
        const char* name;
        std::string text;
        std::string printed;
    } cases[] = {
        {"plain lines", "2\nAnna\t10\n", "2\nAnna\t10\n"},
        {"escape sequences", "\x1B]0;pwned\x07\x1B[2J", "\\x1B]0;pwned\\x07\\x1B[2J"},
        {"carriage return, zero, delete", std::string("a\rb\0c\x7F", 6), "a\\x0Db\\x00c\\x7F"},
        {"a C1 control in UTF-8", "\xC2\x9B" "31m", "\\xC2\\x9B31m"},
        {"UTF-8 kept", "Jos\xC3\xA9 \xE2\x82\xAC", "Jos\xC3\xA9 \xE2\x82\xAC"},
        {"Windows-1252 as UTF-8", "Jos\xE9 \x80 \x9B", "Jos\xC3\xA9 \xE2\x82\xAC \xE2\x80\xBA"},
    };
    // Each case's name is streamed into the failure message, so a mismatch says which row failed.
    for (const Case& c : cases) EXPECT_EQ(SafeTextForTerminal(c.text), c.printed) << c.name;
}
