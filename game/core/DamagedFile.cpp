/*
 * Two steps for a file that cannot be used. SetDamagedFileAside moves it to the first free
 * "<path>.damaged…" name. ReportDamagedFile does that move first, so that its messages can name
 * where the file went. It then writes the technical reason to standard error and shows a shorter
 * box to the player through ShowFileMessage. The box goes through the running application when
 * there is one, otherwise to the platform sink.
 */
#include "game/core/DamagedFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/app/BriskAppBase.h"
#include "platform/MessageBox.h"
#include "platform/TerminalText.h"

namespace k7 {

std::string SetDamagedFileAside(const std::string& path) {
    // A name counts as taken by whatever stands there, a dangling link too.
    auto taken = [](const std::string& name) {
        std::error_code ec;
        // symlink_status does not follow a link, so a link whose target is gone still holds its
        // name and is not renamed over.
        return std::filesystem::exists(std::filesystem::symlink_status(name, ec));
    };
    std::string name = path + ".damaged";
    // If "3.damaged" and "3.damaged-2" both stand in the folder, the loop settles on
    // "3.damaged-3".
    for (int n = 2; taken(name); ++n) name = path + ".damaged-" + std::to_string(n);
    return std::rename(path.c_str(), name.c_str()) == 0 ? name : std::string();
}

namespace {

// Any value the switch does not name falls out of it and reads as "is damaged", the same as
// Damaged.
const char* Told(FileFault fault) {
    switch (fault) {
    case FileFault::Unreadable: return "cannot be read";
    case FileFault::TooNew: return "was written by a newer version of the game";
    case FileFault::Damaged: break;
    }
    return "is damaged";
}

}  // namespace

std::string ReportDamagedFile(const std::string& what, const std::string& path, const std::string& why,
                              FileFault fault, const std::string& without) {
    const std::string aside = SetDamagedFileAside(path);
    const std::string named = what + " \"" + path + "\" " + Told(fault);
    const std::string kept = aside.empty() ? "it could not be set aside" : "it was set aside as \"" + aside + "\"";
    const std::string detail = platform::SafeTextForTerminal(named + ": " + why + "; " + kept);
    std::fprintf(stderr, "%s\n", detail.c_str());
    std::fflush(stderr);
    // With the defaults this reads: The saved game "saves\3" is damaged. It was set aside as
    // "saves\3.damaged"; the game goes on without it.
    if (aside.empty())
        ShowFileMessage(named + " and could not be set aside; " + without + ".");
    else
        ShowFileMessage(named + ". It was set aside as \"" + aside + "\"; " + without + ".");
    return aside;
}

void ShowFileMessage(const std::string& text) {
    if (Brisk::BriskAppBase* app = Brisk::gBriskApp.load()) {
        app->ShowMessageBox(text, "Message", platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        return;
    }
    platform::ShowMessageBox({text, "Message", platform::BoxButtons::Ok, platform::BoxIcon::Warning});
}

}  // namespace k7
