#pragma once
#include <cstdint>

#include "engine/graphics/PixelFormat.h"

namespace Brisk {

class MemoryImage;

// What memory images need of the application and its display: the set of live
// images that display changes walk, the 3D texture side and the display's
// pixel format. The application implements it and installs itself once with
// SetCurrent; the implementation takes the display lock itself where the set
// is touched. Without an installed registry images are not registered, the
// display counts as software drawing in 32-bit X8R8G8B8, and no texture data
// exists.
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

    static ImageRegistry* Current();
    static void SetCurrent(ImageRegistry* registry);
};

}  // namespace Brisk
