#pragma once
// The factory of a real application: the engine widget manager, the sound
// manager and the music interface on one audio system, and memory images
// joining the application's live-image set. The display and the windows are
// still the default stand-ins.
#include <memory>

#include "engine/app/AppFactory.h"
#include "engine/app/ImageRegistryAdapter.h"
#include "engine/services/AudioSystem.h"

namespace Brisk {

class RealAppFactory : public AppFactory {
public:
    // Installs the image registry for the factory's lifetime (the factory
    // lives as long as the application that owns it).
    RealAppFactory();
    ~RealAppFactory() override;

    std::unique_ptr<WidgetManagerPort> MakeWidgetManager(BriskAppBase& app) override;
    // Both are made on the one audio system, opened on first use; without an
    // output device they are the silent ones.
    std::unique_ptr<SoundPort> MakeSoundManager(BriskAppBase& app) override;
    std::unique_ptr<MusicPort> MakeMusicInterface(BriskAppBase& app) override;

    // The audio system, made and opened on first use.
    std::shared_ptr<AudioSystem> Audio();

protected:
    // Opens the output device; false leaves the program silent.
    virtual bool OpenAudioOutput(AudioSystem& audio) { return audio.Open(); }

private:
    ImageRegistryAdapter::Installation mImageRegistry;
    std::shared_ptr<AudioSystem> mAudio;
};

}  // namespace Brisk
