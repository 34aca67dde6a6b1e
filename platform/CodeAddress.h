#pragma once
// Where a code address lies: the module (the program or a shared library)
// that holds it, which of the module's loaded segments (numbered from 1) and
// the offset in it, and the function around it. Function names come from the
// module file's own symbol table, so functions the program does not export
// are named too (as long as the file is not stripped).
//
// Everything here except Demangle works without allocating and without
// stdio, so a fault handler may use it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct CodeLocation {
    char module[512] = {};  // the module's file path; empty when no module holds the address
    unsigned segment = 0;   // 1-based number of the loaded segment, 0 when none
    uint64_t offset = 0;    // from the segment's start
    char symbol[512] = {};  // the function's raw (mangled) name; empty when unknown
    uint64_t symbolAddress = 0;
};

// False (and an empty location) when no loaded module holds the address.
bool DescribeCode(uintptr_t address, CodeLocation& where);

// Loads what the stack walk needs; call once outside signal context.
void PrepareStackWalk();
// The calling thread's stack, innermost first: for each frame the address
// the code stands at (the return address for callers) and, when
// `frameAddresses` is not null, the frame's address: the stack pointer of
// its caller at the call, above which the caller's words lie (arguments that
// do not fit in registers among them). Walks the unwind tables, so it needs
// no frame pointers.
int CaptureBacktrace(uintptr_t* addresses, uintptr_t* frameAddresses, int capacity);
// Follows the chain of saved frame pointers from `framePointer`; each step
// gives the frame and the return address stored above it. Stops at a frame
// that is not aligned, not above the one before, or not readable.
int WalkFramePointers(uintptr_t framePointer, uintptr_t* frames, uintptr_t* returnAddresses, int capacity);
// Whether `size` bytes (at most 64) at `address` can be read, without touching them.
bool Readable(uintptr_t address, size_t size);
// Copies `size` bytes (at most 64) from `address` when all of them can be
// read, without faulting on memory that cannot; false (and `out` untouched)
// otherwise.
bool ReadMemory(uintptr_t address, void* out, size_t size);

// A C++ symbol's readable form ("Brisk::Demo::Save()"); false (and `out`
// untouched) for a name that is not a mangled C++ name. Allocates.
bool Demangle(const char* mangled, std::string& out);

// One line about the system: kernel name, release, version and machine.
void DescribeSystem(char* out, size_t capacity);

}  // namespace platform
