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
constexpr uint64_t Budget::kDrawnCost[];

uint64_t Budget::RoomLeft(Kind kind) const {
    return kRoomForPlay[kind] > mPassing[kind] ? kRoomForPlay[kind] - mPassing[kind] : 0;
}

uint64_t Budget::Demand(Kind kind) const { return mUsed[kind] + RoomLeft(kind); }

void Budget::Refuse(Kind kind) {
    throw ArchiveDamaged("the saved game makes more than a game holds (more than " + std::to_string(kLimits[kind]) +
                         " " + kBudgetWhat[kind] + ", room for play included)");
}

const void* Budget::Reading() const {
    if (!mReader || mReader->ObjectsInReading().empty()) return nullptr;
    return mReader->ObjectsInReading().back();
}

void Budget::Charge(Kind kind, uint64_t amount) {
    if (amount == 0) return;
    // Compared with what is left below the ceiling before anything is
    // added, so that no sum wraps.
    const uint64_t ceiling = kLimits[kind] * kReadingFactor;
    if (amount > ceiling - mUsed[kind]) Refuse(kind);
    mUsed[kind] += amount;
    mLedgers[Reading()].charged[kind] += amount;
}

void Budget::ChargePictures(double width, double height, unsigned copies) {
    const int w = TruncToInt(width), h = TruncToInt(height);
    if (w <= 0 || h <= 0) return;
    // One picture at a time: the product of two sides never wraps.
    for (unsigned i = 0; i < copies; ++i) Charge(kPixels, uint64_t(w) * uint64_t(h));
}

void Budget::ChargeDrawn(double width, double height, Drawing how, unsigned copies) {
    const uint64_t area = DrawnSide(width, kScreenWidth) * DrawnSide(height, kScreenHeight);
    // At most a screen at the highest cost: no product wraps. Rounded up,
    // so that no picture drawn is free.
    const uint64_t cost = (area * kDrawnCost[how] + kDrawnCostUnit - 1) / kDrawnCostUnit;
    for (unsigned i = 0; i < copies; ++i) Charge(kDrawn, cost);
}

Budget::Drawing Budget::DrawingOf(bool turned, const Color& tint) {
    const bool seeThrough = tint.alpha < 255;
    if (turned) return seeThrough ? kTurnedSeeThrough : kTurned;
    return seeThrough ? kSeeThrough : kPlain;
}

void Budget::Held(const void* object) {
    const void* holder = Reading();
    const size_t depth = mReader ? mReader->ObjectsInReading().size() : 0;
    const bool childList = !mChildListDepths.empty() && mChildListDepths.back() == depth;
    // A list that names one object again and again holds it once.
    if (!mHoldings.empty()) {
        const Holding& last = mHoldings.back();
        if (last.holder == holder && last.held == object && last.childList == childList) return;
    }
    mHoldings.push_back({holder, object, childList});
}

void Budget::Settle(const std::unordered_map<const void*, Place>& places) {
    // The fate of each object: its place's, raised to its holders' along
    // the holdings that are fields of theirs, until nothing rises.
    std::unordered_map<const void*, Fate> fates;
    for (const auto& [object, place] : places) fates[object] = place.fate;
    std::unordered_map<const void*, std::vector<const void*>> fieldsOf;
    std::vector<const void*> rising;
    for (const Holding& holding : mHoldings) {
        if (holding.childList) continue;
        const auto place = places.find(holding.held);
        if (place != places.end() && place->second.holder == holding.holder && holding.holder) continue;
        if (!holding.holder) {
            // The archive's own objects stay.
            fates[holding.held] = Fate::kStays;
            rising.push_back(holding.held);
        } else {
            fieldsOf[holding.holder].push_back(holding.held);
        }
    }
    for (const auto& entry : fates) rising.push_back(entry.first);
    auto rise = [&] {
        while (!rising.empty()) {
            const void* holder = rising.back();
            rising.pop_back();
            const auto held = fieldsOf.find(holder);
            if (held == fieldsOf.end()) continue;
            const Fate fate = fates.at(holder);
            for (const void* object : held->second) {
                const auto known = fates.find(object);
                if (known != fates.end() && known->second >= fate) continue;
                fates[object] = fate;
                rising.push_back(object);
            }
        }
    };
    rise();
    // A holder that nothing placed holds (objects that only hold each
    // other) stays, and so does what it holds.
    for (const auto& entry : fieldsOf) {
        if (fates.count(entry.first)) continue;
        fates[entry.first] = Fate::kStays;
        rising.push_back(entry.first);
    }
    rise();

    uint64_t used[kKinds] = {}, passing[kKinds] = {};
    for (const auto& [object, ledger] : mLedgers) {
        // What nothing placed holds (the archive's top level, objects that
        // only hold each other) stays.
        const auto known = object ? fates.find(object) : fates.end();
        const Fate fate = known == fates.end() ? Fate::kStays : known->second;
        for (int k = 0; k < kKinds; ++k) {
            const uint64_t charged = ledger.charged[k];
            // What is let go takes nothing but the memory of the pictures
            // made while reading, as briefly as what passes.
            const bool counts = fate != Fate::kDropped || k == kPixels;
            if (!counts) continue;
            used[k] += charged;
            if (fate != Fate::kStays) passing[k] += charged;
        }
    }
    std::copy(std::begin(used), std::end(used), std::begin(mUsed));
    std::copy(std::begin(passing), std::end(passing), std::begin(mPassing));
    for (int k = 0; k < kKinds; ++k)
        if (Demand(Kind(k)) > kLimits[k]) Refuse(Kind(k));
}

Budget::ChildListScope::ChildListScope(Budget* budget) : mBudget(budget) {
    if (!mBudget) return;
    mBudget->mChildListDepths.push_back(mBudget->mReader ? mBudget->mReader->ObjectsInReading().size() : 0);
}

Budget::ChildListScope::~ChildListScope() {
    if (mBudget) mBudget->mChildListDepths.pop_back();
}

Budget& BudgetOf(ArchiveReader& ar) {
    Budget& budget = ar.get_helper<Budget>(&kBudgetKey);
    if (!budget.mReader) {
        budget.mReader = &ar;
        ar.OnHeld([&budget](const void* object) { budget.Held(object); });
    }
    return budget;
}

}  // namespace saved
}  // namespace Brisk
