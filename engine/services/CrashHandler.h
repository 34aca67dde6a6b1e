#pragma once
// The process-wide crash handler. When a fault reaches it (on any thread
// that has its SignalStack), it:
//   1. asks the application to hide (flags only);
//   2. builds the report (CrashReport.h) in memory set aside beforehand and
//      writes it to "crash.txt" in the working directory with plain system
//      calls, marks it as not yet seen ("crash.pending"), and copies it to
//      standard error;
//   3. then, as best it can: lets the application close and save a demo that
//      is being recorded, and rewrites "crash.txt" with readable function
//      names and the linker map's names when a "*.map" lies there;
// and the process ends with the fault's signal. A watchdog ends the process
// should any of this hang; only the first fault is reported.
//
// The report is not shown here: windows belong to the main thread. The next
// start of the program offers it (TakePendingReport).
#include <string>

namespace Brisk {

struct CrashInfo;

// What the crash handler needs of the application; all calls come on the
// faulting thread.
class CrashHost {
public:
    virtual ~CrashHost() = default;
    // In the fault handler: stop drawing, cursor updates and sound. Set
    // flags only; no locks, no allocation, no window calls.
    virtual void HideForCrash() = 0;
    // In the fault handler: the product, its version, the time since start,
    // the screen mode, the main thread and the library lines. False when
    // there is nothing to add. No locks, no allocation.
    virtual bool FillCrashInfo(CrashInfo& info) = 0;
    // After the report is on disk, best effort (may allocate): a demo being
    // recorded gets a closing record at the current update and is saved;
    // recording and playing end.
    virtual void SaveDemoForCrash() = 0;
};

class CrashHandler {
public:
    static constexpr const char* kReportFile = "crash.txt";
    static constexpr const char* kPendingMarker = "crash.pending";
    // The texts of the crash window, for the next start's offer.
    static constexpr const char* kWindowTitle = "Fatal Error!";
    static constexpr const char* kWindowText = "An unexpected error has occured!";
    static constexpr unsigned kDefaultWatchdogSeconds = 10;

    // Takes over the fault signals (once; later calls do nothing more) and
    // gives the calling thread its signal stack. Meant for the first thing
    // the program does.
    static void Install();
    // Puts the previous handlers back.
    static void Remove();
    // The application, or null when there is none (before it exists, after it has gone).
    static void SetHost(CrashHost* host);
    static void SetWatchdogSeconds(unsigned seconds);

    // The developer switch: a write through a null pointer, as an unhandled fault would be.
    [[noreturn]] static void Crash();

    // Writes `text` and a closing "\r\n" as the whole of "crash.txt" in the
    // working directory, with plain system calls; false when it cannot.
    static bool WriteCrashFile(const char* text, size_t size);

    // At start: the report of a crash the user has not been offered yet,
    // from `folder`; the offer is used up (the report itself stays in
    // "crash.txt"). False when there is none.
    static bool TakePendingReport(const std::string& folder, std::string& report);
};

}  // namespace Brisk
