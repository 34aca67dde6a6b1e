#pragma once
// The factory of a real application: the engine widget manager, the sound
// manager and the music interface on one audio system, and memory images
// joining the application's live-image set, the windows on SDL, the display
// on CPU surfaces presented into the SDL window, and the resource manager
// whose images live on that display.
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
    // The display over the SDL windows. Without them (the video system could
    // not start) the stand-in display is made and DisplayError() says why.
    std::unique_ptr<DisplayPort> MakeDisplay(BriskAppBase& app) override;
    const std::string& DisplayError() const { return mDisplayError; }
    // The engine resource manager on the application's display.
    std::unique_ptr<ResourcePort> MakeResourceManager(BriskAppBase& app) override;

    // The audio system, made and opened on first use.
    std::shared_ptr<AudioSystem> Audio();

protected:
    // Opens the output device; false leaves the program silent.
    virtual bool OpenAudioOutput(AudioSystem& audio) { return audio.Open(); }

private:
    ImageRegistryAdapter::Installation mImageRegistry;
    std::shared_ptr<AudioSystem> mAudio;
    std::string mWindowError;
    std::string mDisplayError;
};

}  // namespace Brisk
