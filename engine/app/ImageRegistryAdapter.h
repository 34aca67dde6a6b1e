#pragma once
// Joins memory images to the application's live-image set. Memory images
// register with ImageRegistry::Current(); while this adapter is installed,
// every memory image made while an application exists joins that
// application's set (wrapped as a LiveImage, so that display changes reach
// it) and leaves it when the image is deleted.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "engine/app/AppPorts.h"
#include "engine/graphics/ImageRegistry.h"
#include "engine/graphics/PixelFormat.h"

namespace Brisk {

class BriskAppBase;
class MemoryImage;

// A memory image in the application's live-image set: a display rebuild
// repeats its deferred palettizing and purging, a display about to go takes
// all its derived data, a 3D switch its texture data.
class MemoryLiveImage : public LiveImage {
public:
    explicit MemoryLiveImage(MemoryImage* image) : mImage(image) {}
    MemoryImage* Image() const { return mImage; }
    void DisplayRebuilt() override;
    void DisplayReleasing() override;
    void DropTextures() override;

private:
    MemoryImage* mImage;
};

// A display that can tell memory images its pixel layout (for the caches
// that depend on it). Without one the layout is 32-bit X8R8G8B8, that of a
// windowed display.
class DisplayFormatSource {
public:
    virtual ~DisplayFormatSource() = default;
    virtual PixelFormat DisplayPixelFormat() const = 0;
};

class ImageRegistryAdapter : public ImageRegistry {
public:
    // The one adapter of the process. It is never destroyed: every image made
    // while it was installed keeps a pointer to it until the image goes.
    static ImageRegistryAdapter& Instance();

    // Installs the adapter as the current registry while it lives; the
    // factory of each application holds one. Every installation, and the end
    // of the last one, begins a new era: images registered before it leave
    // their application's set and, when deleted later, touch no application
    // (so an application made later at the same address never sees them).
    class Installation {
    public:
        Installation();
        ~Installation();
        Installation(const Installation&) = delete;
        Installation& operator=(const Installation&) = delete;
    };

    void RegisterImage(MemoryImage* image) override;
    void UnregisterImage(MemoryImage* image) override;
    void DropImageTexture(MemoryImage* image) override;
    bool Is3DAccelerated() const override;
    PixelFormat GetDisplayFormat() const override;
    // No 3D device keeps textures yet, so there is never one to read back.
    bool ReadTextureBits(MemoryImage* image, uint32_t* bits) override;

    // The live-image entry of an image in the current application's set; null when it has none.
    LiveImage* LiveImageOf(MemoryImage* image);
    // The memory image behind a live-image entry made here; null for any other entry.
    static MemoryImage* ImageOf(LiveImage* live);

private:
    ImageRegistryAdapter() = default;
    struct Entry {
        std::unique_ptr<MemoryLiveImage> live;
        BriskAppBase* app = nullptr;
        uint64_t generation = 0;
    };
    // The application the entry belongs to, when that one still exists and
    // the entry was made in the current era; else null.
    BriskAppBase* OwnerOf(const Entry& entry) const;
    void Install();
    void Uninstall();
    void ChangeInstallations(bool install);

    // Guards the entries only; never held while the application takes its
    // display lock, so that the lock order stays display lock first.
    mutable std::mutex mLock;
    std::map<MemoryImage*, Entry> mEntries;
    int mInstallations = 0;
    uint64_t mGeneration = 0;
};

}  // namespace Brisk
