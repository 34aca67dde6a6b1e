/*
 * Builds the real application's ports. MakeWindows tries SDL windows over the application's widget
 * manager; on failure it keeps the reason in mWindowError and falls back to the base factory's
 * windows. MakeDisplay then checks whether the application's windows are SDL ones, so it only gets
 * the SDL display when it runs after a successful MakeWindows. The sound manager and the music
 * interface share the single audio system that Audio() makes.
 */
#include "engine/services/RealAppFactory.h"

#include "engine/app/BriskAppBase.h"
#include "engine/app/SdlWindowsFactory.h"
#include "engine/app/WidgetManagerAdapter.h"
#include "engine/services/AudioPorts.h"
#include "engine/services/DisplayPorts.h"
#include "engine/services/ResourcePorts.h"

namespace Brisk {

RealAppFactory::RealAppFactory() = default;

RealAppFactory::~RealAppFactory() = default;

std::unique_ptr<WidgetManagerPort> RealAppFactory::MakeWidgetManager(BriskAppBase& app) {
    return std::make_unique<WidgetManagerAdapter>(app);
}

std::unique_ptr<WindowPort> RealAppFactory::MakeWindows(BriskAppBase& app) {
    // Cleared first so that a reason left by an earlier failed call does not outlive a later
    // success.
    mWindowError.clear();
    if (WidgetManager* manager = AppWidgetManager(app)) {
        if (std::unique_ptr<SdlWindows> windows = MakeSdlWindows(app, *manager, &mWindowError)) return windows;
    } else {
        mWindowError = "The widget manager is missing.";
    }
    return AppFactory::MakeWindows(app);
}

std::unique_ptr<DisplayPort> RealAppFactory::MakeDisplay(BriskAppBase& app) {
    mDisplayError.clear();
    if (auto* windows = dynamic_cast<SdlWindows*>(app.GetWindows()))
        return std::make_unique<SdlDisplayPort>(app, windows->System());
    // When the windows failed, their reason is also the display's, so it is passed on instead of
    // the generic text.
    mDisplayError = mWindowError.empty() ? "The display needs the SDL windows." : mWindowError;
    return AppFactory::MakeDisplay(app);
}

std::unique_ptr<ResourcePort> RealAppFactory::MakeResourceManager(BriskAppBase& app) {
    return std::make_unique<ResourceManagerPort>(app);
}

std::shared_ptr<AudioSystem> RealAppFactory::Audio() {
    // Made only once. A failed OpenAudioOutput still keeps the system, and the managers made on it
    // are then silent.
    if (!mAudio) {
        mAudio = std::make_shared<AudioSystem>();
        OpenAudioOutput(*mAudio);
    }
    return mAudio;
}

std::unique_ptr<SoundPort> RealAppFactory::MakeSoundManager(BriskAppBase& app) {
    // Reaping finished sounds runs on the application's clock.
    platform::Clock* clock = &app.Clock();
    // The lambda holds a pointer to the application's clock, so that clock must stay alive as long
    // as the sound port calls it.
    return std::make_unique<SoundManagerPort>(Audio(), [clock] { return clock->Milliseconds(); });
}

std::unique_ptr<MusicPort> RealAppFactory::MakeMusicInterface(BriskAppBase&) {
    return std::make_unique<MusicInterfacePort>(Audio());
}

}  // namespace Brisk
