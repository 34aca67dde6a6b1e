// The program itself, run as a child process: the developer switch "-crash"
// faults through the crash handler, which leaves a readable "crash.txt" in
// the program's folder (and the mark that the next start offers it), and the
// process ends by the fault's signal. A program whose static constructor
// faults before main() leaves its report too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/tests/ProgramFolder.h"

namespace {

namespace fs = std::filesystem;

using gametest::ProgramFolder;

std::string ToHex(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lX", value);
    return text;
}

// Runs the program to its fault: it ends by the fault's signal and leaves a
// report of the access violation, with the mark that the next start offers
// it. The report, or an empty text when there is none.
std::string FaultReport(ProgramFolder& folder, const std::vector<std::string>& arguments) {
    const int status = folder.Run(arguments, 60);
    if (status == -1 || !WIFSIGNALED(status)) {
        ADD_FAILURE() << (status == -1 ? "the program did not end" : "exit status " + std::to_string(status));
        return std::string();
    }
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string report = folder.Read("crash.txt");
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    EXPECT_TRUE(fs::exists(folder.Path() / "crash.pending"));
    return report;
}

}  // namespace

TEST(Program, CrashSwitchLeavesAReadableReport) {
    ProgramFolder folder;
    const std::string report = FaultReport(folder, {"-crash"});
    ASSERT_FALSE(report.empty());
    EXPECT_NE(report.find("platform::FaultNow()"), std::string::npos) << "names the faulting function\n" << report;
    // The switch faults on the main thread, which the application's lines name too.
    const std::string firstLine = report.substr(0, report.find("\r\n"));
    const std::string thread = firstLine.substr(firstLine.rfind(' ') + 1);
    EXPECT_EQ(thread, ToHex(folder.LastPid())) << firstLine;
    EXPECT_NE(report.find("\r\nPrimary ThreadId: " + thread + "\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nProduct: Zelq\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("SDL Ver: "), std::string::npos) << report;
}

// The crash handler is installed before the program's static objects are
// made: a registrar that faults while they are made leaves a report (in the
// folder the program started in, where it still is).
TEST(Program, FaultInAStaticConstructorLeavesAReport) {
    ProgramFolder folder(STATIC_FAULT_PROGRAM);
    const std::string report = FaultReport(folder, {});
    ASSERT_FALSE(report.empty());
    EXPECT_NE(report.find("FaultingRegistrar"), std::string::npos) << "names the static constructor\n" << report;
}
