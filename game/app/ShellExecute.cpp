/*
 * Opens a web address as given, or a data path mapped to a file, answering with the scripts'
 * result code.
 */
#include "game/app/ShellExecute.h"

#include "platform/DataPath.h"
#include "platform/UrlOpener.h"

namespace k7 {

namespace {

// Anything containing "://" or starting with "mailto:" is used as is.
bool HasScheme(const std::string& text) {
    return text.find("://") != std::string::npos || text.compare(0, 7, "mailto:") == 0;
}

}  // namespace

int ShellExecute(const std::string& file, const std::string& /*parameters*/) {
    const std::string target = HasScheme(file) ? file : platform::FilePath(file);
    return platform::OpenUrl(target) ? kShellOpened : kShellNotAvailable;
}

}  // namespace k7
