#include "engine/services/RealAppFactory.h"

#include "engine/app/BriskAppBase.h"
#include "engine/app/WidgetManagerAdapter.h"
#include "engine/services/AudioPorts.h"

namespace Brisk {

RealAppFactory::RealAppFactory() = default;

RealAppFactory::~RealAppFactory() = default;

std::unique_ptr<WidgetManagerPort> RealAppFactory::MakeWidgetManager(BriskAppBase& app) {
    return std::make_unique<WidgetManagerAdapter>(app);
}

std::shared_ptr<AudioSystem> RealAppFactory::Audio() {
    if (!mAudio) {
        mAudio = std::make_shared<AudioSystem>();
        OpenAudioOutput(*mAudio);
    }
    return mAudio;
}

std::unique_ptr<SoundPort> RealAppFactory::MakeSoundManager(BriskAppBase& app) {
    // Reaping finished sounds runs on the application's clock.
    platform::Clock* clock = &app.Clock();
    return std::make_unique<SoundManagerPort>(Audio(), [clock] { return clock->Milliseconds(); });
}

std::unique_ptr<MusicPort> RealAppFactory::MakeMusicInterface(BriskAppBase&) {
    return std::make_unique<MusicInterfacePort>(Audio());
}

}  // namespace Brisk
