#pragma once
#include <functional>
#include <string>

namespace platform {

// Buttons and answers of a message box, as the engine asks for them.
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxIcon { None, Info, Warning, Error, Question };
enum class BoxAnswer { Ok, Cancel, Yes, No };

struct BoxRequest {
    std::string text;
    std::string caption;
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::None;
};

// Shows a message box: through the installed sink when there is one (tests
// install a recorder), else an SDL box when a display exists, else the text on
// standard error as "caption: text", answered with the default answer (the
// first button). Texts may be Windows-1252 or UTF-8; standard error gets UTF-8.
// Callable from any thread.
BoxAnswer ShowMessageBox(const BoxRequest& request);

// The sink that shows boxes; returns the previous one. An empty function
// restores the default.
using MessageBoxSink = std::function<BoxAnswer(const BoxRequest&)>;
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// The default answer of a set of buttons (Ok, Ok, Yes, Yes).
BoxAnswer DefaultAnswer(BoxButtons buttons);

// The box as text on standard error, "caption: text", answered with the
// default answer: where boxes go without a sink and without a display.
BoxAnswer PrintMessageBox(const BoxRequest& request);

// The program's entry registers how to show a real box once a display
// exists (SdlMessageBox; an empty function when it goes). An installed sink
// comes first.
void SetGraphicalMessageBox(MessageBoxSink shower);

}  // namespace platform
