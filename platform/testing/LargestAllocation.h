#pragma once
// Test support: the largest single allocation this thread made while the
// watch lived, so that a test can show a reader of outside input never asks
// for more memory than its input could justify. The sanitizer runtime calls
// a hook on every allocation; other builds cannot watch (Available() false).
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#define BRISK_WATCHES_ALLOCATIONS 1
#endif

namespace platform {

class LargestAllocation {
public:
    static bool Available() {
#ifdef BRISK_WATCHES_ALLOCATIONS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        return installed;
#else
        return false;
#endif
    }
    LargestAllocation() {
        Available();
        Largest() = 0;
        Watching() = true;
    }
    ~LargestAllocation() { Watching() = false; }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    size_t Bytes() const { return Largest(); }

private:
    static size_t& Largest() {
        static thread_local size_t largest = 0;
        return largest;
    }
    static bool& Watching() {
        static thread_local bool watching = false;
        return watching;
    }
    static void OnMalloc(const volatile void*, size_t size) {
        if (Watching() && size > Largest()) Largest() = size;
    }
    static void OnFree(const volatile void*) {}
};

}  // namespace platform
