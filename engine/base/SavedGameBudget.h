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
// (ArchiveDamaged).
//
// What a frame draws: each picture at the largest size its particle actions
// grow it to, its sides without their sign (a mirrored picture draws as many
// pixels), each limited to the screen's, and weighed by what drawing a pixel
// costs the way the picture is drawn (kDrawnCost).
//
// What stays: the file is charged for what stays in the tree once it is
// read. The reader lets go at once of what the compositions were removing
// when the game was saved (a dialog closing with its shade), as the next
// update would; it charges nothing for it but the pictures it made while
// reading (they take their memory until then). Whatever it is charged for,
// the reading as a whole is held to twice each limit (kReadingFactor), so
// that no file takes more than that to be read before it is refused.
//
// Room for play: a game that was read goes on to make and unmake things, as
// stripes come in, shapes ride the conveyor, dialogs open and effects fly,
// and its next save must read too. What play makes that way passes: a thing
// by what it is, wherever it sits (the stripe area's own stripes, the
// conveyor's, the cursor's and the discard's shapes, each with what it
// holds; the windows opened over a screen and hint bubbles, with what they
// hold but stripes; particle widgets whose particles are all bound to die
// soon). The budget keeps room for it beside what stays: a file is read
// when what stays, plus the larger of what passes in it and the room, lies
// within the limit. The room holds what passes at the busiest moments play
// makes (measured below), so a game that was read writes saves that read.
// Anything else stays, wherever it sits (a stripe out of the stripe area,
// anything the cursor holds beside its shape), and so does whatever
// something that stays also holds: it counts against the limit with the
// room beside it.
//
// The limits keep play at full speed: a file at any one limit, or at all of
// them at once, loads within a fifth of a second and plays at 60 frames a
// second or more in the Release build (bench/bench_saved_games.cpp measures
// it).
// They stand well above what an honest saved game of the shipped content
// asks for. The most it was measured to use (over games saved at the last
// level of the shipped table in play, paused, in the shop, as a level starts
// with its celebration flying, with sparks and coins in flight, won, with
// the well full, and while the shop and the life scene close with the pause
// over them; among them the busiest: a level won with stripes bursting and
// coins flying, whose sparks the life scene and the shop still, then after
// the shop's Back more bursts and coins and a hint over the conveyor; the
// shipped demo's saved game and the fuzz seeds of every widget class;
// game/app/tests/SavedGameBudgetTest.cpp measures them again):
//
//   kind         used most   of it passing   asked most   room       limit
//   pictures     375 694     325 408         1 098 862    1 048 576  4 194 304
//   drawn area   2 360 953   1 627 349       3 022 960    2 200 000  5 000 000
//   widgets      294         212             483          400        1 000
//   particles    644         546             848          750        1 500
//   life scenes  1           1               3            2          6
//   stripes      7           7               10           10         24
//   text         2 704       1 456           3 328        2 048      8 192
//   lines        28          15              77           64         500
//
// ("asked" is what stays, plus the larger of what passes and the room.) What
// passes varies with the sparks play throws: the drawn area passing ranged
// from 1 465 825 to 1 627 349 over runs. The rooms of the drawn area and of
// the particles keep about a third above the most that passed.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/ScreenSize.h"

namespace Brisk {

class ArchiveReader;

namespace saved {

class Budget {
public:
    enum Kind {
        kPixels,     // pixels of the pictures reading makes (snapshots, tinted and rendered copies, stand-ins)
        kDrawn,      // what the file's pictures draw at each frame: pixels weighed by their cost (kDrawnCost)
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
        uint64_t(4) << 20,   // pictures: 4,194,304 pixels, 16 MB at 32 bits
        5000000,             // drawn area: about ten screens drawn plainly
        1000,                // widgets
        1500,                // particles
        6,                   // life scenes
        24,                  // stripes
        uint64_t(8) << 10,   // text: 8 KB
        500,                 // lines
    };
    // The room kept for what passes in play (see above), within each limit.
    static constexpr uint64_t kRoomForPlay[kKinds] = {
        uint64_t(1) << 20, 2200000, 400, 750, 2, 10, uint64_t(2) << 10, 64,
    };
    // Reading as a whole (what stays and what is let go) is held to this
    // many times each limit.
    static constexpr uint64_t kReadingFactor = 2;

    // The ways a picture is drawn, each with its cost per pixel.
    enum Drawing {
        kPlain,             // unturned, untinted: a copy, or a blend of the picture's own alpha
        kSeeThrough,        // unturned, tinted see-through (alpha below 255)
        kTurned,            // turned (any angle), through the triangle rasterizer
        kTurnedSeeThrough,  // turned and tinted see-through
        kDrawings
    };
    // What drawing a pixel costs each way, in eighths of a plain pixel, as
    // measured in the Release build on the software path (bench_saved_games
    // --costs): a file's drawn area counts each pixel at its cost, so that
    // the limit bounds the time a frame takes however the pictures are drawn.
    static constexpr uint64_t kDrawnCostUnit = 8;
    static constexpr uint64_t kDrawnCost[kDrawings] = {8, 13, 28, 36};

