/*
 * Tests OpenUrl through a recording hook and SpawnDetached for real. The fixture installs
 * RecordingSpawner with SetUrlSpawner and puts the previous spawner back after each test, so
 * OpenUrl's calls land in g_calls and no program starts. The spawn test writes a shell script into
 * a temporary folder, runs it, and reads back what the script saw of its arguments, open files and
 * stdin.
 */
#include "platform/UrlOpener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/testing/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Pairs of (program, argument), one per spawner call; SetUrlSpawner takes a plain function, which
// has nowhere else to keep them.
std::vector<std::pair<std::string, std::string>> g_calls;

bool RecordingSpawner(const std::string& program, const std::string& argument) {
    g_calls.emplace_back(program, argument);
    return true;
}

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        // SetUrlSpawner returns the spawner it replaced; TearDown hands that back, so later tests
        // see the real one.
        mPrevious = SetUrlSpawner(RecordingSpawner);
    }
    void TearDown() override { SetUrlSpawner(mPrevious); }
    UrlSpawner mPrevious = nullptr;
};

TEST_F(UrlOpenerTest, PassesTheTextAsOneArgument) {
    const std::string texts[] = {
        "http://example.com/scores?a=1&b=2",
        "saves/my file.txt",
        "x; rm -rf ~ $(reboot) `id` | cat > y",
        "a-b",
    };
    for (const std::string& t : texts) {
        g_calls.clear();
        // Each text, shell metacharacters and spaces included, must reach xdg-open as exactly one
        // argument, unchanged.
        EXPECT_TRUE(OpenUrl(t));
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].first, "xdg-open");
        EXPECT_EQ(g_calls[0].second, t);
    }
}

TEST_F(UrlOpenerTest, RefusesTextsTheHandlerWouldMisread) {
    // A leading dash would be read as an option; the explicit length 10 keeps the embedded zero
    // byte in the string.
    const std::string refused[] = {"", "-x", "--help", std::string("http://a\0b", 10)};
    for (const std::string& t : refused) EXPECT_FALSE(OpenUrl(t)) << t;
    // Refused texts never reach the spawner at all.
    EXPECT_TRUE(g_calls.empty());
}

// The real spawner, with a stand-in handler that writes down what it got.
TEST(UrlSpawnTest, RunsTheProgramWithOneArgumentAndNoInheritedFiles) {
    platform::TempFolder folder{"spawn-"};
    const fs::path dir = folder.Path();
    fs::path out = dir / "out.txt";
    // Opened without close-on-exec, so the child inherits it unless the spawner closes it; 0 to 2
    // are the standard streams, hence at least 3.
    int leaked = ::open((dir / "held").c_str(), O_CREAT | O_WRONLY, 0600);  // inheritable
    ASSERT_GE(leaked, 3);
    {
        std::ofstream script(dir / "handler");
        // The script records $#, $1, whether the held descriptor is open in its own /proc entry,
        // and whether stdin yields a line; it writes to a .part file and renames it, so out.txt
        // only ever appears complete.
        script << "#!/bin/sh\n"
               << "{ echo \"$#\"; echo \"$1\";"
               << " if [ -e /proc/$$/fd/" << leaked << " ]; then echo open; else echo closed; fi;"
               << " read line && echo stdin-data || echo stdin-empty; } > '" << out.string() << ".part'\n"
               << "mv '" << out.string() << ".part' '" << out.string() << "'\n";
    }
    // owner_all includes execute permission, which the script needs to be run directly.
    fs::permissions(dir / "handler", fs::perms::owner_all);

    // Full of shell syntax: if the argument passed through a shell, the touch would create the
    // file checked below.
    const std::string arg = "a b;$(touch " + (dir / "pwned").string() + ") \"q\" 'z' *";
    ASSERT_TRUE(SpawnDetached((dir / "handler").string(), arg));

    // Wait for the handler to finish (a bound against a hung child, not a timing check).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polling for the renamed file is enough, since it appears only once the script has finished
    // writing.
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    // One argument, byte for byte, no inherited descriptor, and nothing to read on stdin.
    EXPECT_EQ(ss.str(), "1\n" + arg + "\nclosed\nstdin-empty\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));

    // A program that does not exist must be reported as a failed spawn.
    EXPECT_FALSE(SpawnDetached((dir / "no-such-handler").string(), "x"));
    ::close(leaked);
}

}  // namespace
