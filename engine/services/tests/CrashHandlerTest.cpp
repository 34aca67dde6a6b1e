// Real faults, each in a child process of its own: the child installs the
// handler and faults; the test reads what the child left behind. A child
// that has not ended after a generous time is killed and the test fails: the
// handler must never leave a process hanging.
//
// The handler takes the fault signals over from the address sanitizer of
// the test build (it lets a program install its own handlers).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/app/Demo.h"
#include "engine/services/CrashHandler.h"
#include "engine/services/CrashReport.h"
#include "engine/services/tests/DemoTickHost.h"
#include "engine/audio/tests/AudioFixtures.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/TempFolder.h"
#include "platform/FaultSignals.h"

namespace crashtest {

int* volatile gNowhere = nullptr;
volatile int gZero = 0;
volatile int gNeverDeep = -1;

__attribute__((noinline, no_sanitize("null"))) void WriteThroughNull(int* where) {
    *where = 1;
    asm volatile("" ::: "memory");
}

__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) int DivideByZero(int x) { return x / gZero; }

__attribute__((noinline)) int RecurseForever(int depth) {
    volatile char frame[512];
    frame[depth % 512] = static_cast<char>(depth);
    if (depth == gNeverDeep) return 0;
    return RecurseForever(depth + 1) + frame[0];
}

void PreviousHandler(int) {}

// Registered before the handler is installed, so that it runs after the
// handler's own steps at exit: ends the process telling whether the
// handler that was there before is back.
void CheckPreviousHandlerAtExit() {
    struct sigaction now {};
    sigaction(SIGSEGV, nullptr, &now);
    _exit(now.sa_handler == PreviousHandler ? 3 : 4);
}

}  // namespace crashtest

namespace Brisk {
namespace {

using audiotest::ReadFile;

std::string Hex(long value) {
    std::ostringstream s;
    s << std::uppercase << std::hex << value;
    return s.str();
}

// The application as the crash handler sees it.
struct TestHost : CrashHost {
    std::atomic<bool> hidden{false};
    Demo* demo = nullptr;
    bool hangInSave = false;

    void HideForCrash() override { hidden = true; }
    bool FillCrashInfo(CrashInfo& info) override {
        CrashInfo::Set(info.productName, "Zelq");
        CrashInfo::Set(info.productVersion, "1.02");
        CrashInfo::Set(info.libraryVersions, "Test Ver: 1.0\r\n");
        info.secondsLoaded = 61;
        info.fullscreen = true;
        info.primaryThreadId = getpid();
        return true;
    }
    void SaveDemoForCrash() override {
        if (hidden) std::ofstream("hidden-before-save");
        if (hangInSave)
            for (;;) pause();
        if (demo) {
            demo->RecordFiller();
            demo->SaveDemoFile();
        }
    }
};

using platform::ChildEnd;

// Runs `body` in a child process in the current directory and waits for it
// (a minute at most: the handler must never leave a process hanging).
ChildEnd RunChild(const std::function<void()>& body) {
    return platform::RunInChild([&] {
        body();
        return 0;  // no fault: the test sees a normal end
    });
}

class CrashHandlerTest : public ::testing::Test {
protected:
    // Runs `fault` in a child that has the handler and a host, and returns
    // "crash.txt"; `expectedSignal` must end the child.
    std::string CrashChild(const std::function<void()>& fault, int expectedSignal, TestHost* host = nullptr,
                           unsigned watchdog = 5) {
        const ChildEnd end = RunChild([&] {
            CrashHandler::Install();
            CrashHandler::SetWatchdogSeconds(watchdog);
            CrashHandler::SetHost(host);
            fault();
        });
        EXPECT_FALSE(end.hung) << end.text;
        EXPECT_EQ(end.signal, expectedSignal) << end.text;
        childPid = end.pid;
        return ReadFile("crash.txt");
    }

