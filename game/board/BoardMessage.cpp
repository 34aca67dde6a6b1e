/*
 * Sends a board message to the running application's message box when one is registered, otherwise
 * to the platform box with an OK button and no icon.
 */
#include "game/board/BoardMessage.h"

#include "engine/app/BriskAppBase.h"
#include "platform/MessageBox.h"

namespace k7 {

void ShowBoardMessage(const std::string& text) { ShowBoardMessage(text, "Message"); }

void ShowBoardMessage(const std::string& text, const std::string& caption) {
    if (Brisk::BriskAppBase* app = Brisk::gBriskApp.load()) {
        app->ShowMessageBox(text, caption);
        return;
    }
    platform::ShowMessageBox({text, caption, platform::BoxButtons::Ok, platform::BoxIcon::None});
}

}  // namespace k7
