/*
 * The null device's Start always refuses with DisplayCodes::kNo3D, whatever the size.
 */
#include "platform/RenderDevice.h"

#include "platform/Surface.h"

namespace platform {

uint32_t NullRenderDevice::Start(int, int) { return DisplayCodes::kNo3D; }

}  // namespace platform
