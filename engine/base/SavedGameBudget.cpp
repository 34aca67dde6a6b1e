#include "engine/base/SavedGameBudget.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/ArchiveReader.h"
#include "engine/base/TruncToInt.h"

namespace Brisk {
namespace saved {

namespace {

// What each kind counts, as a refusal names it.
const char* const kBudgetWhat[Budget::kKinds] = {
    "pixels of pictures", "pixels drawn at each frame", "widgets", "particles", "life scenes", "stripes",
    "bytes of text",      "lines of text",
};

// Kept by the reader among its helpers, so that it lives as long as the read.
char kBudgetKey;

// A side as drawn: truncated, without its sign, at most `screen`.
uint64_t DrawnSide(double side, int screen) {
    const int whole = TruncToInt(std::fabs(side));
    return uint64_t(std::clamp(whole, 0, screen));
}

}  // namespace

constexpr uint64_t Budget::kLimits[];
constexpr uint64_t Budget::kRoomForPlay[];

uint64_t Budget::RoomLeft(Kind kind) const {
    return kRoomForPlay[kind] > mPassing[kind] ? kRoomForPlay[kind] - mPassing[kind] : 0;
}

uint64_t Budget::Demand(Kind kind) const { return mUsed[kind] + RoomLeft(kind); }

void Budget::Refuse(Kind kind) {
    throw ArchiveDamaged("the saved game makes more than a game holds (more than " + std::to_string(kLimits[kind]) +
                         " " + kBudgetWhat[kind] + ", room for play included)");
}

void Budget::Charge(Kind kind, uint64_t amount) {
    const bool passing = mPassingDepth > 0;
    // What passes fills the room for play first. The growth is compared
    // with what is left below the limit before anything is added, so no sum
    // wraps: the demand never passes the limit.
    const uint64_t room = passing ? RoomLeft(kind) : 0;
    const uint64_t growth = amount > room ? amount - room : 0;
    const uint64_t demand = Demand(kind);
    if (growth > kLimits[kind] - demand) Refuse(kind);
    mUsed[kind] += amount;
    if (passing) mPassing[kind] += amount;
}

void Budget::ChargePictures(double width, double height, unsigned copies) {
    const int w = TruncToInt(width), h = TruncToInt(height);
    if (w <= 0 || h <= 0) return;
    // One picture at a time: the product of two sides never wraps.
    for (unsigned i = 0; i < copies; ++i) Charge(kPixels, uint64_t(w) * uint64_t(h));
}

void Budget::ChargeDrawn(double width, double height, unsigned copies) {
    const uint64_t area = DrawnSide(width, kScreenWidth) * DrawnSide(height, kScreenHeight);
    if (area == 0) return;
    for (unsigned i = 0; i < copies; ++i) Charge(kDrawn, area);
}

Budget::PassingScope::PassingScope(Budget* budget) : mBudget(budget) {
    if (!mBudget) return;
    mOutermost = mBudget->mPassingDepth == 0;
    ++mBudget->mPassingDepth;
    std::copy(std::begin(mBudget->mPassing), std::end(mBudget->mPassing), std::begin(mPassingBefore));
}

Budget::PassingScope::~PassingScope() {
    if (mBudget) --mBudget->mPassingDepth;
}

void Budget::PassingScope::Keep() {
    if (!mBudget || !mOutermost) return;
    for (int k = 0; k < kKinds; ++k) {
        const Kind kind = Kind(k);
        mBudget->mPassing[kind] = mPassingBefore[kind];
        if (mBudget->Demand(kind) > kLimits[kind]) Refuse(kind);
    }
}

Budget& BudgetOf(ArchiveReader& ar) { return ar.get_helper<Budget>(&kBudgetKey); }

}  // namespace saved
}  // namespace Brisk
