/*
 * Keeps the one registry pointer in an atomic, so threads read and replace it without a lock.
 */
#include "engine/graphics/ImageRegistry.h"

#include <atomic>

namespace Brisk {

namespace {
std::atomic<ImageRegistry*> gAppRegistry{nullptr};
}

ImageRegistry* AppImageRegistry() { return gAppRegistry.load(); }

void SetAppImageRegistry(ImageRegistry* registry) { gAppRegistry.store(registry); }

}  // namespace Brisk
