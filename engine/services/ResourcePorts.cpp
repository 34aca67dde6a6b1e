/*
 * Connects the engine resource manager to the application. AppResourceHost looks up the display
 * and sound manager on every call, because either may be missing or made later.
 * ResourceManagerPort owns both the host and the manager that uses it.
 */
#include "engine/services/ResourcePorts.h"

#include "engine/app/BriskAppBase.h"
#include "engine/graphics/DDImage.h"
#include "engine/services/AudioPorts.h"
#include "engine/audio/DSoundManager.h"
#include "engine/services/DisplayPorts.h"

namespace Brisk {

AppResourceHost::AppResourceHost(BriskAppBase& app) : mApp(app) {}

std::unique_ptr<MemoryImage> AppResourceHost::CreateImage() {
    // Falls back to the base host's plain memory image while the application has no engine display
    // interface.
    if (DDInterface* display = AppDisplayInterface(mApp)) return std::make_unique<DDImage>(display);
    return ResourceHost::CreateImage();
}

bool AppResourceHost::Is3DAccelerated() const { return mApp.Is3DAccelerated(); }

bool AppResourceHost::LoadSound(int id, const std::string& fileName) {
    SoundManager* sounds = AppSoundManager(mApp);
    // Without a sound manager the load fails and returns false.
    return sounds && sounds->LoadSoundFile(id, fileName);
}

void AppResourceHost::FreeSound(int id) {
    if (SoundManager* sounds = AppSoundManager(mApp)) sounds->FreeSound(id);
}

void AppResourceHost::SetSoundDefaults(int id, double volume, int pan) {
    if (SoundManager* sounds = AppSoundManager(mApp)) {
        sounds->SetDefaultVolume(id, volume);
        sounds->SetDefaultPan(id, pan);
    }
}

bool AppResourceHost::UseSurface(MemoryImage& image) {
    auto* surfaceImage = dynamic_cast<DDImage*>(&image);
    // Images that are not DDImage get no surface, and the call returns false.
    return surfaceImage && surfaceImage->EnsureSurface();
}

bool AppResourceHost::PalettizeLater(MemoryImage& image) {
    auto* surfaceImage = dynamic_cast<DDImage*>(&image);
    // Only asks whether a surface exists; unlike UseSurface it never makes one.
    return surfaceImage && surfaceImage->HasSurface();
}

void AppResourceHost::ShowFatalError(const std::string& text) { mApp.ShowFatalError(text); }

// mHost is declared before mManager, so it is already built when its address is handed to the
// manager.
ResourceManagerPort::ResourceManagerPort(BriskAppBase& app) : mHost(app), mManager(&mHost) {}

ResourceManagerPort::~ResourceManagerPort() = default;

ResourceManager* AppResourceManager(BriskAppBase& app) {
    // The cast gives null when the application's resource port is some other kind.
    auto* port = dynamic_cast<ResourceManagerPort*>(app.mResourceManager.get());
    return port ? &port->Manager() : nullptr;
}

}  // namespace Brisk
