#pragma once
// What one saved game may make when it is read. Every value of a saved game
// lies in its range (SavedGameLimits.h), yet the ranges do not bound their
// sum: a file of a few kilobytes can hold a thousand life scenes of the
// largest size, each asking for a snapshot picture of its own, a thousand
// pictures that each cover the screen, or one label whose megabytes of text
// are wrapped at a width of one pixel and drawn again at every frame. The
// budget bounds what the objects of one file make and draw together. Each
// class charges it while it is read, before it makes what it charges for (a
// picture, a layout); a file beyond it is refused like any damaged file
// (ArchiveDamaged), before the memory or the time is spent.
//
// The limits keep play at full speed: a file at any one limit, or at all of
// them at once, loads in a tenth of a second and draws its frames in a few
// milliseconds in the Release build (bench/bench_saved_games.cpp measures
// it: the slowest single kind, the drawn area spent on translucent pictures
// of the whole screen, runs above 130 frames a second, every limit at once
// above 100). They stand about twice above what an honest saved game of the
// shipped content asks for. The most it was measured to use (over games
// saved in play, paused, in the shop, in the life scene, as a level starts
// with its celebration flying, with sparks and coins in flight, and with the
// well full, the shipped demo's saved game and the fuzz seeds of every widget
// class; game/app/tests/SavedGameBudgetTest.cpp measures them again):
//
//   kind         used most   of it passing   asked most   room     limit
//   pictures     307 084     265 548         1 090 112    1 M      4 M
//   drawn area   1 938 880   1 250 832       2 288 048    1.6 M    4 M
//   widgets      228         152             476          400      1 000
//   particles    263         263             504          500      1 000
//   life scenes  1           1               3            2        6
//   stripes      7           7               10           10       24
//   text         2 704       1 456           3 296        2 K      8 K
//   lines        28          15              77           64       500
//
// ("asked" is what stays, plus the larger of what passes and the room.)
//
// Room for play: a game that was read goes on to make and unmake things, as
// stripes come in, shapes ride the conveyor, dialogs open and effects fly,
// and its next save must read too. What play makes that way passes (the
// board's stripe area, conveyor, cursor and discard with what they hold, the
// windows opened over a screen, hint bubbles, particle widgets whose
// particles are all bound to die soon), and the budget keeps room for it
// beside what stays: a file is read when what stays, plus the larger of what
// passes in it and the room, lies within the limit. What passes in a game
// never grows beyond the room, so a game that was read writes saves that
// read. A file's own passing parts count toward the room.
#include <cstdint>

namespace Brisk {

class ArchiveReader;

namespace saved {

class Budget {
public:
    enum Kind {
        kPixels,     // pixels of the pictures reading makes (snapshots, tinted and rendered copies, stand-ins)
        kDrawn,      // pixels the file's pictures draw at each frame, each picture clipped to the screen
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
        uint64_t(4) << 20,   // pictures: 4 M pixels, 16 MB at 32 bits
        4000000,             // drawn area: about eight screens
        1000,                // widgets
        1000,                // particles
        6,                   // life scenes
        24,                  // stripes
        uint64_t(8) << 10,   // text: 8 KB
        500,                 // lines
    };
    // The room kept for what passes in play (see above), within each limit.
    static constexpr uint64_t kRoomForPlay[kKinds] = {
        uint64_t(1) << 20, 1600000, 400, 500, 2, 10, uint64_t(2) << 10, 64,
    };
    // The screen the pictures are drawn on: what a picture draws each frame
    // is its part on the screen, at most the screen's width and height.
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;
    // The least a shown text counts: what play writes into it fits.
    static constexpr uint64_t kTextRoom = 32;

    // Adds `amount` of `kind`; throws ArchiveDamaged, naming the kind, once
    // the file asks for more than the kind's limit.
    void Charge(Kind kind, uint64_t amount);
    // Adds a text of `bytes` that a widget shows. Play sets such texts anew
    // (a score, a level's banner), so each counts as at least kTextRoom.
    void ChargeText(uint64_t bytes) { Charge(kText, bytes > kTextRoom ? bytes : kTextRoom); }
    // Adds `copies` pictures of `width` x `height` pixels (each side
    // truncated; a side below 1 makes no picture).
    void ChargePictures(double width, double height, unsigned copies = 1);
    // Adds what `copies` pictures drawn `width` x `height` pixels large draw
    // each frame: each side truncated, taken without its sign and limited to
    // the screen's.
    void ChargeDrawn(double width, double height, unsigned copies = 1);

    // What the file has charged so far, and the part of it that passes.
    uint64_t Used(Kind kind) const { return mUsed[kind]; }
    uint64_t Passing(Kind kind) const { return mPassing[kind]; }
    // What the file asks for of the kind: what stays, plus the larger of
    // what passes and the room for play.
    uint64_t Demand(Kind kind) const;

    // While a scope is open, what is charged passes (see above). A scope
    // opened while reading a particle widget can find that it stays after
    // all: Keep moves what was charged within it to what stays (within an
    // outer scope it goes on passing).
    class PassingScope {
    public:
        PassingScope() = default;
        explicit PassingScope(Budget* budget);
        PassingScope(const PassingScope&) = delete;
        PassingScope& operator=(const PassingScope&) = delete;
        ~PassingScope();
        void Keep();

    private:
        Budget* mBudget = nullptr;
        bool mOutermost = false;
        uint64_t mPassingBefore[kKinds] = {};
    };

private:
    // Throws ArchiveDamaged, naming the kind.
    [[noreturn]] static void Refuse(Kind kind);
    uint64_t RoomLeft(Kind kind) const;

    uint64_t mUsed[kKinds] = {};
    uint64_t mPassing[kKinds] = {};
    int mPassingDepth = 0;
};

// The budget of the reading in progress: the reader keeps one, so each load
// (each reader) starts from nothing.
Budget& BudgetOf(ArchiveReader& ar);

// Opened at the start of the serialize of a class that play makes and
// unmakes: while reading, a passing scope; while writing, nothing.
template <class Archive>
Budget::PassingScope PassesInPlay(Archive& ar) {
    if constexpr (Archive::is_loading::value)
        return Budget::PassingScope(&BudgetOf(ar));
    else
        return Budget::PassingScope();
}

}  // namespace saved
}  // namespace Brisk
