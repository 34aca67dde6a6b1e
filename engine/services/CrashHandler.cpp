#include "engine/services/CrashHandler.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "engine/services/CrashReport.h"
#include "engine/services/MapFile.h"
#include "platform/AtomicFileWriter.h"
#include "platform/CodeAddress.h"
#include "platform/FaultSignals.h"
#include "platform/FixedText.h"

namespace Brisk {

namespace {

// Everything the handler writes into is set aside before any fault.
std::atomic<unsigned> gWatchdogSeconds{CrashHandler::kDefaultWatchdogSeconds};
std::atomic<bool> gInstalled{false};
char gSystem[512];
CrashSnapshot gSnapshot;
CrashInfo gInfo;
char gReport[64 * 1024];

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void OnFault(const platform::FaultRecord& fault) {
    platform::ArmWatchdog(gWatchdogSeconds.load());
    CrashHost* host = gCrashHost.load();
    if (host) host->HideForCrash();

    gSnapshot.fault = fault;
    gSnapshot.frameCount =
        platform::CaptureBacktrace(gSnapshot.frames, gSnapshot.frameAddresses, CrashSnapshot::kMaxFrames);
    gInfo = CrashInfo();
    const bool haveInfo = host && host->FillCrashInfo(gInfo);

    // First what is safe here: the report, with the raw function names.
    platform::FixedText text(gReport, sizeof gReport);
    CrashReport::Build(text, gSnapshot, haveInfo ? &gInfo : nullptr, gSystem, false);
    if (CrashHandler::WriteCrashFile(text.Data(), text.Size())) {
        const int marker = open(CrashHandler::kPendingMarker, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (marker >= 0) close(marker);
    }
    WriteAll(STDERR_FILENO, text.Data(), text.Size());

    // Then what may need the heap; the watchdog ends it if the heap is broken.
    if (host) host->SaveDemoForCrash();
    text.Clear();
    CrashReport::Build(text, gSnapshot, haveInfo ? &gInfo : nullptr, gSystem, true);
    std::string report(text.Data(), text.Size());
    MapFile::LookupMapFile(report);
    platform::WriteFileAtomically(CrashHandler::kReportFile, report + "\r\n");
}

}  // namespace

void CrashHandler::Install() {
    if (gInstalled.exchange(true)) return;
    platform::DescribeSystem(gSystem, sizeof gSystem);
    platform::InstallFaultHandler(OnFault);
    // The handlers that were there before come back at exit, once the
    // objects made after this one are gone: a fault while they go is
    // still reported.
    static struct RemoveAtExit {
        ~RemoveAtExit() { CrashHandler::Remove(); }
    } removeAtExit;
}

void CrashHandler::Remove() {
    if (!gInstalled.exchange(false)) return;
    platform::RemoveFaultHandler();
}

void CrashHandler::SetHost(CrashHost* host) { gCrashHost = host; }

void CrashHandler::SetWatchdogSeconds(unsigned seconds) { gWatchdogSeconds = seconds; }

void CrashHandler::Crash() { platform::FaultNow(); }

bool CrashHandler::WriteCrashFile(const char* text, size_t size) {
    const int fd = open(kReportFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, text, size) && WriteAll(fd, "\r\n", 2);
    close(fd);
    return ok;
}

}  // namespace Brisk
