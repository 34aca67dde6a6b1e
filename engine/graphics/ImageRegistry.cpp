#include "engine/graphics/ImageRegistry.h"

#include <atomic>

namespace Brisk {

namespace {
std::atomic<ImageRegistry*> gCurrentRegistry{nullptr};
}

ImageRegistry* ImageRegistry::Current() { return gCurrentRegistry.load(); }

void ImageRegistry::SetCurrent(ImageRegistry* registry) { gCurrentRegistry.store(registry); }

}  // namespace Brisk
