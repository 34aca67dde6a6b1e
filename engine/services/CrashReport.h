#pragma once
// The text of a crash report, every line ended by "\r\n":
//
//   Exception: <name> (code 0x<code>) at address <pc> in thread <id>
//     (or "Unknown exception: (code 0x<code>) at address ..." for a code
//     without a name)
//   Module: <file name of the module>
//   Logical Address: <segment>:<offset>
//   <empty>
//   the stack, innermost first, two lines and an empty one a frame:
//     "<frame> <pc> <function>+<displacement>", or
//     "<frame> <pc> <segment>:<offset> <module>" when the function is unknown;
//     "Params: <word> <word> <word> <word>": the first four words at the
//     frame address (the caller's words there: arguments that do not fit in
//     registers, else its own values), 0 where they cannot be read;
//     when the stack cannot be unwound, the frame-pointer chain instead, one
//     line a frame: "<pc>  <frame>  <segment>:<offset> <module>"
//   <empty>
//   the registers; <empty>
//   System Ver: <kernel name, release, version, machine>
//   the application's library lines, then (when the application is there)
//   <empty>, Product, Version, Time Loaded, Fullscreen, Primary ThreadId.
//
// Faults are named by a fixed table of exception codes, so reports read
// alike whatever machine they come from. Addresses are 16 hex digits,
// segment 4 and offset 8. Everything is built in a caller's buffer without
// allocating, except the readable (demangled) names, which are asked for
// only once the report is safely on disk.
#include <cstddef>
#include <cstdint>

#include "engine/app/CrashHost.h"
#include "platform/FaultSignals.h"
#include "platform/FixedText.h"

namespace platform {
struct CodeLocation;
}

namespace Brisk {

// The fault and its stack, as taken on the faulting thread.
struct CrashSnapshot {
    static constexpr int kMaxFrames = 64;
    platform::FaultRecord fault;
    uintptr_t frames[kMaxFrames] = {};         // where each frame's code stands
    uintptr_t frameAddresses[kMaxFrames] = {};  // each frame's address (CaptureBacktrace)
    int frameCount = 0;
};

class CrashReport {
public:
    // The name of an exception code; null when it has none.
    static const char* ExceptionName(uint32_t code);
    static uint32_t ExceptionCode(platform::FaultKind kind);

    static void ExceptionLine(platform::FixedText& out, uint32_t code, uint64_t address, int threadId);
    // "Module:" and "Logical Address:" (empty and 0000:00000000 when no module holds it).
    static void ModuleLines(platform::FixedText& out, const platform::CodeLocation& where);
    // The frames from the faulting one outwards.
    static void StackLines(platform::FixedText& out, const CrashSnapshot& snapshot, bool readableNames);
    static void FramePointerLines(platform::FixedText& out, uint64_t pc, uint64_t framePointer);
    static void RegisterLines(platform::FixedText& out, const platform::CpuRegisters& r);
    static void CrashInfoLines(platform::FixedText& out, const CrashInfo& info);

    // The whole report. `info` is null when there is no application;
    // `system` is the line DescribeSystem gave.
    static void Build(platform::FixedText& out, const CrashSnapshot& snapshot, const CrashInfo* info,
                      const char* system, bool readableNames);
};

}  // namespace Brisk
