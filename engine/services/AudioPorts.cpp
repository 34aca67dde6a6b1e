/*
 * Builds each port by asking the shared audio system for its manager or music interface, destroys
 * that object before the port's share of the system goes, and hands out the underlying objects
 * only when the application's ports are these real ones.
 */
#include "engine/services/AudioPorts.h"

#include <utility>

#include "engine/app/BriskAppBase.h"

namespace Brisk {

// The manager is made from mAudio after the move, which works because mAudio is declared, and so
// initialised, first.
SoundManagerPort::SoundManagerPort(std::shared_ptr<AudioSystem> audio, DSoundManager::TickSource ticks)
    : mAudio(std::move(audio)), mManager(mAudio->MakeSoundManager(std::move(ticks))) {}

SoundManagerPort::~SoundManagerPort() { mManager.reset(); }

MusicInterfacePort::MusicInterfacePort(std::shared_ptr<AudioSystem> audio)
    : mAudio(std::move(audio)), mMusic(mAudio->MakeMusicInterface()) {}

MusicInterfacePort::~MusicInterfacePort() { mMusic.reset(); }

DSoundManager* AppSoundManager(BriskAppBase& app) {
    auto* port = dynamic_cast<SoundManagerPort*>(app.GetSoundManager());
    return port ? &port->Manager() : nullptr;
}

BassMusicInterface* AppMusicInterface(BriskAppBase& app) {
    auto* port = dynamic_cast<MusicInterfacePort*>(app.mMusicInterface.get());
    return port ? &port->Music() : nullptr;
}

}  // namespace Brisk
