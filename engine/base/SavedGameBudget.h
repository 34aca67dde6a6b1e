#pragma once
// What one saved game may make when it is read. Every value of a saved game
// lies in its range (SavedGameLimits.h), yet the ranges do not bound their
// sum: a file of a few kilobytes can hold a thousand life scenes of the
// largest size, each asking for a snapshot picture of its own, or one label
// whose megabytes of text are wrapped at a width of one pixel and drawn
// again at every frame. The budget bounds what the objects of one file make
// together. Each class charges it while it is read, before it makes what it
// charges for (a picture, a layout); a file beyond it is refused like any
// damaged file (ArchiveDamaged), before the memory or the time is spent.
//
// The limits are those of an honest game with a wide margin. The most an
// honest saved game of the shipped content was measured to use (over games
// saved in play, paused, in the shop, in the life scene and with the well
// one stripe short of full, the shipped demo's saved game and the fuzz
// seeds of every widget class; game/app/tests/SavedGameBudgetTest.cpp
// measures them again):
//   pictures     266 860 pixels (six stripes in the well; a cached life
//                scene of the whole screen would add 480 000)
//   widgets      211
//   particles    99
//   life scenes  1
//   stripes      6
//   text         451 bytes (the shop's captions, held and expanded)
//   lines        28
// Each limit is more than ten times that.
#include <cstdint>

namespace Brisk {

class ArchiveReader;

namespace saved {

class Budget {
public:
    enum Kind {
        kPixels,     // pixels of the pictures reading makes (snapshots, tinted and rendered copies)
        kWidgets,    // widgets
        kParticles,  // particle nodes, actions and emitters
        kScenes,     // life scenes
        kStripes,    // stripes
        kText,       // bytes of the texts the widgets show, as held and as expanded
        kLines,      // lines the labels draw: their lines, or the lines their wrapping makes
        kKinds
    };

    // The most of each kind one saved game may make.
    static constexpr uint64_t kLimits[kKinds] = {
        uint64_t(24) << 20,  // pixels: 24 M, 96 MB at 32 bits
        10000,               // widgets
        10000,               // particles
        16,                  // life scenes
        100,                 // stripes
        uint64_t(64) << 10,  // text: 64 KB
        2000,                // lines
    };

    // Adds `amount` of `kind`; throws ArchiveDamaged, naming the kind, once
    // the file's sum passes the kind's limit.
    void Charge(Kind kind, uint64_t amount);
    // Adds `copies` pictures of `width` x `height` pixels (each side
    // truncated; a side below 1 makes no picture).
    void ChargePictures(double width, double height, unsigned copies = 1);

    // What the file has charged so far.
    uint64_t Used(Kind kind) const { return mUsed[kind]; }

private:
    uint64_t mUsed[kKinds] = {};
};

// The budget of the reading in progress: the reader keeps one, so each load
// (each reader) starts from nothing.
Budget& BudgetOf(ArchiveReader& ar);

}  // namespace saved
}  // namespace Brisk
