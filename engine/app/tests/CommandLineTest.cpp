/*
 * Tests how command-line words become options, how those options set the program's flags and
 * demo-name choice, and how numbered demo names are resolved inside a folder. Parse turns the
 * arguments into a CommandLine whose flags and demo fields come from the options in order.
 * ResolveDemoFileName is a separate later step: it reads the folder, picks a name and may delete
 * old numbered files, while Parse itself leaves files alone. Each file case runs in its own fresh
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/app/CommandLine.h"
#include "engine/app/NumberedDemos.h"
#include "platform/testing/TempFolder.h"

namespace Brisk {
namespace {

using Name = CommandLine::DemoName;

// ParseArgument splits at "=" into a name and a value and strips surrounding quotes from the value
// or the whole word; further "=" signs are dropped from the value, so "-demofile=a=b.dmo" yields
// "ab.dmo".
TEST(CommandLine, ArgumentsAsOptions) {
    struct Case {
        const char* argument;
        const char* name;
        const char* value;
    } cases[] = {
        {"-play", "-play", ""},
        {"-demofile=my demo.dmo", "-demofile", "my demo.dmo"},  // as the shell hands it over
        {"-demofile=\"my demo.dmo\"", "-demofile", "my demo.dmo"},
        {"\"-demofile=a b.dmo\"", "-demofile", "a b.dmo"},
        {"-recnum=", "-recnum", ""},
        {"-demofile=a=b.dmo", "-demofile", "ab.dmo"},  // "=" never stays in a value
        {"", "", ""},
        {"\"\"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandLine::ParseArgument(c.argument), (CommandOption{c.name, c.value})) << c.argument;
    }
}

// Options apply left to right and later ones win, so "-record -play" ends with playing only. A bad
// option marks the line invalid, names itself in the error, and stops the rest: "-screensaver
// -Play -record" keeps the screensaver but never records. Names are case-sensitive, and an empty
// word is bad too. "-recnum" with no value or a negative one counts 5, while "-playnum=2" stores 1
// and a bare "-playnum" stores 0. "-demofile" after "-recnum=3" makes the name Given but keeps the
// count of 3.
TEST(CommandLine, OptionsAppliedInOrder) {
    struct Case {
        std::vector<std::string> args;
        bool invalid;
        std::string error;
        bool playing, recording, screensaver, crash;
        Name demoName;
        std::string file;
        int count;
    } cases[] = {
        {{}, false, "", false, false, false, false, Name::Default, "", 0},
        {{"-record", "-play"}, false, "", true, false, false, false, Name::Default, "", 0},
        {{"-play", "-record"}, false, "", false, true, false, false, Name::Default, "", 0},
        {{"-play", "-demofile=\"a b.dmo\""}, false, "", true, false, false, false, Name::Given, "a b.dmo", 0},
        {{"-demofile=a b.dmo", "-play"}, false, "", true, false, false, false, Name::Given, "a b.dmo", 0},
        {{"-demofile="}, false, "", false, false, false, false, Name::Given, "", 0},
        {{"-recnum=3"}, false, "", false, true, false, false, Name::RecordNumbered, "", 3},
        {{"-recnum"}, false, "", false, true, false, false, Name::RecordNumbered, "", 5},
        {{"-recnum=-2"}, false, "", false, true, false, false, Name::RecordNumbered, "", 5},
        {{"-playnum=2"}, false, "", true, false, false, false, Name::PlayNumbered, "", 1},
        {{"-playnum"}, false, "", true, false, false, false, Name::PlayNumbered, "", 0},
        {{"-recnum=3", "-demofile=x.dmo"}, false, "", false, true, false, false, Name::Given, "x.dmo", 3},
        {{"-screensaver", "-crash"}, false, "", false, false, true, true, Name::Default, "", 0},
        {{"-screensaver", "-Play", "-record"}, true, "Invalid Command Line Param: -Play", false, false, true, false,
         Name::Default, "", 0},
        {{"-play", ""}, true, "Invalid Command Line Param: ", true, false, false, false, Name::Default, "", 0},
        {{"--play"}, true, "Invalid Command Line Param: --play", false, false, false, false, Name::Default, "", 0},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args) label += "[" + a + "]";
        const CommandLine cl = CommandLine::Parse(c.args);
        EXPECT_EQ(cl.invalid, c.invalid) << label;
        // The error text only has meaning when the line is invalid.
        if (c.invalid) {
            EXPECT_EQ(cl.ErrorText(), c.error) << label;
        }
        EXPECT_EQ(cl.playing, c.playing) << label;
        EXPECT_EQ(cl.recording, c.recording) << label;
        EXPECT_EQ(cl.screensaver, c.screensaver) << label;
        EXPECT_EQ(cl.crash, c.crash) << label;
        EXPECT_EQ(cl.demoName, c.demoName) << label;
        // The file name is compared only for a given name, and the count only for the numbered
        // kinds.
        if (c.demoName == Name::Given) {
            EXPECT_EQ(cl.demoFileName, c.file) << label;
        }
        if (c.demoName == Name::RecordNumbered || c.demoName == Name::PlayNumbered) {
            EXPECT_EQ(cl.numberedCount, c.count) << label;
        }
    }
    // With the argc/argv form, argv[0] is the program name and is skipped, leaving two options.
    const char* argv[] = {"zelq", "-playnum=3", "-demofile=x"};
    EXPECT_EQ(CommandLine::Parse(3, argv).options.size(), 2u) << "the program name is not an option";
}

// A set of bare file names, so the comparison ignores directory order.
std::set<std::string> Files(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Numbered demos in a folder: the name chosen and the files left.
TEST(CommandLine, NumberedDemosRotateInTheGivenFolder) {
    // Recording picks one above the highest number, or 1 if there is none, then deletes the lowest
    // until count minus one old files remain: with 4, 5 and 6 and a count of 3, 4 goes and 7 is
    // chosen. Playing counts back from the newest, so "-playnum=2" with 4 to 7 picks 6. With no
    // files, playing yields "briskapp-1.dmo". Names with extra characters, leading zeros, a sign,
    // the wrong case or a number too big to read are neither counted nor deleted.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> present;
        std::string chosen;
        std::set<std::string> left;
    } cases[] = {
        {"recnum 3 with 4, 5, 6", {"-recnum=3"}, {"briskapp4.dmo", "briskapp5.dmo", "briskapp6.dmo"},
         "briskapp7.dmo", {"briskapp5.dmo", "briskapp6.dmo"}},
        {"recnum 3 with 5, 6", {"-recnum=3"}, {"briskapp5.dmo", "briskapp6.dmo"}, "briskapp7.dmo",
         {"briskapp5.dmo", "briskapp6.dmo"}},
        {"recnum 3 with none", {"-recnum=3"}, {}, "briskapp1.dmo", {}},
        {"playnum 2 with 4..7", {"-playnum=2"},
         {"briskapp4.dmo", "briskapp5.dmo", "briskapp6.dmo", "briskapp7.dmo"}, "briskapp6.dmo",
         {"briskapp4.dmo", "briskapp5.dmo", "briskapp6.dmo", "briskapp7.dmo"}},
        {"playnum 1 is the newest", {"-playnum=1"}, {"briskapp4.dmo", "briskapp9.dmo"}, "briskapp9.dmo",
         {"briskapp4.dmo", "briskapp9.dmo"}},
        {"playnum 2 with none", {"-playnum=2"}, {}, "briskapp-1.dmo", {}},
        // Only exact numbered names count, and only they are ever deleted.
        {"other names are left alone", {"-recnum=1"},
         {"briskapp5x.dmo", "briskapp-3.dmo", "briskapp05.dmo", "briskapp.dmo", "briskapp99999999999.dmo",
          "Briskapp1.dmo", "briskapp2.dmo"},
         "briskapp3.dmo",
         {"briskapp5x.dmo", "briskapp-3.dmo", "briskapp05.dmo", "briskapp.dmo", "briskapp99999999999.dmo",
          "Briskapp1.dmo"}},
        {"a given name wins", {"-demofile=mine.dmo"}, {"briskapp1.dmo"}, "mine.dmo", {"briskapp1.dmo"}},
        {"no demo option", {"-play"}, {}, "briskapp.dmo", {}},
    };
    for (const Case& c : cases) {
        platform::TempFolder folder("numbered_demos_");
        for (const std::string& f : c.present) std::ofstream(folder.Path() / f) << "x";
        std::string error;
        const CommandLine cl = CommandLine::Parse(c.args);
        // In every case the error text must stay empty.
        EXPECT_EQ(cl.ResolveDemoFileName(folder.Path().string(), "briskapp", "briskapp.dmo", &error), c.chosen)
            << c.name;
        EXPECT_EQ(error, "") << c.name;
        EXPECT_EQ(Files(folder.Path()), c.left) << c.name;
    }
}

TEST(CommandLine, ParsingTouchesNoFiles) {
    platform::TempFolder folder("numbered_demos_");
    for (int i = 1; i <= 3; ++i) std::ofstream(folder.Path() / NumberedDemoName("briskapp", i)) << "x";
    const std::string cwd = std::filesystem::current_path().string();
    // The folder becomes the working directory so that a parse which touched files would delete
    // numbered demos here.
    std::filesystem::current_path(folder.Path());
    const CommandLine cl = CommandLine::Parse(std::vector<std::string>{"-recnum=1"});
    // The old working directory comes back before the checks, so a failed check cannot leave it
    // changed for later tests.
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(cl.recording);
    // All three files survive, so "-recnum=1" only sets flags during parsing.
    EXPECT_EQ(Files(folder.Path()).size(), 3u);
}

}  // namespace
}  // namespace Brisk
