/*
 * Catches fault signals for the whole process and reports the first one through a callback before
 * the signal is allowed to end the process. InstallFaultHandler stores the callback, gives the
 * calling thread the static alternate stack and points every signal in kSignals at OnSignal.
 * OnSignal lets one thread through by a compare-and-swap on gHandlingThread, fills a FaultRecord
 * from siginfo and the saved context, calls the callback, then restores the default action and
 * raises the signal again. RemoveFaultHandler puts back the handlers saved in gPrevious.
 * SignalStack gives any other thread a mapped alternate stack for as long as the object lives.
 */
#include "platform/FaultSignals.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/CodeAddress.h"

namespace platform {

namespace {

// The order here is also the order of gPrevious: entry i holds the handler that kSignals[i] had
// before installation.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Atomic because OnSignal reads it in signal context while InstallFaultHandler or
// RemoveFaultHandler may change it on another thread.
std::atomic<FaultCallback> gCallback{nullptr};
struct sigaction gPrevious[kSignalCount];
// Read and written only by install and remove, never by the handler; a second install only swaps
// the callback.
bool gInstalled = false;
// The thread that handles the fault (0: none yet).
std::atomic<int> gHandlingThread{0};

// The main thread's signal stack lives as long as the process.
alignas(16) char gMainStack[SignalStack::kSize];

// The SignalStack constructor copies the whole stack_t into that 32-byte array, so the build stops
// here if it would not fit.
static_assert(sizeof(stack_t) <= 32, "SignalStack keeps the previous stack_t in 32 bytes");

// Copies the registers from the context the kernel saved at the fault; on targets other than
// x86-64 every field stays 0.
CpuRegisters ReadRegisters(const ucontext_t* uc) {
    CpuRegisters r;
#if defined(__x86_64__)
    const greg_t* g = uc->uc_mcontext.gregs;
    r.rax = g[REG_RAX], r.rbx = g[REG_RBX], r.rcx = g[REG_RCX], r.rdx = g[REG_RDX];
    r.rsi = g[REG_RSI], r.rdi = g[REG_RDI];
    r.r8 = g[REG_R8], r.r9 = g[REG_R9], r.r10 = g[REG_R10], r.r11 = g[REG_R11];
    r.r12 = g[REG_R12], r.r13 = g[REG_R13], r.r14 = g[REG_R14], r.r15 = g[REG_R15];
    r.rip = g[REG_RIP], r.rsp = g[REG_RSP], r.rbp = g[REG_RBP], r.flags = g[REG_EFL];
    // CS, GS and FS share one word, with SS in its top 16 bits.
    const uint64_t segments = static_cast<uint64_t>(g[REG_CSGSFS]);
    // For example, a word 0x002B000000000033 gives cs 0x33, gs 0, fs 0 and ss 0x2B.
    r.cs = static_cast<uint16_t>(segments), r.gs = static_cast<uint16_t>(segments >> 16);
    r.fs = static_cast<uint16_t>(segments >> 32), r.ss = static_cast<uint16_t>(segments >> 48);
#else
    (void)uc;
#endif
    return r;
}

void RaiseWithDefault(int signal) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    // Pending until the handler returns; a hardware fault would also recur
    // on its own when the instruction runs again.
    raise(signal);
}

void OnSignal(int signal, siginfo_t* info, void* context) {
    const int self = CurrentThreadId();
    int expected = 0;
    // Only the first thread to swap 0 for its own id reports; a failed swap leaves the reporter's
    // id in expected, which tells a fault inside the callback (same thread) from a fault on
    // another thread.
    if (!gHandlingThread.compare_exchange_strong(expected, self)) {
        // The exit status is 128 plus the signal number, for example 139 for SIGSEGV (11).
        if (expected == self) _exit(128 + signal);  // a fault while reporting one
        for (;;) pause();                            // the first report ends the process
    }
    FaultRecord record;
    record.signal = signal;
    record.threadId = self;
    // For a memory fault si_addr is the address that was touched; without siginfo the record holds
    // 0.
    record.dataAddress = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    record.registers = ReadRegisters(static_cast<const ucontext_t*>(context));
    // The stack pointer at the fault is what tells a stack overflow from any other bad access.
    record.kind = ClassifyFault(signal, info ? info->si_code : 0, record.dataAddress,
                                static_cast<uintptr_t>(record.registers.rsp));
    if (FaultCallback callback = gCallback.load()) callback(record);
    RaiseWithDefault(signal);
}

}  // namespace

