#pragma once
// What the crash handler (engine/services/CrashHandler.h) needs of the
// application, and the files a crash leaves behind. The application object
// is the host: it registers itself in gCrashHost together with gBriskApp and
// leaves it before it writes its demo at exit. All host calls come on the
// faulting thread.
//
// A crash writes "crash.txt" into the working directory and marks it as not
// yet offered ("crash.pending"); the next start of the program offers the
// report once (TakePendingCrashReport).
#include <atomic>
#include <cstddef>
#include <string>

namespace Brisk {

// What the application adds to a report; filled in the fault handler, so
// only fixed fields.
struct CrashInfo {
    char productName[128] = {};
    char productVersion[64] = {};
    long long secondsLoaded = 0;
    bool fullscreen = false;
    int primaryThreadId = 0;
    // Lines of our own ("<library> Ver: <version>\r\n") for the libraries the
    // application runs on; may be empty.
    char libraryVersions[256] = {};

    // Copies `text` into one of the fields above, cut to fit.
    template <size_t N>
    static void Set(char (&field)[N], const char* text) {
        size_t i = 0;
        for (; text && text[i] && i + 1 < N; ++i) field[i] = text[i];
        field[i] = '\0';
    }
};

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

// The host of the next crash; null when there is none.
extern std::atomic<CrashHost*> gCrashHost;

constexpr const char* kCrashReportFile = "crash.txt";
constexpr const char* kCrashPendingMarker = "crash.pending";
// The caption and first line of what the user is shown about a crash.
constexpr const char* kCrashTitle = "Fatal Error!";
constexpr const char* kCrashText = "An unexpected error has occured!";

// At start: the report of a crash the user has not been offered yet, from
// `folder`; the offer is used up (the report itself stays in "crash.txt").
// False when there is none.
bool TakePendingCrashReport(const std::string& folder, std::string& report);

}  // namespace Brisk
