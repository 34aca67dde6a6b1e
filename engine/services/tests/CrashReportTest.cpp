/*
 * Tests the crash report text, the map-file resolver and the crash file handling. The helpers in
 * reporttest build stack snapshots from real frames of this program: a fake fault address inside
 * FaultingPlace, a frame-pointer chain, and a backtrace taken inside a ten-argument function. The
 * tests then check the exact text that CrashReport produces, with CRLF line ends. The MapFile
 * tests parse one shared map text, kMap, and rewrite segment:offset addresses in place. The
 * CrashHandler test runs in a temporary working directory, where crash.txt and the pending marker
 * are created.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/services/CrashHandler.h"
#include "engine/services/CrashReport.h"
#include "engine/services/MapFile.h"
#include "engine/audio/tests/AudioFixtures.h"
#include "platform/testing/TempFolder.h"
#include "platform/CodeAddress.h"

namespace reporttest {

// Being noinline gives this function its own address, so the tests can use that address plus a few
// bytes as a fault address inside it and expect the report to name it.
__attribute__((noinline)) int FaultingPlace(int x) { return x * 7 + 3; }

// The frame-pointer lines as seen from two frames of our own.
__attribute__((noinline)) std::string ChainFromHere(uintptr_t pc) {
    Brisk::CrashSnapshot s;
    // Only rip and rbp are set and frameCount is left as constructed, so StackLines has no walk
    // and must follow the saved frame-pointer chain starting at this frame.
    s.fault.registers.rip = pc;
    s.fault.registers.rbp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    char buffer[8192];
    platform::FixedText t(buffer, sizeof buffer);
    Brisk::CrashReport::StackLines(t, s, false);
    // rbp is appended in decimal after "|" so the test can rebuild the expected first line with
    // std::stoull.
    return std::string(t.Data(), t.Size()) + "|" + std::to_string(s.fault.registers.rbp);
}

__attribute__((noinline)) std::string CallChainFromHere(uintptr_t pc) {
    std::string lines = ChainFromHere(pc);
    asm volatile("" ::: "memory");  // not a tail call: this frame stays on the chain
    return lines;
}

// The stack lines as seen from a function whose last four arguments are
// passed on the stack, at its frame address; then "|" and the start of its
// own line.
std::string gStackFromHere;
// The ten longs put the first six arguments in registers and the last four, w1..w4, on the
// caller's stack under the x86-64 System V convention. noclone keeps the symbol name that the test
// matches.
__attribute__((noinline, noclone)) void StackFromHere(long a1, long a2, long a3, long a4, long a5, long a6, long w1,
                                                      long w2, long w3, long w4) {
    // The empty asm statements with register inputs keep every argument in use, so the compiler
    // cannot drop the parameters.
    asm volatile("" ::"r"(a1), "r"(a2), "r"(a3), "r"(a4), "r"(a5), "r"(a6) : "memory");
    asm volatile("" ::"r"(w1), "r"(w2), "r"(w3), "r"(w4) : "memory");
    Brisk::CrashSnapshot s;
    // The walk starts in this function, so frames[0] is this function's own frame. rip is then set
    // to it, which makes that frame the faulting one.
    s.frameCount = platform::CaptureBacktrace(s.frames, s.frameAddresses, Brisk::CrashSnapshot::kMaxFrames);
    s.fault.registers.rip = s.frames[0];
    // At 64 KiB the buffer is kept static so it does not enlarge this function's stack frame.
    static char buffer[64 * 1024];
    platform::FixedText t(buffer, sizeof buffer);
    Brisk::CrashReport::StackLines(t, s, true);
    char first[64];
    // The expected start of the first line is the frame address and then the pc, each as 16
    // uppercase hex digits followed by a space.
    std::snprintf(first, sizeof first, "%016lX %016lX ", static_cast<unsigned long>(s.frameAddresses[0]),
                  static_cast<unsigned long>(s.frames[0]));
    gStackFromHere = std::string(first) + "|" + std::string(t.Data(), t.Size());
}

}  // namespace reporttest

namespace Brisk {
namespace {

using audiotest::ReadFile;

using platform::FaultKind;
using platform::FixedText;

// Copies exactly Size() bytes, so the comparison does not depend on a terminating NUL.
std::string Text(const FixedText& t) { return std::string(t.Data(), t.Size()); }

// Each known code is printed by name. The address is padded to 16 hex digits, for example
// 0x5555DEADBEEF becomes 00005555DEADBEEF, and the thread is printed in uppercase hex. A code with
// no name switches the line to the "Unknown exception:" form.
TEST(CrashReportTest, ExceptionLinesNameKnownCodesAndShowUnknownOnes) {
    struct Case {
        uint32_t code;
        const char* line;
    } cases[] = {
        {CrashReport::ExceptionCode(FaultKind::AccessViolation),
         "Exception: Access Violation (code 0xc0000005) at address 00005555DEADBEEF in thread 1A2B\r\n"},
        {CrashReport::ExceptionCode(FaultKind::StackOverflow),
         "Exception: Stack Overflow (code 0xc00000fd) at address 00005555DEADBEEF in thread 1A2B\r\n"},
        {CrashReport::ExceptionCode(FaultKind::IntegerDivide),
         "Exception: Integer Divide by Zero (code 0xc0000094) at address 00005555DEADBEEF in thread 1A2B\r\n"},
        {0x80000004, "Exception: Single step (code 0x80000004) at address 00005555DEADBEEF in thread 1A2B\r\n"},
        {0, "Exception: Wait 0 (code 0x0) at address 00005555DEADBEEF in thread 1A2B\r\n"},
        {0x12345678, "Unknown exception: (code 0x12345678) at address 00005555DEADBEEF in thread 1A2B\r\n"},
        {CrashReport::ExceptionCode(FaultKind::Abort),
         "Unknown exception: (code 0x40000015) at address 00005555DEADBEEF in thread 1A2B\r\n"},
    };
    for (const Case& c : cases) {
        char buffer[256];
        FixedText t(buffer, sizeof buffer);
        CrashReport::ExceptionLine(t, c.code, 0x5555DEADBEEF, 0x1A2B);
        EXPECT_EQ(Text(t), c.line);
    }
}

TEST(CrashReportTest, RegistersAndApplicationLinesKeepTheirShapes) {
    platform::CpuRegisters r;
    r.rax = 1, r.rbx = 2, r.rcx = 3, r.rdx = 4, r.rsi = 5, r.rdi = 6;
    r.r8 = 8, r.r9 = 9, r.r10 = 10, r.r11 = 11, r.r12 = 12, r.r13 = 13, r.r14 = 14, r.r15 = 15;
    r.rip = 0x401000, r.rsp = 0x7FFC0000, r.rbp = 0x7FFC0040, r.flags = 0x10246;
    r.cs = 0x33, r.ss = 0x2B, r.fs = 0, r.gs = 0;
    char buffer[1024];
    FixedText t(buffer, sizeof buffer);
    // The expected text fixes the exact spacing, including the two spaces before RBP.
    CrashReport::RegisterLines(t, r);
    EXPECT_EQ(Text(t),
              "RAX:0000000000000001 RBX:0000000000000002 RCX:0000000000000003 RDX:0000000000000004 "
              "RSI:0000000000000005 RDI:0000000000000006\r\n"
              "R8:0000000000000008 R9:0000000000000009 R10:000000000000000A R11:000000000000000B\r\n"
              "R12:000000000000000C R13:000000000000000D R14:000000000000000E R15:000000000000000F\r\n"
              "RIP:0000000000401000 RSP:000000007FFC0000  RBP:000000007FFC0040\r\n"
              "CS:0033 SS:002B FS:0000 GS:0000\r\n"
              "Flags:00010246\r\n");

    CrashInfo info;
    CrashInfo::Set(info.productName, "Zelq");
    CrashInfo::Set(info.productVersion, "1.02");
    // 3723 seconds is 1 h, 2 min and 3 s, which prints as "Time Loaded: 01:02:03".
    info.secondsLoaded = 3723;
    info.primaryThreadId = 0xBEEF;
    t.Clear();
    CrashReport::CrashInfoLines(t, info);
    EXPECT_EQ(Text(t), "Product: Zelq\r\nVersion: 1.02\r\nTime Loaded: 01:02:03\r\nFullscreen: No\r\n"
                       "Primary ThreadId: BEEF\r\n");
    char small[4];
    // Set truncates to fit the array and keeps room for the terminator, so 4 bytes hold "abc".
    CrashInfo::Set(small, "abcdef");
    EXPECT_STREQ(small, "abc");
}

// A report built from a fault "at" a function of this program: the walk's
// frames before the faulting one (the handler's own) are left out.
TEST(CrashReportTest, AWholeReportNamesTheFaultingFunctionAndItsModule) {
    // The +4 gives a pc inside FaultingPlace, which the report should show as "+4".
    const auto place = reinterpret_cast<uintptr_t>(&reporttest::FaultingPlace) + 4;
    CrashSnapshot s;
    s.fault.kind = FaultKind::AccessViolation;
    s.fault.threadId = 0x77;
    s.fault.registers.rip = place;
    // The capture fills the arrays from index 2 and the count is raised by 2, so slots 0 and 1 can
    // be filled by hand: a handler frame first, then the faulting frame.
    s.frameCount = platform::CaptureBacktrace(s.frames + 2, s.frameAddresses + 2, CrashSnapshot::kMaxFrames - 2) + 2;
    s.frames[0] = reinterpret_cast<uintptr_t>(&platform::DescribeSystem);  // a frame of the handler
    s.frames[1] = place;
    const uint64_t words[4] = {0x11, 0x22, 0x33, 0xFEDCBA9876543210};
    // The faulting frame's address points at these four words, so its Params line must print them
    // as 0x11, 0x22, 0x33 and 0xFEDCBA9876543210.
    s.frameAddresses[1] = reinterpret_cast<uintptr_t>(words);

    CrashInfo info;
    CrashInfo::Set(info.productName, "Zelq");
    CrashInfo::Set(info.libraryVersions, "Test Ver: 3.1\r\n");
    static char buffer[64 * 1024];
    FixedText t(buffer, sizeof buffer);
    CrashReport::Build(t, s, &info, "Linux 6.1 #1 x86_64", true);
    const std::string report = Text(t);

    platform::CodeLocation where;
    // The logical address in the report comes from DescribeCode's segment and offset, so the
    // expected text is built from the same call.
    ASSERT_TRUE(platform::DescribeCode(place, where));
    char expectedHead[512];
    std::snprintf(expectedHead, sizeof expectedHead,
                  "Exception: Access Violation (code 0xc0000005) at address %016lX in thread 77\r\n"
                  "Module: engine_services_tests\r\nLogical Address: %04X:%08lX\r\n\r\n"
                  "%016lX %016lX reporttest::FaultingPlace(int)+4\r\n"
                  "Params: 0000000000000011 0000000000000022 0000000000000033 FEDCBA9876543210\r\n\r\n",
                  static_cast<unsigned long>(place), where.segment, static_cast<unsigned long>(where.offset),
                  static_cast<unsigned long>(s.frameAddresses[1]), static_cast<unsigned long>(place));
    // rfind(x, 0) == 0 checks only that the report begins with the expected head.
    EXPECT_EQ(report.rfind(expectedHead, 0), 0u) << report;
    EXPECT_EQ(report.find("DescribeSystem"), std::string::npos) << "a frame before the fault";
    EXPECT_NE(report.find("AWholeReportNamesTheFaultingFunction"), std::string::npos) << "the test's own frame";
    EXPECT_NE(report.find("\r\n\r\nRAX:"), std::string::npos);
    EXPECT_NE(report.find("Flags:00000000\r\n\r\nSystem Ver: Linux 6.1 #1 x86_64\r\nTest Ver: 3.1\r\n\r\n"
                          "Product: Zelq\r\n"),
              std::string::npos)
        << report;
    // Every CR or LF must belong to a "\r\n" pair. For a '\n' the pair starts one byte earlier;
    // for a '\r' it starts at the byte itself.
    for (size_t i = 0; i < report.size(); ++i) {
        if (report[i] == '\n' || report[i] == '\r') {
            ASSERT_TRUE(report.compare(i - (report[i] == '\n'), 2, "\r\n") == 0) << "a bare line end at " << i;
        }
    }
    EXPECT_EQ(report.substr(report.size() - 2), "\r\n");

    // Raw names while the report must not allocate; no application, no lines of its own.
    t.Clear();
    // Passing false prints raw mangled names, and the null CrashInfo leaves out the application
    // lines.
    CrashReport::Build(t, s, nullptr, "sys", false);
    EXPECT_NE(Text(t).find(" _ZN10reporttest13FaultingPlaceEi+4\r\nParams: "), std::string::npos) << Text(t);
    const std::string bare = Text(t);
    // "System Ver: sys\r\n" is 17 bytes long, so the report must end with the system line.
    EXPECT_EQ(bare.substr(bare.size() - 17), "System Ver: sys\r\n") << bare;
}

// Each frame gives its address and the four words there: for a function
// with ten arguments, the last four, which the caller put on the stack.
TEST(CrashReportTest, StackLinesGiveEachFrameItsAddressAndTheWordsThere) {
    // The last four values are distinct, so the Params line shows that the words come from this
    // call's stack arguments.
    reporttest::StackFromHere(1, 2, 3, 4, 5, 6, 0x7007, 0x8008, 0x9009, 0xA00A);
    const std::string out = reporttest::gStackFromHere;
    const std::string head = out.substr(0, out.find('|'));
    const std::string lines = out.substr(out.find('|') + 1);
    EXPECT_EQ(lines.rfind(head + "reporttest::StackFromHere(long, long, long, long, long, long, long, long, long, long)+",
                          0),
              0u)
        << lines;
    // The second line of the first frame is the Params line.
    const std::string second = lines.substr(lines.find("\r\n") + 2);
    EXPECT_EQ(second.rfind("Params: 0000000000007007 0000000000008008 0000000000009009 000000000000A00A\r\n\r\n", 0),
              0u)
        << lines;
    EXPECT_NE(lines.find(" Brisk::(anonymous namespace)::CrashReportTest_StackLinesGiveEachFrameItsAddress"),
              std::string::npos)
        << "the caller's frame follows: " << lines;

    // Words that cannot be read show as zeros.
    CrashSnapshot s;
    s.frameCount = 1;
    s.frames[0] = s.fault.registers.rip = reinterpret_cast<uintptr_t>(&reporttest::FaultingPlace);
    // Address 16 cannot be read, so all four words are expected to print as zeros.
    s.frameAddresses[0] = 16;
    char buffer[1024];
    FixedText t(buffer, sizeof buffer);
    CrashReport::StackLines(t, s, false);
    EXPECT_EQ(Text(t).substr(Text(t).find("\r\n") + 2),
              "Params: 0000000000000000 0000000000000000 0000000000000000 0000000000000000\r\n\r\n");
}

TEST(CrashReportTest, WithoutAWalkTheFramePointerChainIsShown) {
    const auto pc = reinterpret_cast<uintptr_t>(&reporttest::FaultingPlace);
    const std::string out = reporttest::CallChainFromHere(pc);
    const std::string lines = out.substr(0, out.rfind('|'));
    // rbp is read back from the decimal text after the last "|".
    const auto rbp = std::stoull(out.substr(out.rfind('|') + 1));
    char first[128];
    // Without a walk, each line starts with the pc and then the frame pointer, each followed by
    // two spaces.
    std::snprintf(first, sizeof first, "%016lX  %016llX  ", static_cast<unsigned long>(pc), rbp);
    EXPECT_EQ(lines.rfind(first, 0), 0u) << lines;
    EXPECT_NE(lines.find(" engine_services_tests\r\n"), std::string::npos) << lines;
    // At least two line ends means the chain went past the first frame to at least one caller.
    EXPECT_GE(std::count(lines.begin(), lines.end(), '\n'), 2) << "the chain goes on to the callers";

    // A frame pointer that leads nowhere still gives the fault's own line.
    CrashSnapshot s;
    s.fault.registers.rip = pc;
    // A frame pointer of 8 leads to nothing readable, so exactly one line, the fault's own, is
    // expected.
    s.fault.registers.rbp = 8;
    char buffer[1024];
    FixedText t(buffer, sizeof buffer);
    CrashReport::StackLines(t, s, false);
    const std::string one = Text(t);
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 1) << one;
}

// ------------------------------------------------------------------ map file

// A row of line entries: each "%6d %04X:%08X", 20 characters.
std::string Row(std::initializer_list<std::pair<int, unsigned>> entries) {
    std::string row;
    for (const auto& e : entries) {
        char text[32];
        // Each entry is 6 + 1 + 4 + 1 + 8 = 20 characters, so a row of four entries is 80
        // characters and a row of three is 60.
        std::snprintf(text, sizeof text, "%6d 0001:%08X", e.first, e.second);
        row += text;
    }
    return row;
}

// The map has four good publics, one of them ending in CRLF, and one row whose offset is not hex.
// Its line section has an 80-character row, which is read, and a 60-character row, which the parse
// test expects to be ignored.
const std::string kMap =
    " Zelq\n"
    "\n"
    "  Address         Publics by Value              Rva+Base     Lib:Object\n"
    "\n"
    " 0001:00000000       ?Init@Game@@QAEXXZ         00401000 f   game.obj\r\n"
    " 0001:00000100       _main                      00401100 f   main.obj\n"
    " 0001:00000200       ?Later@@YAXXZ              00401200 f   main.obj\n"
    " 0002:00000010       _gTable                    00402010     data.obj\n"
    " 0001:zz000300       _broken                    00401300 f   main.obj\n"
    "\n"
    "Line numbers for .\\Release\\main.obj(C:\\src\\main.cpp) segment .text\n"
    "\n" +
    Row({{12, 0x100}, {13, 0x108}, {14, 0x110}, {15, 0x140}}) + "\n" +
    Row({{40, 0x200}, {41, 0x204}, {42, 0x208}}) + "\n";

TEST(CrashReportTest, MapFilesReadSymbolsAndOnlyFullLineNumberRows) {
    MapFile map;
    map.Parse(kMap);
    // The row with "zz000300" is dropped, which leaves four symbols.
    ASSERT_EQ(map.Symbols().size(), 4u);
    EXPECT_EQ(map.Symbols().at({1, 0x100}), "_main");
    EXPECT_EQ(map.Symbols().at({2, 0x10}), "_gTable");
    ASSERT_EQ(map.Lines().size(), 4u) << "the 60-character row adds nothing";
    EXPECT_EQ(map.Lines().at({1, 0x110}).file, "C:\\src\\main.cpp");
    EXPECT_EQ(map.Lines().at({1, 0x110}).line, 14);
}

TEST(CrashReportTest, MapFilesResolveOnlyTheAddressesTheyCover) {
    MapFile map;
    map.Parse(kMap);
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"at 0001:00000114 in", "at _main+0x14\r\n    C:\\src\\main.cpp line 14 +0x4 in"},
        {"0001:00000100", "_main\r\n    C:\\src\\main.cpp line 12 +0x0"},
        {"0001:00000000 x", "?Init@Game@@QAEXXZ x"},
        {"0001:00000140", "_main+0x40\r\n    C:\\src\\main.cpp line 15 +0x0"},
        // Above every key of the line table: the name only.
        {"0001:00000201", "?Later@@YAXXZ+0x1"},
        {"0002:00000010", "_gTable"},
        // Above every key of the symbol table.
        {"0002:00000018", "0002:00000018"},
        {"0003:00000000", "0003:00000000"},
        {"Cafe::BEEF and 0001:00000104", "Cafe::BEEF and _main+0x4\r\n    C:\\src\\main.cpp line 12 +0x4"},
        {"Logical Address: 0001:0000010G", "Logical Address: 0001:0000010G"},
        {"0001:1", "?Init@Game@@QAEXXZ+0x1"},
    };
    for (const Case& c : cases) {
        std::string report = c.in;
        map.Resolve(report);
        EXPECT_EQ(report, c.out) << c.in;
    }
}

TEST(CrashReportTest, AMapFileInTheFolderResolvesAReport) {
    platform::TempFolder folder("brisk-crash-", platform::TempFolder::kEnter);
    std::string report = "at 0001:00000108\r\n";
    // The folder is still empty at this point, so the report must come back unchanged.
    MapFile::LookupMapFile(report, folder.Text());
    EXPECT_EQ(report, "at 0001:00000108\r\n") << "no map, no change";
    std::ofstream(folder.Text() + "/zelq.map", std::ios::binary) << kMap;
    MapFile::LookupMapFile(report, folder.Text());
    EXPECT_EQ(report, "at _main+0x8\r\n    C:\\src\\main.cpp line 13 +0x0\r\n");
}

TEST(CrashReportTest, TheCrashFileHoldsTheReportWithPlainLineEndsAndIsOfferedOnce) {
    platform::TempFolder folder("brisk-crash-", platform::TempFolder::kEnter);  // the working directory
    const std::string report = "Exception: x\r\nModule: y\r\n";
    // The file is written in the working directory, which TempFolder entered, and an extra "\r\n"
    // is added after the report.
    ASSERT_TRUE(CrashHandler::WriteCrashFile(report.data(), report.size()));
    EXPECT_EQ(ReadFile("crash.txt"), report + "\r\n");

    std::string offered;
    // Without the pending marker file, the report is not offered.
    EXPECT_FALSE(CrashHandler::TakePendingReport(folder.Text(), offered)) << "not marked as a fresh crash";
    std::ofstream(CrashHandler::kPendingMarker).close();
    ASSERT_TRUE(CrashHandler::TakePendingReport(folder.Text(), offered));
    EXPECT_EQ(offered, report + "\r\n");
    // After one successful take, a second take returns false even though crash.txt is still there.
    EXPECT_FALSE(CrashHandler::TakePendingReport(folder.Text(), offered));
    EXPECT_EQ(ReadFile("crash.txt"), report + "\r\n") << "the report itself stays";

    // A file that cannot be written is skipped without harm.
    ASSERT_EQ(std::remove("crash.txt"), 0);
    // A directory named crash.txt makes the write fail, and WriteCrashFile reports the failure by
    // returning false.
    ASSERT_EQ(mkdir("crash.txt", 0700), 0);
    EXPECT_FALSE(CrashHandler::WriteCrashFile("z", 1));
}

}  // namespace
}  // namespace Brisk