    platform::TempFolder folder{"brisk-crash-", platform::TempFolder::kEnter};
    pid_t childPid = -1;
};

// The developer switch on the main thread, with an application: the report
// names the switch's function, the main thread and the application's lines,
// and the next start is offered it.
TEST_F(CrashHandlerTest, TheCrashSwitchWritesAReportNamingItsFunction) {
    TestHost host;
    std::string report = CrashChild([] { CrashHandler::Crash(); }, SIGSEGV, &host);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    const std::string firstLine = report.substr(0, report.find("\r\n"));
    const std::string thread = firstLine.substr(firstLine.rfind(' ') + 1);
    EXPECT_EQ(thread, Hex(childPid)) << "the main thread";
    EXPECT_EQ(report.find("Module: engine_services_tests\r\nLogical Address: 000"), firstLine.size() + 2) << report;
    const size_t faultNow = report.find(" platform::FaultNow()+");
    ASSERT_NE(faultNow, std::string::npos) << report;
    // "<frame> <pc> <function>+<displacement>", then the words at the frame.
    const size_t lineStart = report.rfind("\r\n", faultNow) + 2;
    EXPECT_EQ(faultNow - lineStart, 33u) << report.substr(lineStart, 80);
    EXPECT_EQ(report.compare(report.find("\r\n", faultNow) + 2, 8, "Params: "), 0) << report;
    EXPECT_NE(report.find("TheCrashSwitchWritesAReportNamingItsFunction"), std::string::npos) << "its caller";
    EXPECT_EQ(report.find("OnFault"), std::string::npos) << "the handler's own frames are left out";
    EXPECT_NE(report.find("\r\nSystem Ver: Linux "), std::string::npos);
    EXPECT_NE(report.find("Test Ver: 1.0\r\n\r\nProduct: Zelq\r\nVersion: 1.02\r\nTime Loaded: 00:01:01\r\n"
                          "Fullscreen: Yes\r\nPrimary ThreadId: " + thread + "\r\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("\r\r"), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 4), "\r\n\r\n");
    EXPECT_TRUE(std::ifstream("hidden-before-save").good()) << "the application hid first";

    std::string offered;
    ASSERT_TRUE(CrashHandler::TakePendingReport(folder.Text(), offered));
    EXPECT_EQ(offered, report);
}

// The signal handlers that were in place before come back when the program ends.
TEST_F(CrashHandlerTest, ThePreviousHandlersComeBackAtExit) {
    const ChildEnd end = RunChild([] {
        signal(SIGSEGV, crashtest::PreviousHandler);
        std::atexit(crashtest::CheckPreviousHandlerAtExit);
        CrashHandler::Install();
        struct sigaction now {};
        sigaction(SIGSEGV, nullptr, &now);
        if (now.sa_handler == crashtest::PreviousHandler) _exit(5);  // not taken over at all
        std::exit(0);
    });
    ASSERT_TRUE(end.exited) << end.text;
    EXPECT_EQ(end.code, 3);
}

TEST_F(CrashHandlerTest, FaultsOnOtherThreadsAndOfOtherKindsAreNamed) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        int signal;
        const char* exception;
        const char* function;
    } cases[] = {
        {"worker thread",
         [] {
             std::thread worker([] {
                 platform::SignalStack stack;
                 crashtest::WriteThroughNull(crashtest::gNowhere);
             });
             worker.join();
         },
         SIGSEGV, "Exception: Access Violation (code 0xc0000005)", " crashtest::WriteThroughNull(int*)+"},
        {"stack overflow", [] { crashtest::RecurseForever(0); }, SIGSEGV,
         "Exception: Stack Overflow (code 0xc00000fd)", " crashtest::RecurseForever(int)+"},
        {"integer division", [] { crashtest::DivideByZero(7); }, SIGFPE,
         "Exception: Integer Divide by Zero (code 0xc0000094)", " crashtest::DivideByZero(int)+"},
        {"abort", [] { std::abort(); }, SIGABRT, "Unknown exception: (code 0x40000015)", " abort+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove("crash.txt");
        const std::string report = CrashChild(c.fault, c.signal);
        EXPECT_EQ(report.rfind(c.exception, 0), 0u) << report;
        EXPECT_NE(report.find(c.function), std::string::npos) << report;
        EXPECT_EQ(report.find("Product:"), std::string::npos) << "no application, no lines of its own";
        const std::string firstLine = report.substr(0, report.find("\r\n"));
        const bool onMainThread = std::string(c.name) != "worker thread";
        EXPECT_EQ(firstLine.substr(firstLine.rfind(' ') + 1) == Hex(childPid), onMainThread) << firstLine;
    }
}

// The first fault is reported; the other thread waits until the process ends.
TEST_F(CrashHandlerTest, TwoThreadsFaultingTogetherGiveOneReport) {
    std::string report = CrashChild(
        [] {
            std::atomic<bool> go{false};
            auto fault = [&go] {
                platform::SignalStack stack;
                while (!go) {
                }
                crashtest::WriteThroughNull(crashtest::gNowhere);
            };
            std::thread a(fault), b(fault);
            go = true;
            a.join();
            b.join();
        },
        SIGSEGV);
    size_t reports = 0;
    for (size_t at = report.find("Exception:"); at != std::string::npos; at = report.find("Exception:", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << report;
    EXPECT_NE(report.find(" crashtest::WriteThroughNull(int*)+"), std::string::npos) << report;
}

// Saving the demo runs after the report is on disk; should it hang (a
// broken heap, say), the watchdog ends the process and the report stays.
TEST_F(CrashHandlerTest, AHangingSaveIsEndedByTheWatchdogAndTheReportStays) {
    TestHost host;
    host.hangInSave = true;
    const std::string report = CrashChild([] { CrashHandler::Crash(); }, SIGALRM, &host, 1);
    EXPECT_EQ(report.rfind("Exception: Access Violation", 0), 0u) << report;
    // Written before the names were made readable.
    EXPECT_NE(report.find(" _ZN5Brisk12CrashHandler5CrashEv+"), std::string::npos) << report;
}

// A demo being recorded is closed with a filler record at the current
// update and saved, and can be played.
TEST_F(CrashHandlerTest, ADemoBeingRecordedIsSavedWithAClosingRecord) {
    demotest::TickHost ticks;
    Demo demo(ticks);
    demo.SetProductVersion("1.02");
    demo.SetDemoFileName("crash.dmo");
    demo.SetRecording(true);
    std::string reply = "scores";
    ticks.count = 4;
    demo.RecordHttpResult(9, 0, reply);
    ticks.count = 40;
    TestHost host;
    host.demo = &demo;
    CrashChild([] { CrashHandler::Crash(); }, SIGSEGV, &host);

    // The same recording made here, closed the same way.
    demotest::TickHost expectedTicks;
    Demo expected(expectedTicks);
    expected.SetProductVersion("1.02");
    expected.SetRecording(true);
    expectedTicks.count = 4;
    expected.RecordHttpResult(9, 0, reply);
    expectedTicks.count = 40;
    const std::string withoutFiller = expected.DemoFileBytes();
    expected.RecordFiller();
    const std::string saved = ReadFile("crash.dmo");
    EXPECT_EQ(saved, expected.DemoFileBytes());
    EXPECT_NE(saved, withoutFiller);

    demotest::TickHost playTicks;
    Demo playing(playTicks);
    playing.SetProductVersion("1.02");
    playing.SetPlaying(true);
    std::string error;
    ASSERT_TRUE(playing.LoadDemoBytes(saved, error)) << error;
    EXPECT_EQ(playing.DemoLength(), 40);
}

}  // namespace
}  // namespace Brisk
