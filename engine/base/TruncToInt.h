#pragma once
#include <climits>
#include <cmath>

namespace Brisk {

// The one float-to-int conversion of the program: truncates toward zero as the
// drawing and tuning code expects, with NaN and infinities giving 0 and other
// values clamped to the int range, so a missing or broken value never becomes
// undefined behaviour.
inline int TruncToInt(double value) {
    if (!std::isfinite(value)) return 0;
    if (value >= double(INT_MAX)) return INT_MAX;
    if (value <= double(INT_MIN)) return INT_MIN;
    return int(value);
}

}  // namespace Brisk