    // How a picture is drawn, turned or not, tinted `tint`.
    static Drawing DrawingOf(bool turned, const Color& tint);

    // The least a shown text counts: what play writes into it fits.
    static constexpr uint64_t kTextRoom = 32;

    // Adds `amount` of `kind` to the object being read; throws
    // ArchiveDamaged, naming the kind, once the reading as a whole passes
    // kReadingFactor times the kind's limit.
    void Charge(Kind kind, uint64_t amount);
    // Adds a text of `bytes` that a widget shows. Play sets such texts anew
    // (a score, a level's banner), so each counts as at least kTextRoom.
    void ChargeText(uint64_t bytes) { Charge(kText, bytes > kTextRoom ? bytes : kTextRoom); }
    // Adds `copies` pictures of `width` x `height` pixels (each side
    // truncated; a side below 1 makes no picture).
    void ChargePictures(double width, double height, unsigned copies = 1);
    // Adds what `copies` pictures drawn `width` x `height` pixels large draw
    // each frame, drawn `how`: each side truncated, taken without its sign
    // and limited to the screen's, the area weighed by its cost.
    void ChargeDrawn(double width, double height, Drawing how = kPlain, unsigned copies = 1);

    // What becomes of an object read once the file is read whole: let go
    // at once, passing in play, or staying. The order is that of their
    // weight: an object two holders hold takes the weightier one's fate.
    enum class Fate : uint8_t { kDropped, kPasses, kStays };
    // The place of a widget in a tree once the file is read: its fate, and
    // the widget whose child it is (none for the root of a tree).
    struct Place {
        Fate fate;
        const void* holder;
    };
    // Settles what the file asks for, once it is read whole and tidied:
    // `places` gives the fate of every widget standing in a tree, by its
    // whole object's address. Every other object read takes the weightiest
    // fate of the objects that hold it in fields of their own (a picture, a
    // caption, a particle: not a child list, and not a field naming a child
    // of the holder's own, whose place says it); one that nothing placed
    // holds stays. Throws ArchiveDamaged, naming the kind, when what stays,
    // plus the larger of what passes and the room, passes a limit.
    void Settle(const std::unordered_map<const void*, Place>& places);

    // What the file has charged (until it is settled: all of the reading),
    // and the part of it that passes.
    uint64_t Used(Kind kind) const { return mUsed[kind]; }
    uint64_t Passing(Kind kind) const { return mPassing[kind]; }
    // What the file asks for of the kind: what stays, plus the larger of
    // what passes and the room for play.
    uint64_t Demand(Kind kind) const;

    // Open while an object reads a picture whose drawing it charges itself
    // (a particle, which its actions grow, turn and fade in play): the
    // picture charges none.
    class HolderDrawingScope {
    public:
        explicit HolderDrawingScope(Budget& budget) : mBudget(budget) { ++mBudget.mHolderDrawing; }
        HolderDrawingScope(const HolderDrawingScope&) = delete;
        HolderDrawingScope& operator=(const HolderDrawingScope&) = delete;
        ~HolderDrawingScope() { --mBudget.mHolderDrawing; }

    private:
        Budget& mBudget;
    };
    bool HolderChargesDrawing() const { return mHolderDrawing > 0; }

    // Open while a composition reads its child lists: the objects it holds
    // there take the fate of their place in the tree.
    class ChildListScope {
    public:
        ChildListScope() = default;
        explicit ChildListScope(Budget* budget);
        ChildListScope(const ChildListScope&) = delete;
        ChildListScope& operator=(const ChildListScope&) = delete;
        ~ChildListScope();

    private:
        Budget* mBudget = nullptr;
    };

private:
    friend Budget& BudgetOf(ArchiveReader& ar);

    struct Ledger {
        uint64_t charged[kKinds] = {};
    };
    struct Holding {
        const void* holder;
        const void* held;
        bool childList;
    };

    // Throws ArchiveDamaged, naming the kind.
    [[noreturn]] static void Refuse(Kind kind);
    uint64_t RoomLeft(Kind kind) const;
    // The object being read (none: the archive's top level).
    const void* Reading() const;
    void Held(const void* object);

    const ArchiveReader* mReader = nullptr;
    uint64_t mUsed[kKinds] = {};
    uint64_t mPassing[kKinds] = {};
    std::unordered_map<const void*, Ledger> mLedgers;
    std::vector<Holding> mHoldings;
    // The reading depths at which a composition reads its child lists.
    std::vector<size_t> mChildListDepths;
    int mHolderDrawing = 0;
};

// The budget of the reading in progress: the reader keeps one, so each load
// (each reader) starts from nothing. It follows the reader's objects from
// its first use: take it before the objects are read.
Budget& BudgetOf(ArchiveReader& ar);

// Opened by a composition around its child lists: while reading, a child
// list scope; while writing, nothing.
template <class Archive>
Budget::ChildListScope ChildListsOf(Archive& ar) {
    if constexpr (Archive::is_loading::value)
        return Budget::ChildListScope(&BudgetOf(ar));
    else
        return Budget::ChildListScope();
}

}  // namespace saved
}  // namespace Brisk
