/*
 * Formats a crash report as CRLF-separated text into a FixedText: Build writes the exception line
 * for the fault's kind and instruction pointer, the module and logical address of that
 * instruction, the call stack, the registers, the system description and, when the application
 * supplied them, its library versions and session details. The stack comes from the captured
 * backtrace starting at the faulting frame, or from a frame-pointer walk when the backtrace is
 * empty; readableNames only decides whether symbol names are demangled.
 */
#include "engine/services/CrashReport.h"

#include <cstring>
#include <string>

#include "platform/CodeAddress.h"

namespace Brisk {

namespace {

using platform::FixedText;

struct ExceptionRow {
    uint32_t code;
    const char* name;
};

// Searched linearly by ExceptionName, first match wins; a code missing from it makes the report
// say Unknown exception.
const ExceptionRow kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

// An abort (a failed check, an exception nobody caught) has no name in the table.
constexpr uint32_t kAbortCode = 0x40000015;

// Returns the text after the last slash or backslash, so both separators work; a name without
// separator comes back whole, and a path ending in a separator gives an empty string.
const char* PathTail(const char* path) {
    const char* tail = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') tail = p + 1;
    return tail;
}

FixedText& Address(FixedText& out, uint64_t value) { return out.Hex(value, 16); }

// Segment in 4 hex digits and offset in 8, joined by a colon.
FixedText& SegmentOffset(FixedText& out, const platform::CodeLocation& where) {
    return out.Hex(where.segment, 4).Add(":").Hex(where.offset, 8);
}

// Writes the demangled name only when readable is set and Demangle succeeds; otherwise the raw
// symbol goes out unchanged, which is what the handler's first report pass asks for by passing
// false.
void Name(FixedText& out, const char* raw, bool readable) {
    std::string text;
    if (readable && platform::Demangle(raw, text))
        out.Add(text.c_str(), text.size());
    else
        out.Add(raw);
}

}  // namespace

const char* CrashReport::ExceptionName(uint32_t code) {
    for (const ExceptionRow& row : kExceptionNames)
        if (row.code == code) return row.name;
    return nullptr;
}

// Maps each fault kind to a code the table names; Abort, and any value outside the listed kinds
// (the return after the switch), get kAbortCode, which the table lacks, so aborts print as Unknown
// exception.
uint32_t CrashReport::ExceptionCode(platform::FaultKind kind) {
    using K = platform::FaultKind;
    switch (kind) {
    case K::AccessViolation: return 0xC0000005;
    case K::StackOverflow: return 0xC00000FD;
    case K::IntegerDivide: return 0xC0000094;
    case K::IntegerOverflow: return 0xC0000095;
    case K::FloatDivide: return 0xC000008E;
    case K::FloatOverflow: return 0xC0000091;
    case K::FloatUnderflow: return 0xC0000093;
    case K::FloatInexact: return 0xC000008F;
    case K::FloatInvalid: return 0xC0000090;
    case K::IllegalInstruction: return 0xC000001D;
    case K::PrivilegedInstruction: return 0xC0000096;
    case K::Misaligned: return 0x80000002;
    case K::PageError: return 0xC0000006;
    case K::Breakpoint: return 0x80000003;
    case K::Abort: return kAbortCode;
    }
    return kAbortCode;
}

void CrashReport::ExceptionLine(FixedText& out, uint32_t code, uint64_t address, int threadId) {
    if (const char* name = ExceptionName(code))
        out.Add("Exception: ").Add(name).Add(" (code 0x");
    else
        out.Add("Unknown exception: (code 0x");
    out.Hex(code, 1, false).Add(") at address ");
    Address(out, address).Add(" in thread ").Hex(static_cast<uint32_t>(threadId)).Add("\r\n");
}

void CrashReport::ModuleLines(FixedText& out, const platform::CodeLocation& where) {
    out.Add("Module: ").Add(PathTail(where.module)).Add("\r\n");
    out.Add("Logical Address: ");
    SegmentOffset(out, where).Add("\r\n\r\n");
}

void CrashReport::StackLines(FixedText& out, const CrashSnapshot& snapshot, bool readableNames) {
    // The walk starts inside the fault handler; the report starts at the
    // faulting instruction.
    const uint64_t pc = snapshot.fault.registers.rip;
    // Skips the handler's own frames by finding the first frame equal to the faulting instruction
    // pointer; if none matches, the whole backtrace is kept from frame 0.
    int first = 0;
    while (first < snapshot.frameCount && snapshot.frames[first] != pc) ++first;
    if (first == snapshot.frameCount) first = 0;
    // Only a frame count of zero or less gets here, since first is below frameCount otherwise; the
    // report then walks saved frame pointers from the fault's RBP instead.
    if (snapshot.frameCount - first <= 0) {
        FramePointerLines(out, pc, snapshot.fault.registers.rbp);
        return;
    }
    platform::CodeLocation where;
    for (int i = first; i < snapshot.frameCount; ++i) {
        const uintptr_t pc = snapshot.frames[i];
        const uintptr_t frame = snapshot.frameAddresses[i];
        // Return addresses point after the call; the call itself names the caller's line.
        const uintptr_t lookup = i == first ? pc : pc - 1;
        platform::DescribeCode(lookup, where);
        Address(out, frame).Add(" ");
        Address(out, pc).Add(" ");
        if (where.symbol[0]) {
            Name(out, where.symbol, readableNames);
            // The offset from the symbol's start uses the real pc, not the lookup address.
            out.Add("+").Hex(pc - where.symbolAddress);
        } else {
            SegmentOffset(out, where).Add(" ").Add(PathTail(where.module));
        }
        uint64_t words[4] = {};  // zeros where they cannot be read
        platform::ReadMemory(frame, words, sizeof words);
        out.Add("\r\nParams:");
        for (uint64_t word : words) Address(out.Add(" "), word);
        out.Add("\r\n\r\n");
    }
}

void CrashReport::FramePointerLines(FixedText& out, uint64_t pc, uint64_t framePointer) {
    constexpr int kMax = 64;
    uintptr_t frames[kMax], returns[kMax];
    const int n = platform::WalkFramePointers(framePointer, frames, returns, kMax);
    platform::CodeLocation where;
    // The fault's own frame, then one line per saved frame that leads on.
    for (int i = 0; i == 0 || i < n; ++i) {
        const uint64_t linePc = i == 0 ? pc : returns[i - 1];
        const uint64_t lineFrame = i == 0 ? framePointer : frames[i];
        platform::DescribeCode(linePc, where);
        Address(out, linePc).Add("  ");
        Address(out, lineFrame).Add("  ");
        SegmentOffset(out, where).Add(" ").Add(PathTail(where.module)).Add("\r\n");
    }
}

// Writes four lines of general registers, six, four, four and three to a line, each as its name, a
// colon and 16 hex digits, then the segment selectors and the flags.
void CrashReport::RegisterLines(FixedText& out, const platform::CpuRegisters& r) {
    const auto reg = [&out](const char* name, uint64_t value, const char* after) {
        out.Add(name).Add(":");
        Address(out, value).Add(after);
    };
    reg("RAX", r.rax, " "), reg("RBX", r.rbx, " "), reg("RCX", r.rcx, " ");
    reg("RDX", r.rdx, " "), reg("RSI", r.rsi, " "), reg("RDI", r.rdi, "\r\n");
    reg("R8", r.r8, " "), reg("R9", r.r9, " "), reg("R10", r.r10, " "), reg("R11", r.r11, "\r\n");
    reg("R12", r.r12, " "), reg("R13", r.r13, " "), reg("R14", r.r14, " "), reg("R15", r.r15, "\r\n");
    reg("RIP", r.rip, " "), reg("RSP", r.rsp, "  "), reg("RBP", r.rbp, "\r\n");
    out.Add("CS:").Hex(r.cs, 4).Add(" SS:").Hex(r.ss, 4).Add(" FS:").Hex(r.fs, 4).Add(" GS:").Hex(r.gs, 4);
    out.Add("\r\nFlags:").Hex(r.flags, 8).Add("\r\n");
}

void CrashReport::CrashInfoLines(FixedText& out, const CrashInfo& info) {
    // A negative loaded time prints as zero; hours are not wrapped, so 3725 seconds give hours 1,
    // minutes 2, seconds 5, and 100 hours stay 100.
    const long long s = info.secondsLoaded < 0 ? 0 : info.secondsLoaded;
    out.Add("Product: ").Add(info.productName).Add("\r\n");
    out.Add("Version: ").Add(info.productVersion).Add("\r\n");
    out.Add("Time Loaded: ").Dec(s / 3600, 2).Add(":").Dec(s / 60 % 60, 2).Add(":").Dec(s % 60, 2).Add("\r\n");
    out.Add("Fullscreen: ").Add(info.fullscreen ? "Yes" : "No").Add("\r\n");
    out.Add("Primary ThreadId: ").Hex(static_cast<uint32_t>(info.primaryThreadId)).Add("\r\n");
}

void CrashReport::Build(FixedText& out, const CrashSnapshot& snapshot, const CrashInfo* info, const char* system,
                        bool readableNames) {
    const platform::FaultRecord& fault = snapshot.fault;
    // The instruction pointer serves both as the exception address and to find the module; a null
    // system string prints an empty System Ver, and a null info drops the library versions and
    // application lines.
    ExceptionLine(out, ExceptionCode(fault.kind), fault.registers.rip, fault.threadId);
    platform::CodeLocation where;
    platform::DescribeCode(fault.registers.rip, where);
    ModuleLines(out, where);
    StackLines(out, snapshot, readableNames);
    out.Add("\r\n");
    RegisterLines(out, fault.registers);
    out.Add("\r\n");
    out.Add("System Ver: ").Add(system ? system : "").Add("\r\n");
    if (info) {
        out.Add(info->libraryVersions);
        out.Add("\r\n");
        CrashInfoLines(out, *info);
    }
}

}  // namespace Brisk
