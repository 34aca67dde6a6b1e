#pragma once
// The board's error texts: shown with the caption "Message" and one OK button,
// through the application's message box while there is an application (which
// logs them instead when it is set to), else through the platform's
// message-box sink. Play goes on after them.
#include <string>

namespace k7 {

void ShowBoardMessage(const std::string& text);
// The same with a caption of its own.
void ShowBoardMessage(const std::string& text, const std::string& caption);

}  // namespace k7
