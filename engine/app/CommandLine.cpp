/*
 * Turns argument strings into CommandOption name and value pairs and folds them, in order, into
 * one CommandLine's flags, stopping at the first unknown name. Parse(argc, argv) skips the program
 * name and reads a null entry as an empty string before handing the vector to the other Parse.
 * ResolveDemoFileName maps the DemoName that the options chose to a file name, and only there is
 * the numbered-demo rotation called.
 */
#include "engine/app/CommandLine.h"

#include <algorithm>
#include <climits>

#include "engine/app/NumberedDemos.h"

namespace Brisk {

namespace {

// A decimal number as the C library's atoi reads one: leading blanks, a sign,
// digits up to the first other character; no digits give 0. Clamped to int.
int DecimalValue(const std::string& text) {
    // Traced: " -42x" skips the blank, takes the minus sign, reads 42 and stops at 'x', giving
    // -42; "abc" gives 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), (long long)INT_MAX + 1);
    return int(std::clamp(negative ? -value : value, (long long)INT_MIN, (long long)INT_MAX));
}

}  // namespace

// Every quote is dropped and every '=' switches to the value and is itself dropped, so
// "-demofile=a=b" gives the value "ab", and a bare "-recnum" gives an empty value.
CommandOption CommandLine::ParseArgument(const std::string& argument) {
    CommandOption option;
    bool inValue = false;
    for (char c : argument) {
        if (c == '"') continue;
        if (c == '=') {
            inValue = true;
            continue;
        }
        (inValue ? option.value : option.name) += c;
    }
    return option;
}

// Parsing stops at the first unknown option, so anything after it is never applied.
CommandLine CommandLine::Parse(const std::vector<std::string>& arguments) {
    CommandLine result;
    for (const std::string& argument : arguments)
        if (!result.Apply(ParseArgument(argument))) break;
    return result;
}

CommandLine CommandLine::Parse(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return Parse(arguments);
}

// The option is stored before it is checked, so an unknown one ends up as the last entry in
// options.
bool CommandLine::Apply(const CommandOption& option) {
    options.push_back(option);
    if (ApplyKnown(option)) return true;
    invalid = true;
    invalidName = option.name;
    return false;
}

bool CommandLine::ApplyKnown(const CommandOption& o) {
    // Each of -play and -record clears the other, so whichever comes later wins; neither one
    // touches demoName.
    if (o.name == "-play") {
        playing = true;
        recording = false;
    } else if (o.name == "-recnum") {
        // "-recnum=3" keeps 3 demos; "-recnum", "-recnum=0" and "-recnum=x" all keep 5.
        const int n = DecimalValue(o.value);
        numberedCount = n > 0 ? n : 5;
        demoName = DemoName::RecordNumbered;
        recording = true;
        playing = false;
    } else if (o.name == "-playnum") {
        // "-playnum=4" skips 3 newer demos; "-playnum=1", an empty value or a negative one all
        // give 0.
        numberedCount = std::max(DecimalValue(o.value) - 1, 0);
        demoName = DemoName::PlayNumbered;
        playing = true;
        recording = false;
    } else if (o.name == "-record") {
        recording = true;
        playing = false;
    } else if (o.name == "-demofile") {
        demoName = DemoName::Given;
        demoFileName = o.value;
    } else if (o.name == "-crash") {
        crash = true;
    } else if (o.name == "-screensaver") {
        screensaver = true;
    } else {
        return false;
    }
    return true;
}

std::string CommandLine::ResolveDemoFileName(const std::string& folder, const std::string& baseName,
                                             const std::string& currentName, std::string* error) const {
    if (error) error->clear();
    switch (demoName) {
    case DemoName::Given: return demoFileName;
    case DemoName::RecordNumbered:
        // The 1LL and the long long cast keep the sum and difference in at least long long before
        // they reach NumberedDemoName.
        return NumberedDemoName(baseName, RotateNumberedDemos(folder, baseName, numberedCount, true, error) + 1LL);
    case DemoName::PlayNumbered:
        return NumberedDemoName(baseName,
                                RotateNumberedDemos(folder, baseName, numberedCount, false, error) - (long long)numberedCount);
    case DemoName::Default: break;
    }
    // With DemoName::Default the caller's current name is kept.
    return currentName;
}

}  // namespace Brisk
