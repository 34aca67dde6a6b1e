#pragma once
// Numbered demo files: "<base><number>.dmo" in one folder, the number written
// as plain decimal digits ("briskapp7.dmo"). Recording with a count keeps the
// newest files and drops the oldest; playing by number picks the N-th newest.
#include <string>

namespace Brisk {

// base + number + ".dmo".
std::string NumberedDemoName(const std::string& base, long long number);

// The number of a numbered demo name: base, then decimal digits without a
// leading zero (except "0" itself) that fit an int, then ".dmo", exactly. -1
// for any other name ("briskapp5x.dmo", "briskapp-1.dmo", "briskapp05.dmo").
int NumberedDemoNumber(const std::string& fileName, const std::string& base);

// Looks at the regular files in `folder` named as numbered demos of `base`.
// When `deleteOld` is set and there are at least `count` of them, the one with
// the smallest number is deleted (one file per call). Returns the largest
// number found, 0 when there is none. A folder that cannot be read counts as
// empty; a file that cannot be deleted is reported in `*error`.
int RotateNumberedDemos(const std::string& folder, const std::string& base, int count, bool deleteOld,
                        std::string* error = nullptr);

}  // namespace Brisk
