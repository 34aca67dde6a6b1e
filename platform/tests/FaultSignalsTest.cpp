/*
 * Exercises the fault-reporting helpers without raising a real fault. ClassifyFault turns a
 * signal, its code and the fault address into a FaultKind. FixedText writes numbers and text into
 * a fixed buffer. DescribeCode and Demangle name the symbol, module and segment of a code address.
 * Readable and WalkFramePointers probe memory and follow saved frame pointers, and DescribeSystem
 * writes a line naming the kernel.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "platform/CodeAddress.h"
#include "platform/FaultSignals.h"
#include "platform/FixedText.h"

namespace faulttest {

// Not exported from the test program: only its symbol table knows the name.
__attribute__((noinline)) int NamedOnlyInTheSymbolTable(int x) { return x * 3 + 1; }

// noinline keeps a frame of its own here, so the walk starts at this frame and its first return
// address lies in the calling test.
__attribute__((noinline)) int WalkFromHere(uintptr_t* frames, uintptr_t* returns, int capacity) {
    return platform::WalkFramePointers(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)), frames, returns,
                                       capacity);
}

}  // namespace faulttest

namespace platform {
namespace {

TEST(FaultSignalsTest, SignalsAndCodesGiveTheirKinds) {
    // With this stack pointer, the cases mark out the stack-overflow range: faults 8 bytes and
    // exactly 64 KiB below it count, while one byte further down, or address 0, is an access
    // violation.
    constexpr uintptr_t sp = 0x7ffd00100000;
    struct Case {
        int signal, code;
        uintptr_t address;
        FaultKind kind;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0, FaultKind::AccessViolation},
        {SIGSEGV, SEGV_MAPERR, sp - 8, FaultKind::StackOverflow},
        {SIGSEGV, SEGV_ACCERR, sp - 64 * 1024, FaultKind::StackOverflow},
        {SIGSEGV, SEGV_ACCERR, sp - 64 * 1024 - 1, FaultKind::AccessViolation},
        {SIGFPE, FPE_INTDIV, 0, FaultKind::IntegerDivide},
        {SIGFPE, FPE_INTOVF, 0, FaultKind::IntegerOverflow},
        {SIGFPE, FPE_FLTDIV, 0, FaultKind::FloatDivide},
        {SIGFPE, FPE_FLTOVF, 0, FaultKind::FloatOverflow},
        {SIGFPE, FPE_FLTUND, 0, FaultKind::FloatUnderflow},
        {SIGFPE, FPE_FLTRES, 0, FaultKind::FloatInexact},
        {SIGFPE, FPE_FLTINV, 0, FaultKind::FloatInvalid},
        {SIGILL, ILL_ILLOPC, 0, FaultKind::IllegalInstruction},
        {SIGILL, ILL_PRVOPC, 0, FaultKind::PrivilegedInstruction},
        {SIGBUS, BUS_ADRALN, 0, FaultKind::Misaligned},
        {SIGBUS, BUS_OBJERR, 0, FaultKind::PageError},
        {SIGTRAP, 0, 0, FaultKind::Breakpoint},
        {SIGABRT, 0, 0, FaultKind::Abort},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyFault(c.signal, c.code, c.address, sp), c.kind) << c.signal << "/" << c.code;
}

TEST(FaultSignalsTest, FixedTextFormatsAndCutsWithoutOverrunning) {
    char buffer[64];
    FixedText t(buffer, sizeof buffer);
    // A width pads with zeros but never cuts a longer number, as Dec(123, 2) and the 16 digits of
    // ~0ULL show; the false argument gives lower-case hex digits.
    t.Hex(0xC0000005, 1, false).Add(" ").Hex(0x1F, 8).Add(" ").Hex(0).Add(" ").Dec(7, 2).Add(" ").Dec(-42);
    t.Add(" ").Dec(123, 2).Add(" ").Hex(~0ULL, 4);
    EXPECT_EQ(std::string(t.Data(), t.Size()), "c0000005 0000001F 0 07 -42 123 FFFFFFFFFFFFFFFF");
    EXPECT_FALSE(t.Truncated());

    // Eight bytes hold seven characters and the closing zero, so the rest is dropped and Truncated
    // turns true.
    char small[8];
    FixedText cut(small, sizeof small);
    cut.Add("abcdef").Add("ghij");
    EXPECT_STREQ(small, "abcdefg");
    EXPECT_TRUE(cut.Truncated());
}

TEST(FaultSignalsTest, CodeAddressesNameTheirFunctionModuleAndSegment) {
    const auto function = reinterpret_cast<uintptr_t>(&faulttest::NamedOnlyInTheSymbolTable);
    CodeLocation where;
    // An address 2 bytes into the function still yields the function's start as symbolAddress.
    ASSERT_TRUE(DescribeCode(function + 2, where));
    std::string name;
    ASSERT_TRUE(Demangle(where.symbol, name)) << where.symbol;
    EXPECT_EQ(name, "faulttest::NamedOnlyInTheSymbolTable(int)");
    EXPECT_EQ(where.symbolAddress, function);
    EXPECT_GE(where.segment, 1u);
    EXPECT_NE(std::string(where.module).find("platform_tests"), std::string::npos) << where.module;

    // A C library function comes from its exported symbols (under one of its names).
    const auto raise = reinterpret_cast<uintptr_t>(&::raise);
    ASSERT_TRUE(DescribeCode(raise + 1, where));
    EXPECT_NE(std::string(where.module).find("libc"), std::string::npos) << where.module;
    EXPECT_NE(where.symbol[0], '\0');
    EXPECT_EQ(where.symbolAddress, raise);

    // Address 16 lies in no module, so the lookup fails and clears module and segment.
    EXPECT_FALSE(DescribeCode(16, where));
    EXPECT_EQ(where.module[0], '\0');
    EXPECT_EQ(where.segment, 0u);
    EXPECT_FALSE(Demangle("main", name));
}

TEST(FaultSignalsTest, ProbesAndFrameWalkStayWithinReadableMemory) {
    int local = 5;
    EXPECT_TRUE(Readable(reinterpret_cast<uintptr_t>(&local), sizeof local));
    EXPECT_FALSE(Readable(0, 8));
    EXPECT_FALSE(Readable(16, 8));

    uintptr_t frames[64], returns[64];
    const int n = faulttest::WalkFromHere(frames, returns, 64);
    // At least this test's own frames; each frame lies above the one before.
    ASSERT_GE(n, 2);
    for (int i = 1; i < n; ++i) EXPECT_GT(frames[i], frames[i - 1]);
    CodeLocation where;
    // Subtracting 1 keeps the lookup inside the caller even when the call is its last instruction.
    ASSERT_TRUE(DescribeCode(returns[0] - 1, where));
    EXPECT_NE(std::string(where.symbol).find("ProbesAndFrameWalk"), std::string::npos) << where.symbol;
    // Frame addresses 0 and 24 are not readable, so no frame is taken.
    EXPECT_EQ(WalkFramePointers(0, frames, returns, 64), 0);
    EXPECT_EQ(WalkFramePointers(24, frames, returns, 64), 0);
}

TEST(FaultSignalsTest, SystemLineNamesTheKernel) {
    char line[256];
    DescribeSystem(line, sizeof line);
    EXPECT_EQ(std::string(line).rfind("Linux ", 0), 0u) << line;
}

}  // namespace
}  // namespace platform