bool InstallFaultHandler(FaultCallback callback) {
    gCallback = callback;
    // Already installed: only the callback changes, the stack and handlers stay, and true is
    // returned whatever the first install reported.
    if (gInstalled) return true;
    PrepareStackWalk();
    stack_t stack{};
    stack.ss_sp = gMainStack;
    stack.ss_size = sizeof gMainStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    // SA_ONSTACK runs OnSignal on the alternate stack, so a thread whose own stack is used up can
    // still report.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // No other fault signal interrupts the report; one raised inside it ends the process.
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    bool ok = true;
    // Every signal is tried even after one fails; false means at least one could not be taken
    // over.
    for (int i = 0; i < kSignalCount; ++i)
        if (sigaction(kSignals[i], &action, &gPrevious[i]) != 0) ok = false;
    gInstalled = true;
    return ok;
}

void RemoveFaultHandler() {
    if (!gInstalled) return;
    // The alternate stack given to the installing thread stays in place.
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
    gCallback = nullptr;
}

FaultKind ClassifyFault(int signal, int code, uintptr_t dataAddress, uintptr_t stackPointer) {
    constexpr uintptr_t kNearStack = 64 * 1024;
    switch (signal) {
    case SIGSEGV:
        // The window is 64 KiB on both sides of the stack pointer: a touch at 0x7FF000 with the
        // stack pointer at 0x800000 is 4 KiB away and counts as a stack overflow.
        if (dataAddress + kNearStack >= stackPointer && dataAddress <= stackPointer + kNearStack)
            return FaultKind::StackOverflow;
        return FaultKind::AccessViolation;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return FaultKind::IntegerDivide;
        case FPE_INTOVF: return FaultKind::IntegerOverflow;
        case FPE_FLTDIV: return FaultKind::FloatDivide;
        case FPE_FLTOVF: return FaultKind::FloatOverflow;
        case FPE_FLTUND: return FaultKind::FloatUnderflow;
        case FPE_FLTRES: return FaultKind::FloatInexact;
        // Any other code, FPE_FLTINV and FPE_FLTSUB among them, counts as an invalid
        // floating-point operation.
        default: return FaultKind::FloatInvalid;
        }
    case SIGILL: return code == ILL_PRVOPC ? FaultKind::PrivilegedInstruction : FaultKind::IllegalInstruction;
    case SIGBUS: return code == BUS_ADRALN ? FaultKind::Misaligned : FaultKind::PageError;
    case SIGTRAP: return FaultKind::Breakpoint;
    case SIGABRT: return FaultKind::Abort;
    // Reached only for a signal outside kSignals.
    default: return FaultKind::AccessViolation;
    }
}

// If mmap or sigaltstack fails, mMemory stays null, Active() is false and the destructor does
// nothing; after a sigaltstack failure the mapping is released at once.
SignalStack::SignalStack() {
    void* memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kSize;
    stack_t previous{};
    if (sigaltstack(&stack, &previous) != 0) {
        munmap(memory, kSize);
        return;
    }
    mMemory = memory;
    // SS_DISABLE in the earlier stack_t means the thread had no alternate stack, so the destructor
    // disables rather than restores.
    mHadPrevious = !(previous.ss_flags & SS_DISABLE);
    std::memcpy(mPrevious, &previous, sizeof previous);
}

// The earlier stack goes back before the unmap, so the thread never points at released memory.
SignalStack::~SignalStack() {
    if (!mMemory) return;
    stack_t restore{};
    if (mHadPrevious)
        std::memcpy(&restore, mPrevious, sizeof restore);
    else
        restore.ss_flags = SS_DISABLE;
    sigaltstack(&restore, nullptr);
    munmap(mMemory, kSize);
}

// A live thread's id is never 0, which keeps 0 free to mean no reporter in gHandlingThread.
int CurrentThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

void RestoreDefaultAction(int signal) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // Unblocked on this thread only, so a mask inherited from a running handler cannot hold the
    // signal back.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

void ArmWatchdog(unsigned seconds) {
    RestoreDefaultAction(SIGALRM);
    // alarm replaces any alarm already set, and 0 seconds cancels it.
    alarm(seconds);
}

namespace {
int* volatile gNowhere = nullptr;
}  // namespace

// no_sanitize("null") keeps the undefined-behaviour sanitizer from reporting the null write
// itself, so a real SIGSEGV happens; abort runs only if the write did not fault.
__attribute__((no_sanitize("null"))) void FaultNow() {
    *gNowhere = 0;
    std::abort();
}

}  // namespace platform
