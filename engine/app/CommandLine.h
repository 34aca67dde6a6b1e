#pragma once
// The program's command-line options. Each argument is one option: a name,
// optionally "=" and a value. Double quotes are dropped (a quoted stretch may
// hold blanks); an "=" starts the value wherever it stands, so a value cannot
// hold one. Options are applied in their order, a later one overriding an
// earlier one:
//
//   -play            play the demo
//   -record          record a demo
//   -recnum[=N]      record to the next numbered demo, keeping N (5 when
//                    empty or not above 0)
//   -playnum[=N]     play the N-th newest numbered demo (the newest for 1 or less)
//   -demofile=NAME   the demo file to record or play
//   -screensaver     screen-saver mode (no single-instance check)
//   -crash           a developer switch: fault at once, as an unhandled fault
//
// Any other name, the empty one included, ends the program with
// "Invalid Command Line Param: <name>"; the options after it are not applied.
//
// Parsing has no side effects: the numbered demo is resolved (and the oldest
// one deleted) by ResolveDemoFileName, which the application calls after the
// single-instance check, in the program's folder.
#include <string>
#include <vector>

namespace Brisk {

struct CommandOption {
    std::string name;
    std::string value;
    bool operator==(const CommandOption& o) const { return name == o.name && value == o.value; }
};

class CommandLine {
public:
    static constexpr const char* kInvalidParam = "Invalid Command Line Param: ";

    // Which demo file the options chose.
    enum class DemoName { Default, Given, RecordNumbered, PlayNumbered };

    // One argument as an option.
    static CommandOption ParseArgument(const std::string& argument);
    // The arguments after the program name.
    static CommandLine Parse(const std::vector<std::string>& arguments);
    static CommandLine Parse(int argc, const char* const* argv);

    // Applies one more option after those so far. False, with `invalid` and
    // `invalidName` set, when it is not known.
    bool Apply(const CommandOption& option);

    // The options in their order, up to and including an invalid one.
    std::vector<CommandOption> options;
    // An option was not known: the program must end with ErrorText().
    bool invalid = false;
    std::string invalidName;
    std::string ErrorText() const { return kInvalidParam + invalidName; }

    bool playing = false;
    bool recording = false;
    bool screensaver = false;  // set before any invalid option, so its message goes to the error log
    bool crash = false;

    DemoName demoName = DemoName::Default;
    std::string demoFileName;  // DemoName::Given
    // RecordNumbered: how many numbered demos to keep (5 when the value was
    // empty or not above 0). PlayNumbered: how many newer ones to skip (N - 1, at least 0).
    int numberedCount = 0;

    // The demo file to use, relative to `folder`: `currentName` unless the
    // options chose one. A numbered recording deletes the oldest numbered demo
    // there when `numberedCount` of them exist (Rotate in NumberedDemos.h).
    std::string ResolveDemoFileName(const std::string& folder, const std::string& baseName,
                                    const std::string& currentName, std::string* error = nullptr) const;

private:
    bool ApplyKnown(const CommandOption& option);
};

}  // namespace Brisk
