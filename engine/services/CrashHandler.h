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

#include "engine/app/CrashHost.h"

namespace Brisk {

class CrashHandler {
public:
    static constexpr const char* kReportFile = kCrashReportFile;
    static constexpr const char* kPendingMarker = kCrashPendingMarker;
    // The texts of the crash window, for the next start's offer.
    static constexpr const char* kWindowTitle = kCrashTitle;
    static constexpr const char* kWindowText = kCrashText;
    static constexpr unsigned kDefaultWatchdogSeconds = 10;

    // Takes over the fault signals (once; later calls do nothing more) and
    // gives the calling thread its signal stack. Meant for the first thing
    // the program does. The previous handlers come back at exit.
    static void Install();
    // Puts the previous handlers back.
    static void Remove();
    // The application, or null when there is none (before it exists, after
    // it has gone). The application object sets itself (gCrashHost).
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
    static bool TakePendingReport(const std::string& folder, std::string& report) {
        return TakePendingCrashReport(folder, report);
    }
};

}  // namespace Brisk
