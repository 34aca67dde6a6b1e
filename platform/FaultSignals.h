#pragma once
// Catching the faults that would otherwise end the process silently: bad
// memory accesses, stack overflows, arithmetic and instruction faults,
// breakpoints and aborts, on any thread.
//
// The callback runs on the faulting thread, on that thread's alternate
// signal stack (so that a stack overflow can still be reported), in signal
// context: it must not take locks that the faulting code may hold, and should
// do what matters first with plain system calls. Only the first fault is
// handled: a fault on another thread meanwhile waits for the process to end,
// and a fault inside the callback ends the process at once. When the callback
// returns, the signal's default action is restored and the signal raised
// again, so the process ends as it would have without the handler (its exit
// status names the signal).
//
// Every thread that should be covered needs a SignalStack of its own while it
// runs (InstallFaultHandler gives the calling thread one).
#include <cstddef>
#include <cstdint>

namespace platform {

enum class FaultKind {
    AccessViolation,
    StackOverflow,
    IntegerDivide,
    IntegerOverflow,
    FloatDivide,
    FloatOverflow,
    FloatUnderflow,
    FloatInexact,
    FloatInvalid,
    IllegalInstruction,
    PrivilegedInstruction,
    Misaligned,
    PageError,
    Breakpoint,
    Abort,
};

// The general registers at the fault (x86-64).
struct CpuRegisters {
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t rip = 0, rsp = 0, rbp = 0, flags = 0;
    uint16_t cs = 0, gs = 0, fs = 0, ss = 0;
};

struct FaultRecord {
    int signal = 0;
    FaultKind kind = FaultKind::AccessViolation;
    uintptr_t dataAddress = 0;  // the address a memory fault touched
    int threadId = 0;
    CpuRegisters registers;
};

using FaultCallback = void (*)(const FaultRecord& fault);

// Installs `callback` for every fault signal (replacing an earlier one), gives
// the calling thread its signal stack, and loads what the stack walk needs
// while it is still safe to. False when a signal could not be taken over.
bool InstallFaultHandler(FaultCallback callback);
// Puts back the handlers that were in place before.
void RemoveFaultHandler();

// How a fault signal and its code are reported. A memory fault within 64 KiB
// of the stack pointer is a stack overflow.
FaultKind ClassifyFault(int signal, int code, uintptr_t dataAddress, uintptr_t stackPointer);

// The calling thread's alternate signal stack while the object lives; the
// previous one comes back afterwards.
class SignalStack {
public:
    static constexpr size_t kSize = 256 * 1024;
    SignalStack();
    ~SignalStack();
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;
    bool Active() const { return mMemory != nullptr; }

private:
    void* mMemory = nullptr;
    bool mHadPrevious = false;
    char mPrevious[32];  // the stack_t that was in place (opaque here)
};

// The kernel's id of the calling thread.
int CurrentThreadId();

// Ends the process (by SIGALRM) after `seconds`, whatever the handler is
// stuck on. Safe in signal context.
void ArmWatchdog(unsigned seconds);

// Puts the signal's default action back and lets it through on the calling
// thread. Safe in signal context.
void RestoreDefaultAction(int signal);

// Faults at once with a write through a null pointer, as a program fault
// would (the developer switch "-crash"). The pointer is loaded at run time,
// so the compiler cannot turn the write into another instruction.
[[noreturn]] void FaultNow();

}  // namespace platform
