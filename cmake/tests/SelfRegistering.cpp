// Nothing refers to this file by name: only its static object registers it.
// Without whole-archive linking the linker would leave it out.
#include "cmake/tests/Registrations.h"

namespace {

const bool kRegistered = brisk_check::Register("self-registering");

}  // namespace
