#pragma once
// The application's sound and music ports over the real sound manager and
// music interface. Each port shares the audio system its manager was made
// from and deletes the manager first, so the audio system (mixer, output and
// music library) always outlives the managers that use it, whatever order
// the application deletes the ports in.
#include <memory>

#include "engine/app/AppPorts.h"
#include "engine/services/AudioSystem.h"

namespace Brisk {

class BriskAppBase;

class SoundManagerPort : public SoundPort {
public:
    // `ticks` gives the sound manager its milliseconds (default: a steady clock).
    explicit SoundManagerPort(std::shared_ptr<AudioSystem> audio, DSoundManager::TickSource ticks = {});
    ~SoundManagerPort() override;

    DSoundManager& Manager() { return *mManager; }
    AudioSystem& Audio() { return *mAudio; }

    void SetVolume(double volume) override { mManager->SetOverallVolume(volume); }
    void StopAllInstances() override { mManager->StopAllInstances(); }
    bool PlayOnce(int soundId, int pan, bool withPan) override {
        return PlaySoundOnce(*mManager, soundId, pan, withPan);
    }
    double GetWaveOutVolume() override { return mManager->GetWaveOutVolume(); }
    void SetWaveOutVolume(double volume) override { mManager->SetWaveOutVolume(volume); }
    // The output needs no window; the manager only hears about the mode.
    void SetWindow(bool windowed) override { mManager->SetCooperativeWindow(nullptr, windowed); }

private:
    // Declared first: destroyed after the manager.
    std::shared_ptr<AudioSystem> mAudio;
    std::unique_ptr<DSoundManager> mManager;
};

class MusicInterfacePort : public MusicPort {
public:
    explicit MusicInterfacePort(std::shared_ptr<AudioSystem> audio);
    ~MusicInterfacePort() override;

    BassMusicInterface& Music() { return *mMusic; }
    AudioSystem& Audio() { return *mAudio; }

    void SetVolume(double volume) override { mMusic->SetVolume(volume); }
    void StepFades() override { mMusic->StepFades(); }
    void StopAllMusic() override { mMusic->StopAllMusic(); }

private:
    // Declared first: destroyed after the music interface.
    std::shared_ptr<AudioSystem> mAudio;
    std::unique_ptr<BassMusicInterface> mMusic;
};

// The application's real sound manager and music interface; null while it has
// none or runs with stand-ins. The game loads its sounds and music through them.
DSoundManager* AppSoundManager(BriskAppBase& app);
BassMusicInterface* AppMusicInterface(BriskAppBase& app);

}  // namespace Brisk
