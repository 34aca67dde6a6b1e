#pragma once
// The application's resource port over the engine resource manager, and the
// resource host through which the manager reaches the application: images
// are surface-backed images on the application's display once it has one,
// sounds go to the application's sound manager, the 3D answer and fatal
// errors are the application's.
#include <memory>
#include <string>

#include "engine/app/AppPorts.h"
#include "engine/graphics/ResourceManager.h"

namespace Brisk {

class BriskAppBase;

class AppResourceHost : public ResourceHost {
public:
    // The application must outlive the host.
    explicit AppResourceHost(BriskAppBase& app);

    // A surface-backed image on the application's display; a memory image
    // while the application has no engine display (stand-in display).
    std::unique_ptr<MemoryImage> CreateImage() override;
    bool Is3DAccelerated() const override;
    // Through the application's sound manager (made after the resource
    // manager, so asked for on each use); loads fail while it has none.
    bool LoadSound(int id, const std::string& fileName) override;
    void FreeSound(int id) override;
    void SetSoundDefaults(int id, double volume, int pan) override;
    // A surface-backed image gets its display surface (made now when the
    // display is up, else when it is next set up).
    bool UseSurface(MemoryImage& image) override;
    // An image held in a surface is left as it is: the surface holds the
    // picture, and reducing the colours would give the surface up again.
    bool PalettizeLater(MemoryImage& image) override;
    // Shown by the application (from the loading thread: at its next update).
    void ShowFatalError(const std::string& text) override;

private:
    BriskAppBase& mApp;
};

class ResourceManagerPort : public ResourcePort {
public:
    explicit ResourceManagerPort(BriskAppBase& app);
    ~ResourceManagerPort() override;

    ResourceManager& Manager() { return mManager; }

    bool LoadManifest(const std::string& dataPath) override { return mManager.ParseResourcesFile(dataPath); }
    std::string ErrorText() const override { return mManager.ErrorText(); }

private:
    // Declared first: the manager uses it until it is gone.
    AppResourceHost mHost;
    ResourceManager mManager;
};

// The application's real resource manager; null while it runs with a stand-in.
ResourceManager* AppResourceManager(BriskAppBase& app);

}  // namespace Brisk
