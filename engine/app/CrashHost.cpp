/*
 * Holds the global crash-host pointer and reads the report of an earlier crash from a folder,
 * provided its pending marker still exists.
 */
#include "engine/app/CrashHost.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Brisk {

std::atomic<CrashHost*> gCrashHost{nullptr};

bool TakePendingCrashReport(const std::string& folder, std::string& report) {
    const std::filesystem::path dir(folder);
    std::error_code ec;
    // The marker is removed before the report is read, so a report is offered at most once, even
    // when the read then fails.
    if (!std::filesystem::remove(dir / kCrashPendingMarker, ec)) return false;
    std::ifstream in(dir / kCrashReportFile, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    report = text.str();
    return !report.empty();
}

}  // namespace Brisk
