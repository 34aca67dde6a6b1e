#pragma once
// Test support: what this thread allocates while a watch lives: how many
// allocations and frees it makes, and the largest single allocation, so that
// a test can show that a loop allocates nothing, or that a reader of outside
// input never asks for more memory than its input could justify. The
// sanitizer runtimes call a hook on every allocation and free; other builds
// cannot watch (Available() false).
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#define BRISK_WATCHES_ALLOCATIONS 1
#endif

namespace platform {

class AllocationWatch {
public:
    static bool Available() {
#ifdef BRISK_WATCHES_ALLOCATIONS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        return installed;
#else
        return false;
#endif
    }
    AllocationWatch() {
        Available();
        State() = {true, 0, 0};
    }
    ~AllocationWatch() { State().watching = false; }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // Allocations and frees so far.
    int Count() const { return State().count; }
    // The size of the largest allocation so far.
    size_t Largest() const { return State().largest; }

private:
    struct Watched {
        bool watching;
        int count;
        size_t largest;
    };
    static Watched& State() {
        static thread_local Watched state{false, 0, 0};
        return state;
    }
    static void OnMalloc(const volatile void*, size_t size) {
        Watched& s = State();
        if (!s.watching) return;
        ++s.count;
        if (size > s.largest) s.largest = size;
    }
    static void OnFree(const volatile void*) {
        Watched& s = State();
        if (s.watching) ++s.count;
    }
};

}  // namespace platform
