#include "engine/base/KeptRandomSequence.h"

#include <cstdlib>
#include <cstring>

namespace Brisk {

namespace {

// The generator's kinds, as the first word of a state array tells them (the
// kind plus five times its position), with the words of state each uses.
constexpr int kKinds = 5;
constexpr size_t kStateWords[kKinds] = {1, 7, 15, 31, 63};

}  // namespace

// Stepping to a state of our own writes the kind and position of the state
// in use into its first word, so that a copy of the array holds all of it.
KeptRandomSequence::KeptRandomSequence() {
    mActive = initstate(1, reinterpret_cast<char*>(mAside), sizeof mAside);
    setstate(mActive);
    if (!mActive) return;
    int32_t first = 0;
    std::memcpy(&first, mActive, sizeof first);
    if (first < 0) {
        mActive = nullptr;
        return;
    }
    mWords = kStateWords[first % kKinds] + 1;
    std::memcpy(mKept, mActive, mWords * sizeof(int32_t));
}

KeptRandomSequence::~KeptRandomSequence() {
    if (!mActive) return;
    // The array is put back while another one is in use, then taken up again.
    initstate(1, reinterpret_cast<char*>(mAside), sizeof mAside);
    std::memcpy(mActive, mKept, mWords * sizeof(int32_t));
    setstate(mActive);
}

}  // namespace Brisk
