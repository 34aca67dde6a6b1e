#include "platform/sdl/SdlMessageBox.h"

#include <SDL.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/BoxTextWrap.h"
#include "platform/CodePage.h"
#include "platform/TerminationSignals.h"
#include "platform/sdl/SdlWindow.h"

namespace platform {
namespace {

std::mutex gCallLock;
SdlMessageBox::Call gCall;

// SDL's own box, unless the video driver shows nothing: SDL would then look
// for a display of its own and could put the box on one nobody watches.
int ShowWithSdl(const SDL_MessageBoxData& data, int* buttonId) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return -1;
    return SDL_ShowMessageBox(&data, buttonId);
}

struct Button {
    BoxAnswer answer;
    const char* label;
};

// The buttons in the order they stand, the first taking Return; the answer
// that Escape and closing the box give.
std::vector<Button> ButtonsOf(BoxButtons buttons, BoxAnswer& onEscape) {
    switch (buttons) {
    case BoxButtons::Ok:
        onEscape = BoxAnswer::Ok;
        return {{BoxAnswer::Ok, "OK"}};
    case BoxButtons::OkCancel:
        onEscape = BoxAnswer::Cancel;
        return {{BoxAnswer::Ok, "OK"}, {BoxAnswer::Cancel, "Cancel"}};
    case BoxButtons::YesNo:
        onEscape = BoxAnswer::No;
        return {{BoxAnswer::Yes, "Yes"}, {BoxAnswer::No, "No"}};
    case BoxButtons::YesNoCancel:
        onEscape = BoxAnswer::Cancel;
        return {{BoxAnswer::Yes, "Yes"}, {BoxAnswer::No, "No"}, {BoxAnswer::Cancel, "Cancel"}};
    }
    onEscape = BoxAnswer::Ok;
    return {{BoxAnswer::Ok, "OK"}};
}

Uint32 IconFlag(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case BoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

}  // namespace

SdlMessageBox::Call SdlMessageBox::SetCall(Call call) {
    std::lock_guard<std::mutex> lock(gCallLock);
    Call old = std::move(gCall);
    gCall = std::move(call);
    return old;
}

SdlMessageBox::SdlMessageBox(SdlWindow& window) : mWindow(window) {}

SdlMessageBox::~SdlMessageBox() {
    if (mInstalled) SetGraphicalMessageBox(nullptr);
}

void SdlMessageBox::Install() {
    mThread = std::this_thread::get_id();
    mInstalled = true;
    SetGraphicalMessageBox([this](const BoxRequest& request) { return Show(request); });
}

BoxAnswer SdlMessageBox::Show(const BoxRequest& request) {
    if (std::this_thread::get_id() != mThread) return PrintMessageBox(request);

    const std::string message = WrapBoxText(GameTextToUtf8(request.text));
    const std::string title = GameTextToUtf8(request.caption);
    BoxAnswer onEscape = BoxAnswer::Ok;
    const std::vector<Button> buttons = ButtonsOf(request.buttons, onEscape);
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].answer == onEscape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, int(buttons[i].answer), buttons[i].label});
    }

    // Modal over the game's window while it is shown, so that it stays in
    // front of it, also in full screen.
    SDL_Window* parent = mWindow.Handle();
    if (parent && (SDL_GetWindowFlags(parent) & SDL_WINDOW_HIDDEN) != 0) parent = nullptr;
    const SDL_MessageBoxData box = {IconFlag(request.icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                    parent,
                                    title.c_str(),
                                    message.c_str(),
                                    int(data.size()),
                                    data.data(),
                                    nullptr};
    Call call;
    {
        std::lock_guard<std::mutex> lock(gCallLock);
        call = gCall;
    }
    // A termination signal ends the process while the box holds this thread.
    ModalWait wait;
    if (!wait.MayBlock()) return PrintMessageBox(request);
    int pressed = -1;
    if ((call ? call(box, &pressed) : ShowWithSdl(box, &pressed)) < 0) return PrintMessageBox(request);
    for (const Button& b : buttons)
        if (int(b.answer) == pressed) return b.answer;
    return onEscape;
}

}  // namespace platform
