#pragma once
#include "platform/Lock.h"

namespace Brisk {

// The engine's lock: re-entrant, so code holding it may call code that takes
// it again on the same thread.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mLock.lock(); }
    void Leave() { mLock.unlock(); }
    bool TryEnter() { return mLock.try_lock(); }

private:
    platform::RecursiveLock mLock;
};

// Holds a CriticalSection for the lifetime of the scope.
class CritSectLock {
public:
    explicit CritSectLock(CriticalSection& section) : mSection(section) { mSection.Enter(); }
    ~CritSectLock() { mSection.Leave(); }
    CritSectLock(const CritSectLock&) = delete;
    CritSectLock& operator=(const CritSectLock&) = delete;

private:
    CriticalSection& mSection;
};

}  // namespace Brisk
