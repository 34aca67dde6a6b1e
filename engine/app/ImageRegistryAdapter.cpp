/*
 * Keeps, for each registered memory image, its live-image wrapper, the application current when it
 * registered and the era it registered in. Installing and uninstalling count installations and
 * advance the era; OwnerOf accepts an entry only when its era is current and its application is
 * still gBriskApp. Each operation changes the map under mLock and makes its application calls
 * after releasing it, and wrappers taken out of the map are freed only after the application has
 * dropped them.
 */
#include "engine/app/ImageRegistryAdapter.h"

#include <vector>

#include "engine/app/BriskAppBase.h"
#include "engine/graphics/MemoryImage.h"

namespace Brisk {

void MemoryLiveImage::DisplayRebuilt() { mImage->ApplyDeferredChanges(); }

void MemoryLiveImage::DisplayReleasing() { mImage->DeleteAllCaches(); }

void MemoryLiveImage::DropTextures() { mImage->DeleteTextureData(); }

ImageRegistryAdapter& ImageRegistryAdapter::Instance() {
    // Left alive at exit: images destroyed by static destructors still reach it.
    static ImageRegistryAdapter* instance = new ImageRegistryAdapter();
    return *instance;
}

ImageRegistryAdapter::Installation::Installation() { Instance().Install(); }

ImageRegistryAdapter::Installation::~Installation() { Instance().Uninstall(); }

void ImageRegistryAdapter::Install() { ChangeInstallations(true); }

void ImageRegistryAdapter::Uninstall() { ChangeInstallations(false); }

void ImageRegistryAdapter::ChangeInstallations(bool install) {
    BriskAppBase* app = gBriskApp.load();
    std::vector<LiveImage*> orphans;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (install) {
            ++mInstallations;
            ImageRegistry::SetCurrent(this);
        } else {
            // Uninstalling with no installation does nothing, and one that leaves others standing
            // only counts down, keeping the era and the current registry.
            if (mInstallations == 0 || --mInstallations > 0) return;
            // Another registry made current meanwhile is left in place.
            if (ImageRegistry::Current() == this) ImageRegistry::SetCurrent(nullptr);
        }
        // A new era begins: entries made before it no longer reach any
        // application, so those still in a living application's set leave it
        // now, before their images can free them.
        for (auto& item : mEntries)
            if (item.second.generation == mGeneration && item.second.app == app && app)
                orphans.push_back(item.second.live.get());
        // From here OwnerOf returns null for every older entry, so unregistering those later calls
        // no application.
        ++mGeneration;
    }
    // Called after the lock is released, keeping the display-lock-first order.
    for (LiveImage* live : orphans) app->UnregisterImage(live);
}

BriskAppBase* ImageRegistryAdapter::OwnerOf(const Entry& entry) const {
    if (entry.generation != mGeneration) return nullptr;
    return gBriskApp.load() == entry.app ? entry.app : nullptr;
}

void ImageRegistryAdapter::RegisterImage(MemoryImage* image) {
    BriskAppBase* app = gBriskApp.load();
    // Without an application, or while uninstalled, an image gets no entry, and unregistering it
    // later finds nothing to do.
    if (!image || !app) return;
    MemoryLiveImage* live = nullptr;
    // An entry left at this address by an image that never said goodbye is
    // taken out of its set before it is freed.
    std::unique_ptr<MemoryLiveImage> previous;
    BriskAppBase* previousOwner = nullptr;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mInstallations == 0) return;
        // operator[] makes an empty entry for a new address.
        Entry& entry = mEntries[image];
        if (entry.live) {
            previousOwner = OwnerOf(entry);
            previous = std::move(entry.live);
        }
        entry.live = std::make_unique<MemoryLiveImage>(image);
        entry.app = app;
        entry.generation = mGeneration;
        live = entry.live.get();
    }
    // The old wrapper is freed when previous goes out of scope at the end, after both application
    // calls.
    if (previousOwner) previousOwner->UnregisterImage(previous.get());
    app->RegisterImage(live);
}

void ImageRegistryAdapter::UnregisterImage(MemoryImage* image) {
    std::unique_ptr<MemoryLiveImage> live;
    BriskAppBase* app = nullptr;
    {
        std::lock_guard<std::mutex> lock(mLock);
        auto it = mEntries.find(image);
        if (it == mEntries.end()) return;
        app = OwnerOf(it->second);
        live = std::move(it->second.live);
        mEntries.erase(it);
    }
    // The entry leaves the set (under the display lock) before it is freed.
    if (app) app->UnregisterImage(live.get());
}

void ImageRegistryAdapter::DropImageTexture(MemoryImage* image) {
    // LiveImageOf takes and releases the lock before the application is called.
    LiveImage* live = LiveImageOf(image);
    BriskAppBase* app = gBriskApp.load();
    if (live && app) app->DropImageTexture(live);
}

LiveImage* ImageRegistryAdapter::LiveImageOf(MemoryImage* image) {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mEntries.find(image);
    if (it == mEntries.end() || !OwnerOf(it->second)) return nullptr;
    return it->second.live.get();
}

MemoryImage* ImageRegistryAdapter::ImageOf(LiveImage* live) {
    // dynamic_cast returns null for wrappers of any other kind.
    auto* entry = dynamic_cast<MemoryLiveImage*>(live);
    return entry ? entry->Image() : nullptr;
}

bool ImageRegistryAdapter::Is3DAccelerated() const {
    BriskAppBase* app = gBriskApp.load();
    return app && app->Is3DAccelerated();
}

PixelFormat ImageRegistryAdapter::GetDisplayFormat() const {
    BriskAppBase* app = gBriskApp.load();
    if (app) {
        if (auto* source = dynamic_cast<DisplayFormatSource*>(app->GetDisplay())) return source->DisplayPixelFormat();
    }
    // Without an application or a format-reporting display, the windowed default.
    return PixelFormat::X8R8G8B8();
}

bool ImageRegistryAdapter::ReadTextureBits(MemoryImage*, uint32_t*) { return false; }

}  // namespace Brisk
