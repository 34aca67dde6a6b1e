#pragma once
// The factory of a real application: the engine widget manager, the sound
// manager and the music interface on one audio system, and memory images
// joining the application's live-image set, and the windows on SDL. The
// display is still the default stand-in.
#include <memory>
#include <string>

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
    // The SDL windows over the real widget manager. When the video system
    // cannot start, the stand-in windows are made instead and WindowError()
    // says why, so that the program can end with that reason.
    std::unique_ptr<WindowPort> MakeWindows(BriskAppBase& app) override;
    const std::string& WindowError() const { return mWindowError; }

    // The audio system, made and opened on first use.
    std::shared_ptr<AudioSystem> Audio();

protected:
    // Opens the output device; false leaves the program silent.
    virtual bool OpenAudioOutput(AudioSystem& audio) { return audio.Open(); }

private:
    ImageRegistryAdapter::Installation mImageRegistry;
    std::shared_ptr<AudioSystem> mAudio;
    std::string mWindowError;
};

}  // namespace Brisk
