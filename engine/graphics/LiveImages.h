#pragma once
// The set of live memory images and the display lock that guards it. The
// application keeps one: every memory image made while the application
// exists joins the set when it is made and leaves it when it is deleted, and
// the display's changes reach every image in it. The set is only touched
// under the lock, because the loading thread makes images while the main
// thread draws and rebuilds the display.
#include <cstddef>
#include <set>
#include <vector>

#include "platform/Lock.h"

namespace Brisk {

class MemoryImage;

class LiveImages {
public:
    LiveImages() = default;
    LiveImages(const LiveImages&) = delete;
    LiveImages& operator=(const LiveImages&) = delete;

    // The display lock: the display takes it too, for every surface it makes
    // and for every present and rebuild.
    platform::RecursiveLock& Lock() { return mLock; }

    void Add(MemoryImage* image);
    void Remove(MemoryImage* image);
    size_t Count();
    bool Contains(MemoryImage* image);
    // The images in the set's order. Callers that use them hold the lock.
    std::vector<MemoryImage*> Snapshot();

    // The display was set up again: each image repeats its deferred
    // palettizing and purging.
    void DisplayRebuilt();
    // The display is about to be set up again: each image drops what was made
    // for the old one.
    void DisplayReleasing();
    // The 3D mode changes: each image drops its texture data.
    void DropTextures();
    // The application goes: every image forgets it, so that deleting one later
    // reaches no application, and the set is emptied.
    void ForgetAll();

private:
    platform::RecursiveLock mLock;
    std::set<MemoryImage*> mImages;
};

}  // namespace Brisk
