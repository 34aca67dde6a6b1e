/*
 * Builds and parses numbered demo file names, and finds in one folder's listing the largest number
 * in use and the oldest file to drop. RotateNumberedDemos lists the folder, keeps only the names
 * NumberedDemoNumber accepts, and collects their numbers in an ordered set, so the smallest and
 * largest come from its two ends.
 */
#include "engine/app/NumberedDemos.h"

#include <climits>
#include <filesystem>
#include <set>
#include <system_error>

namespace Brisk {

namespace fs = std::filesystem;

std::string NumberedDemoName(const std::string& base, long long number) { return base + std::to_string(number) + ".dmo"; }

int NumberedDemoNumber(const std::string& fileName, const std::string& base) {
    static const std::string kExtension = ".dmo";
    // The name must be longer than base plus extension, so at least one digit is left:
    // "briskapp.dmo" with base "briskapp" gives -1.
    if (fileName.size() <= base.size() + kExtension.size()) return -1;
    if (fileName.compare(0, base.size(), base) != 0) return -1;
    if (fileName.compare(fileName.size() - kExtension.size(), kExtension.size(), kExtension) != 0) return -1;
    const std::string digits = fileName.substr(base.size(), fileName.size() - base.size() - kExtension.size());
    // So that each number has one name: "05" gives -1, "0" alone gives 0.
    if (digits.size() > 1 && digits[0] == '0') return -1;
    long long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
        // Checked after each digit, so a long run of digits is refused before the long long can
        // overflow.
        if (number > INT_MAX) return -1;
    }
    return int(number);
}

int RotateNumberedDemos(const std::string& folder, const std::string& base, int count, bool deleteOld,
                        std::string* error) {
    if (error) error->clear();
    std::set<int> numbers;
    std::error_code ec;
    // An error opening or advancing the listing ends the loop, and the numbers found so far are
    // kept.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Directories and entries whose type cannot be read are skipped.
        if (!it->is_regular_file(typeError)) continue;
        const int number = NumberedDemoNumber(it->path().filename().string(), base);
        if (number >= 0) numbers.insert(number);
    }
    if (numbers.empty()) return 0;
    // With count 3 and files 2, 5 and 9, file 2 is removed and 9 is still returned.
    if (deleteOld && int(numbers.size()) >= count) {
        const fs::path oldest = fs::path(folder.empty() ? "." : folder) / NumberedDemoName(base, *numbers.begin());
        std::error_code removeError;
        if (!fs::remove(oldest, removeError) && error)
            *error = "cannot delete " + oldest.string() + ": " + removeError.message();
    }
    return *numbers.rbegin();
}

}  // namespace Brisk
