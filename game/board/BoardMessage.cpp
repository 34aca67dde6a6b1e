#include "game/board/BoardMessage.h"

#include "engine/app/BriskAppBase.h"
#include "platform/MessageBox.h"

namespace k7 {

void ShowBoardMessage(const std::string& text) {
    if (Brisk::BriskAppBase* app = Brisk::gBriskApp.load()) {
        app->ShowMessageBox(text, "Message");
        return;
    }
    platform::ShowMessageBox({text, "Message", platform::BoxButtons::Ok, platform::BoxIcon::None});
}

}  // namespace k7
