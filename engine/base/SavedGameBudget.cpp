#include "engine/base/SavedGameBudget.h"

#include <string>

#include "engine/base/ArchiveReader.h"
#include "engine/base/TruncToInt.h"

namespace Brisk {
namespace saved {

namespace {

// What each kind counts, as a refusal names it.
const char* const kBudgetWhat[Budget::kKinds] = {
    "pixels of pictures", "widgets", "particles", "life scenes", "stripes", "bytes of text", "lines of text",
};

// Kept by the reader among its helpers, so that it lives as long as the read.
char kBudgetKey;

}  // namespace

constexpr uint64_t Budget::kLimits[];

void Budget::Charge(Kind kind, uint64_t amount) {
    uint64_t& used = mUsed[kind];
    // Compared before adding: the sum never wraps.
    if (amount > kLimits[kind] - used)
        throw ArchiveDamaged("the saved game makes more than a game holds (more than " +
                             std::to_string(kLimits[kind]) + " " + kBudgetWhat[kind] + ")");
    used += amount;
}

void Budget::ChargePictures(double width, double height, unsigned copies) {
    const int w = TruncToInt(width), h = TruncToInt(height);
    if (w <= 0 || h <= 0) return;
    // One picture at a time: the product of two sides never wraps.
    for (unsigned i = 0; i < copies; ++i) Charge(kPixels, uint64_t(w) * uint64_t(h));
}

Budget& BudgetOf(ArchiveReader& ar) { return ar.get_helper<Budget>(&kBudgetKey); }

}  // namespace saved
}  // namespace Brisk
