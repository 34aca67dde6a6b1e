#pragma once
#include <mutex>

namespace platform {

// The engine's lock: re-entrant, as the code that uses it expects.
using RecursiveLock = std::recursive_mutex;
using ScopedLock = std::lock_guard<std::recursive_mutex>;

}  // namespace platform
