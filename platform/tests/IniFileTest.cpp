/*
 * Runs IniFile against one shared text that mixes CRLF and LF lines, comments, blanks around names
 * and values, a repeated key and malformed lines. GetInt reads a leading integer in several bases.
 * GetString trims the value and strips matched quotes, and Has tells an empty value from a missing
 * key. Load maps the path through the data-path lookup and refuses anything that is not a small
 * regular file.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/TempFolder.h"

namespace fs = std::filesystem;
using platform::IniFile;

namespace {

// The line without "=" is skipped rather than failing the whole parse, and a ";" or "#" inside a
// value stays part of the text.
const char kText[] =
    "\xEF\xBB\xBF; game.ini\r\n"
    "# another comment\r\n"
    "top=7\r\n"
    "[Debug]\r\n"
    "log=1\r\n"
    "  Cheats  =  12abc  \r\n"
    "no_check=\r\n"
    "fps=   -42\r\n"
    "hex=0x1F\r\n"
    "bighex=0X1f\r\n"
    "oct=0o17\r\n"
    "bin=0b101\r\n"
    "plus=+5\r\n"
    "word=abc\r\n"
    "big=4294967295\r\n"
    "huge=4294967297\r\n"
    "sign=-\r\n"
    "log=2\r\n"  // the first of two equal keys counts
    "quoted=\"a b\"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "path=C:\\games;x # not a comment\r\n"
    "no equals sign\r\n"
    "[crc]\n"
    "constants.xml=3735928559\n"
    "[ Other ]\n"
    "x=1\n";

TEST(IniFileTest, GetIntReadsTheLeadingInteger) {
    IniFile ini;
    ASSERT_TRUE(ini.Parse(kText));
    // The crc entry shows that a value above INT_MAX comes back as the int with the same 32 bits,
    // and "[ Other ]" is found as "other".
    struct Case {
        const char* section;
        const char* key;
        int def, expect;
    } cases[] = {
        {"debug", "log", -1, 1},
        {"DEBUG", "CHEATS", -1, 12},      // names ignore case; digits stop at a letter
        {"debug", "no_check", -1, -1},    // empty value: the default
        {"debug", "missing", 9, 9},
        {"nosection", "log", 9, 9},
        {"debug", "fps", 0, -42},
        {"debug", "hex", 0, 31},
        {"debug", "bighex", 0, 31},       // the prefix in capitals too
        {"debug", "oct", 0, 15},
        {"debug", "bin", 0, 5},
        {"debug", "plus", 0, 5},
        {"debug", "word", 9, 0},          // present but not a number: 0
        {"debug", "sign", 9, 0},
        {"debug", "big", 0, -1},          // wraps modulo 2^32
        {"debug", "huge", 0, 1},
        {"crc", "constants.xml", 0, static_cast<int>(3735928559u)},
        {"", "top", 0, 7},                // before any section
        {"other", "x", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetInt(c.section, c.key, c.def), c.expect) << c.section << "/" << c.key;
}

TEST(IniFileTest, GetStringTrimsAndUnquotes) {
    IniFile ini;
    ASSERT_TRUE(ini.Parse(kText));
    // Only a matched pair of quotes is removed, so "half" keeps its lone quote.
    struct Case {
        const char* key;
        const char* expect;
    } cases[] = {
        {"cheats", "12abc"},
        {"quoted", "a b"},
        {"single", "x"},
        {"half", "\"open"},
        {"path", "C:\\games;x # not a comment"},
        {"no_check", ""},
        {"missing", "dflt"},
    };
    for (const Case& c : cases) EXPECT_EQ(ini.GetString("Debug", c.key, "dflt"), c.expect) << c.key;
    EXPECT_TRUE(ini.Has("debug", "no_check"));
    // A line without "=" makes no key, and a key from another section is not seen in this one.
    EXPECT_FALSE(ini.Has("debug", "no equals sign"));
    EXPECT_FALSE(ini.Has("debug", "x"));
}

TEST(IniFileTest, LoadGoesThroughTheDataPathFunnel) {
    platform::TempFolder folder{"ini-"};
    const fs::path dir = folder.Path();
    fs::create_directories(dir / "Cfg");
    std::ofstream(dir / "Cfg" / "Game.INI") << "[debug]\nlog=1\n";
    IniFile ini;
    // The folder is asked for as "cfg" and the file in lower case after a backslash; both map onto
    // "Cfg/Game.INI".
    EXPECT_TRUE(ini.Load((dir / "cfg").string() + "\\game.ini"));
    EXPECT_EQ(ini.GetInt("debug", "log", 0), 1);

    // A missing file: false, and every look-up gives its default.
    EXPECT_FALSE(ini.Load((dir / "none.ini").string()));
    // A failed Load also drops what the previous Load read.
    EXPECT_EQ(ini.GetInt("debug", "log", 5), 5);

    // A device or a file far too large in its place is not read at all.
    fs::create_symlink("/dev/zero", dir / "zero.ini");
    EXPECT_FALSE(ini.Load((dir / "zero.ini").string()));
    // The file starts with a valid log=1, so only its size makes Load fail, and none of it is
    // kept.
    std::ofstream(dir / "huge.ini") << "[debug]\nlog=1\n" << std::string(IniFile::kMaxFileBytes, ';');
    EXPECT_FALSE(ini.Load((dir / "huge.ini").string()));
    EXPECT_EQ(ini.GetInt("debug", "log", 5), 5);
}

}  // namespace
