#pragma once
#include <cstdint>

#include "engine/graphics/PixelFormat.h"

namespace Brisk {

class DDInterface;
class MemoryImage;

// The application as images see it: the set of live images that display
// changes walk (kept in a LiveImages), the 3D texture side, the display and
// its pixel format. The application object implements it and takes the
// display lock itself where the set is touched. Images made without a
// registry are not registered; to them the display counts as software
// drawing in 32-bit X8R8G8B8, and no texture data exists.
class ImageRegistry {
public:
    virtual ~ImageRegistry() = default;

    virtual void RegisterImage(MemoryImage* image) = 0;
    // Removes the image from the live set and forgets its 3D texture.
    virtual void UnregisterImage(MemoryImage* image) = 0;
    virtual void DropImageTexture(MemoryImage* image) = 0;
    virtual bool Is3DAccelerated() const = 0;
    virtual PixelFormat GetDisplayFormat() const = 0;
    // Reads the image's 3D texture back into `bits` (width x height words);
    // false when there is none or it cannot be read.
    virtual bool ReadTextureBits(MemoryImage* image, uint32_t* bits) = 0;
    // The display that surface-backed images made without one use; null
    // while there is none.
    virtual DDInterface* GetDisplay() = 0;
};

// The registry of the process's one application object, which images made
// without a registry of their own join. The application sets it exactly when
// it becomes the application (gBriskApp) and clears it when it stops being
// it; null while there is none.
ImageRegistry* AppImageRegistry();
void SetAppImageRegistry(ImageRegistry* registry);

}  // namespace Brisk
