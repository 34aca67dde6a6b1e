// The range checks of saved-game values: each takes its two ends and refuses
// what lies beyond them, the infinities and NaN. NaN compares false with
// everything, so a check written as "not below and not above" would let it
// through to the drawing and timing code.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/base/SavedGameLimits.h"

namespace {

namespace saved = Brisk::saved;

TEST(SavedGameLimits, FloatChecksTakeTheirEndsAndRefuseBeyondThemAndNaN) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Check {
        const char* name;
        std::function<void(float, const char*)> require;
        float low, high;
    };
    const Check checks[] = {
        {"position", saved::RequirePosition, -saved::kMaxCoordinate, saved::kMaxCoordinate},
        {"side", saved::RequireSide, 0.0f, saved::kMaxSide},
        {"picture side", saved::RequirePictureSide, 0.0f, saved::kMaxPictureSide},
        {"time", saved::RequireTime, saved::kMinTime, saved::kMaxTime},
        {"speed", saved::RequireSpeed, -saved::kMaxSpeed, saved::kMaxSpeed},
        {"magnitude", saved::RequireMagnitude, -saved::kMaxMagnitude, saved::kMaxMagnitude},
        {"scale", saved::RequireScale, -saved::kMaxScale, saved::kMaxScale},
        // A rectangle holds each of its four numbers to its range.
        {"rectangle x", [](float v, const char* w) { saved::RequireRect(Brisk::FRect(v, 0, 1, 1), w); },
         -saved::kMaxCoordinate, saved::kMaxCoordinate},
        {"rectangle y", [](float v, const char* w) { saved::RequireRect(Brisk::FRect(0, v, 1, 1), w); },
         -saved::kMaxCoordinate, saved::kMaxCoordinate},
        {"rectangle width", [](float v, const char* w) { saved::RequireRect(Brisk::FRect(0, 0, v, 1), w); }, 0.0f,
         saved::kMaxSide},
        {"rectangle height", [](float v, const char* w) { saved::RequireRect(Brisk::FRect(0, 0, 1, v), w); }, 0.0f,
         saved::kMaxSide},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.name);
        for (float good : {c.low, c.high, (c.low + c.high) / 2})
            EXPECT_NO_THROW(c.require(good, "the value")) << good;
        for (float bad : {std::nextafter(c.low, -kInf), std::nextafter(c.high, kInf), -kInf, kInf, nan, -nan}) {
            try {
                c.require(bad, "the value is out of range");
                ADD_FAILURE() << bad << " was taken";
            } catch (const Brisk::ArchiveDamaged& e) {
                EXPECT_STREQ(e.what(), "the archive is damaged: the value is out of range");
            }
        }
    }
}

}  // namespace
