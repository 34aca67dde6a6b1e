#include "platform/AsciiText.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/TempFolder.h"

using namespace platform;

namespace {

void CheckTable() {
    struct Case {
        std::string in, lower, upper, trimmed;
    } cases[] = {
        {"Title Bar", "title bar", "TITLE BAR", "Title Bar"},
        {"\xC9t\xE9 \xA0\xFF", "\xC9t\xE9 \xA0\xFF", "\xC9T\xE9 \xA0\xFF", "\xC9t\xE9 \xA0\xFF"},  // 0x80 and up stay
        {"I i", "i i", "I I", "I i"},  // the "C" mapping, never a dotless or dotted i
        {"", "", "", ""},
        {" \t\n\v\f\r", " \t\n\v\f\r", " \t\n\v\f\r", ""},
        {"\r\n x y \t", "\r\n x y \t", "\r\n X Y \t", "x y"},
        {"@[`{", "@[`{", "@[`{", "@[`{"},  // the neighbours of the letter ranges
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AsciiLower(c.in), c.lower) << c.in;
        EXPECT_EQ(AsciiUpper(c.in), c.upper) << c.in;
        EXPECT_EQ(AsciiTrim(c.in), c.trimmed) << c.in;
        EXPECT_TRUE(EqualsNoCaseAscii(c.in, c.upper)) << c.in;
    }
    EXPECT_EQ(AsciiTrim("  [a b]\t", " \t"), "[a b]");
    EXPECT_EQ(AsciiTrim("\v[a]\v", " \t"), "\v[a]\v");  // only the given set
    EXPECT_FALSE(EqualsNoCaseAscii("\xC9", "\xE9"));
    EXPECT_FALSE(EqualsNoCaseAscii("abc", "ab"));
    EXPECT_FALSE(EqualsNoCaseAscii("@", "`"));
}

}  // namespace

TEST(AsciiText, CaseAndTrimTable) { CheckTable(); }

// In a Turkish 8-bit locale the C library maps 'I' to a dotless i (0xFD); our
// helpers keep to ASCII whatever locale the process runs in.
TEST(AsciiText, IgnoresTheProcessLocale) {
    struct Restore {
        std::string locale = std::setlocale(LC_ALL, nullptr);
        ~Restore() {
            std::setlocale(LC_ALL, locale.c_str());
            ::unsetenv("LOCPATH");
        }
    } restore;
    TempFolder folder("ascii_locale_");
    const char* const name = "tr_TR.ISO-8859-9";
    bool found = std::setlocale(LC_ALL, name) != nullptr;
    if (!found) {
        const std::string command =
            "localedef -i tr_TR -f ISO-8859-9 '" + (folder.Path() / name).string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            ::setenv("LOCPATH", folder.Path().c_str(), 1);
            found = std::setlocale(LC_ALL, name) != nullptr;
        }
    }
    if (!found) GTEST_SKIP() << "no Turkish 8-bit locale can be had";
    // The locale is really in effect. The letter comes from a volatile: for a
    // known letter the compiler assumes the "C" mapping and would decide the
    // comparison without the locale.
    volatile int capitalI = 'I';
    EXPECT_EQ(std::tolower(capitalI), 0xFD);
    CheckTable();
}
