#include "game/core/DamagedFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/app/BriskAppBase.h"
#include "platform/MessageBox.h"

namespace k7 {

std::string SetDamagedFileAside(const std::string& path) {
    // A name counts as taken by whatever stands there, a dangling link too.
    auto taken = [](const std::string& name) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(name, ec));
    };
    std::string name = path + ".damaged";
    for (int n = 2; taken(name); ++n) name = path + ".damaged-" + std::to_string(n);
    return std::rename(path.c_str(), name.c_str()) == 0 ? name : std::string();
}

std::string ReportDamagedFile(const std::string& what, const std::string& path, const std::string& why,
                              const std::string& afterwards) {
    const std::string aside = SetDamagedFileAside(path);
    std::string text = what + " \"" + path + "\" cannot be read (" + why + ").";
    if (!aside.empty()) text += " The file was kept as \"" + aside + "\".";
    ShowFileMessage(text + afterwards);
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
