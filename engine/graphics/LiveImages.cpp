/*
 * Every operation holds the recursive display lock for its whole run. A thread that already holds
 * it, as users of Snapshot must, can still call them.
 */
#include "engine/graphics/LiveImages.h"

#include "engine/graphics/MemoryImage.h"

namespace Brisk {

void LiveImages::Add(MemoryImage* image) {
    platform::ScopedLock guard(mLock);
    // Null is ignored, and adding an image twice keeps one entry.
    if (image) mImages.insert(image);
}

void LiveImages::Remove(MemoryImage* image) {
    platform::ScopedLock guard(mLock);
    // Removing an image that is not in the set does nothing.
    mImages.erase(image);
}

size_t LiveImages::Count() {
    platform::ScopedLock guard(mLock);
    return mImages.size();
}

bool LiveImages::Contains(MemoryImage* image) {
    platform::ScopedLock guard(mLock);
    return mImages.count(image) != 0;
}

std::vector<MemoryImage*> LiveImages::Snapshot() {
    platform::ScopedLock guard(mLock);
    // A copy, so later changes to the set do not reach it.
    return std::vector<MemoryImage*>(mImages.begin(), mImages.end());
}

void LiveImages::DisplayRebuilt() {
    platform::ScopedLock guard(mLock);
    for (MemoryImage* image : mImages) image->ApplyDeferredChanges();
}

void LiveImages::DisplayReleasing() {
    platform::ScopedLock guard(mLock);
    for (MemoryImage* image : mImages) image->DeleteAllCaches();
}

void LiveImages::DropTextures() {
    platform::ScopedLock guard(mLock);
    for (MemoryImage* image : mImages) image->DeleteTextureData();
}

void LiveImages::ForgetAll() {
    platform::ScopedLock guard(mLock);
    for (MemoryImage* image : mImages) image->ForgetRegistry();
    mImages.clear();
}

}  // namespace Brisk
