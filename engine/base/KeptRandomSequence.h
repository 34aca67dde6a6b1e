#pragma once
// Keeps the C library's random sequence (`rand`, which the game's play and
// the scripts' `math.random` draw from, seeded from the run's seed) where it
// stands while some work draws from it: when the object goes, the next
// `rand` gives what it would have given had the work never run. Work done
// aside from play, such as reading a save back to check it, then changes
// nothing of the game in play, and a recorded run replays the same with or
// without it.
//
// The sequence is the one `random` draws from (the GNU C library's `rand`
// draws from it): its state array is copied as it stands and put back. One
// object at a time, on the thread that plays.
#include <cstddef>
#include <cstdint>

namespace Brisk {

class KeptRandomSequence {
public:
    KeptRandomSequence();
    ~KeptRandomSequence();
    KeptRandomSequence(const KeptRandomSequence&) = delete;
    KeptRandomSequence& operator=(const KeptRandomSequence&) = delete;

private:
    // The largest state array of the generator: 63 words of state and one
    // that tells its kind and position.
    static constexpr size_t kMostWords = 64;

    int32_t mAside[kMostWords] = {};  // a state of its own, to step away from the one in use
    char* mActive = nullptr;          // the state array in use
    int32_t mKept[kMostWords] = {};   // its copy
    size_t mWords = 0;
};

}  // namespace Brisk
