/*
 * Tests the readers that turn template attribute text into bools, ints, floats, colors,
 * rectangles, insets, points and justifications, and the CLoader template getters built on them.
 * CheckAllReaders holds the table of expected readings and runs twice: once in the process's
 * starting locale and once after the C locale is switched to one with a decimal comma, so any
 * reader that followed the locale would give different numbers the second time. The last test
 * writes an XML file with one template inheriting another and checks that a getter finds keys in
 * either template and leaves its output alone when a key is absent.
 */
#include "framework/gui/CLoader.h"
#include "framework/gui/ValueReaders.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace wv::gui;

namespace {

// Prints a color as "alpha,red,green,blue", so a mismatch shows all four channels at once.
std::string Describe(const Brisk::Color& c) {
    return std::to_string(c.alpha) + "," + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
           std::to_string(c.blue);
}

// Every reader on the texts that matter; run once in the process's own
// locale and once under a locale with a decimal comma.
void CheckAllReaders() {
    struct BoolCase { const char* text; bool value; };
    // Only numeric text counts. "true" and "0x1" read as false, while any nonzero decimal,
    // including "-2" and a number after a leading blank, reads as true.
    for (const BoolCase& c : std::initializer_list<BoolCase>{
             {"true", false}, {"1", true}, {" 1", true}, {"-2", true}, {"", false}, {"0x1", false}, {"0", false}})
        EXPECT_EQ(StringToBool(c.text), c.value) << '"' << c.text << '"';

    struct IntCase { const char* text; int value; unsigned absolute; };
    // Each text is read both signed and as an absolute value. "010" stays decimal 10, and values
    // out of range clamp to 2147483647 or -2147483648, whose absolute value only fits as an
    // unsigned 2147483648.
    for (const IntCase& c : std::initializer_list<IntCase>{{"42", 42, 42},
                                                           {" -17px", -17, 17},
                                                           {"+3", 3, 3},
                                                           {"abc", 0, 0},
                                                           {"010", 10, 10},
                                                           {"99999999999", 2147483647, 2147483647u},
                                                           {"-99999999999", -2147483647 - 1, 2147483648u}}) {
        EXPECT_EQ(StringToInt(c.text), c.value) << c.text;
        EXPECT_EQ(StringToAbsInt(c.text), c.absolute) << c.text;
    }

    struct FloatCase { const char* text; float value; };
    // Reading stops at the first character that is not part of a number, so "3,5" gives 3. Under
    // the comma locale a reader that followed the locale would give 3.5 here.
    for (const FloatCase& c : std::initializer_list<FloatCase>{
             {"12.5abc", 12.5f}, {"abc", 0.0f}, {" -0.25", -0.25f}, {"1e2", 100.0f}, {"3,5", 3.0f}})
        EXPECT_FLOAT_EQ(StringToFloat(c.text), c.value) << c.text;
    // An exponent beyond the range of float gives infinity, not 0.
    EXPECT_TRUE(std::isinf(StringToFloat("1e300")));

    struct ColorCase { const char* text; const char* expected; };  // from alpha 1, red 2, green 3, blue 4
    // Two forms are checked: "x" followed by eight hex digits in alpha, red, green, blue order,
    // and up to four space-separated fields in that same order.
    for (const ColorCase& c : std::initializer_list<ColorCase>{
             {"xFF102030", "255,16,32,48"},
             {"xff10a0B0", "255,16,160,176"},
             {"x1234567", "1,2,3,4"},          // too short: unchanged
             {"xFF10203040", "255,16,32,48"},  // digits after the eighth ignored
             {"xGG102030", "0,16,32,48"},      // a bad digit counts as 0
             {"0x10 1 2 3", "16,1,2,3"},       // alpha first; each field takes hex
             {"255 0 0 0", "255,0,0,0"},
             {"200", "200,2,3,4"},             // only alpha
             {"128 255 oops 7", "128,255,3,4"},
             {"", "1,2,3,4"}}) {
        // The color starts as alpha 1, red 2, green 3, blue 4, so any channel the reader leaves
        // unset shows up unchanged in the result.
        Brisk::Color color(2, 3, 4, 1);
        StringToColor(c.text, color);
        EXPECT_EQ(Describe(color), c.expected) << c.text;
    }

    // Missing fields become 0. A field that does not parse, such as "x" in "5 x 7 8", sets that
    // field and every later one to 0.
    EXPECT_EQ(StringToRect("10 20 30"), Brisk::Rect(10, 20, 30, 0));
    // Unlike StringToInt, which reads "010" as 10, the rectangle reader takes "010" as octal 8.
    EXPECT_EQ(StringToRect("010 0x10 1 1"), Brisk::Rect(8, 16, 1, 1));  // "%i": octal and hex
    EXPECT_EQ(StringToRect("5 x 7 8"), Brisk::Rect(5, 0, 0, 0));

    // The field checks below pin the text order, left then top, right and bottom, so a swapped
    // constructor argument would not pass unnoticed.
    CInsets insets = StringToInsets("1.5 2 3 4");
    EXPECT_EQ(insets, CInsets(1.5f, 2, 3, 4));
    EXPECT_FLOAT_EQ(insets.left, 1.5f);
    EXPECT_FLOAT_EQ(insets.top, 2);
    EXPECT_FLOAT_EQ(insets.right, 3);
    EXPECT_FLOAT_EQ(insets.bottom, 4);
    EXPECT_EQ(StringToInsets("5"), CInsets(5, 0, 0, 0));
    CIntInsets intInsets = StringToIntInsets("1 2 3 4");
    EXPECT_EQ(intInsets.left, 1);
    EXPECT_EQ(intInsets.top, 2);
    EXPECT_EQ(intInsets.right, 3);
    EXPECT_EQ(intInsets.bottom, 4);

    // Both values start at 9, which shows that a one-field text writes y as 0 instead of leaving
    // it.
    float x = 9, y = 9;
    StringToPoint("0.5 -7.25", x, y);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, -7.25f);
    StringToPoint("3", x, y);
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_FLOAT_EQ(y, 0);

