/*
 * Builds the SDL window objects and connects their window procedure to the application. The
 * constructor wires the members in declaration order: the SDL system over the application's clock,
 * a host over its deferred messages, the procedure over host, input and system, and the windows
 * over system and procedure. The factory hands the procedure over only after the video part
 * opened.
 */
#include "engine/app/SdlWindowsFactory.h"

#include "engine/app/BriskAppBase.h"
#include "engine/app/WidgetManager.h"

namespace Brisk {

SdlWindows::SdlWindows(BriskAppBase& app, std::unique_ptr<InputReceiver> input)
    : mApp(app),
      mSystem(app.Clock()),
      mInput(std::move(input)),
      mHost(app, app.GetDeferredMessages()),
      mProcedure(mHost, *mInput, mSystem),
      mWindows(mSystem, &mProcedure) {}

SdlWindows::~SdlWindows() {
    // The application must not hand input to a procedure that is gone.
    if (mApp.GetWindowProcedure() == &mProcedure) mApp.SetWindowProcedure(nullptr);
}

bool SdlWindows::Open() { return mSystem.Open(); }

std::unique_ptr<SdlWindows> MakeSdlWindows(BriskAppBase& app, WidgetManager& manager, std::string* error) {
    return MakeSdlWindows(app, std::make_unique<InputReceiverFor<WidgetManager>>(manager), error);
}

std::unique_ptr<SdlWindows> MakeSdlWindows(BriskAppBase& app, std::unique_ptr<InputReceiver> input,
                                           std::string* error) {
    if (!input) {
        if (error) *error = "The windows need a receiver of input.";
        return nullptr;
    }
    auto windows = std::make_unique<SdlWindows>(app, std::move(input));
    // On failure the new object is destroyed here, before the application ever holds its
    // procedure.
    if (!windows->Open()) {
        if (error) *error = "Failed to start the video system: " + windows->LastError();
        return nullptr;
    }
    app.SetWindowProcedure(&windows->Procedure());
    return windows;
}

}  // namespace Brisk