    struct JustCase { const char* text; int value; };
    for (const JustCase& c : std::initializer_list<JustCase>{
             {"left", -1}, {"center", 0}, {"right", 1}, {"Center", 7}, {" left", 7}, {"", 7}}) {
        // 7 is no justification, so it survives a failed read. Only the exact lower-case words
        // match, and the return value tells whether one did.
        auto j = static_cast<justification::Justification>(7);
        EXPECT_EQ(StringToJustification(c.text, j), c.value != 7) << c.text;
        EXPECT_EQ(static_cast<int>(j), c.value) << c.text;
    }
}

TEST(ValueReaders, ReadTheTemplateTextForms) { CheckAllReaders(); }

TEST(ValueReaders, IgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The locale name is copied, because the buffer that setlocale returns can change on the next
    // call.
    std::string saved = previous ? previous : "C";
    const char* found = nullptr;
    std::unique_ptr<platform::TempFolder> localeFolder;  // a compiled locale, while the test runs
    // The first locale in this list that setlocale accepts is used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8",
                             "nl_NL.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    if (!found) {
        // None installed: compile one into a private folder (needs the locale
        // sources of Debian's "locales" package) and point glibc at it.
        localeFolder = std::make_unique<platform::TempFolder>("readers-locale-");
        const std::string dir = localeFolder->Text();
        std::string command = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        // LOCPATH is set only when localedef succeeds, so that glibc then looks in the private
        // folder for the compiled locale.
        if (std::system(command.c_str()) == 0) {
            ::setenv("LOCPATH", dir.c_str(), 1);
            if (std::setlocale(LC_ALL, "de_DE.UTF-8")) found = "de_DE.UTF-8 (compiled)";
        }
    }
    // Without a decimal-comma locale the test is skipped rather than failed.
    if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1,5") << found;  // the locale is really in effect
    CheckAllReaders();
    // CheckAllReaders uses only non-fatal checks, so this restore is reached even when some of
    // them fail.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(ValueReaders, TemplateReadersLookAlongInheritanceAndKeepDefaults) {
    namespace fs = std::filesystem;
    platform::TempFolder folder{"readers-"};
    const fs::path file = folder.Path() / "readers.xml";
    // "item" inherits "base" and sets its own Width to "abc". Color and Just exist only in "base".
    std::ofstream(file) << "<root><base Width='12.5' Color='x80FF0000' Just='right'/>"
                           "<item inherite='base' Rect='1 2 3 4' Insets='1 2 3 4' Pos='3.5 4' Enabled='1'"
                           " Count='-3' Width='abc'/></root>";
    CLoader loader(false);
    loader.LoadFile(file.string());
    const CLoader::CTemplate* item = loader.GetTemplate("item");
    ASSERT_NE(item, nullptr);

    float width = 99;
    EXPECT_TRUE(item->GetFloatValue("width", width));  // own text wins, does not parse: 0
    EXPECT_EQ(width, 0.0f);
    Brisk::Color color;
    EXPECT_TRUE(item->GetColorValue("color", color));  // only in the inherited template
    EXPECT_EQ(Describe(color), "128,255,0,0");
    auto j = justification::Left;
    EXPECT_TRUE(item->GetJustificationValue("just", j));
    EXPECT_EQ(j, justification::Right);
    Brisk::Rect rect;
    EXPECT_TRUE(item->GetRectValue("rect", rect));
    EXPECT_EQ(rect, Brisk::Rect(1, 2, 3, 4));
    CInsets insets;
    EXPECT_TRUE(item->GetInsetsValue("insets", insets));
    EXPECT_EQ(insets, CInsets(1, 2, 3, 4));
    // An anonymous struct with x and y members is enough for GetPointValue.
    struct { float x = 0, y = 0; } point;
    EXPECT_TRUE(item->GetPointValue("pos", point));
    EXPECT_FLOAT_EQ(point.x, 3.5f);
    bool enabled = false;
    EXPECT_TRUE(item->GetBoolValue("enabled", enabled));
    EXPECT_TRUE(enabled);
    unsigned count = 0;
    // The stored "-3" comes back as 3 through the absolute reader.
    EXPECT_TRUE(item->GetAbsIntValue("count", count));
    EXPECT_EQ(count, 3u);

    int missing = 17;
    EXPECT_FALSE(item->GetIntValue("missing", missing));
    EXPECT_EQ(missing, 17);
    EXPECT_FALSE(item->GetFloatValue("Width", width));  // keys are looked up as given: lower case
    // GetAttribute returns the raw text, here inherited from "base", and an empty string for an
    // absent key. IsAttribute reports only whether the key exists.
    EXPECT_EQ(GetAttribute(item, "just"), "right");
    EXPECT_EQ(GetAttribute(item, "missing"), "");
    EXPECT_TRUE(IsAttribute(item, "color"));
    EXPECT_FALSE(IsAttribute(item, "missing"));
}

}  // namespace
