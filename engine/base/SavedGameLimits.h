#pragma once
// The ranges that the values of a saved game must lie in, and the checks that
// reading applies with them. A saved game is outside input: a file written on
// purpose passes every checksum, so each size, position, count, index, time
// and colour is held to what the game can draw and use when it is read, and
// a value outside its range refuses the file like any other damage. The
// drawing and update code then works on numbers of the screen's order (the
// screen is 800 x 600), far from where integer arithmetic overflows.
//
// The limits leave room to spare for everything the game itself does (a
// widget slid off the screen, a long-running timer, the highest score
// played), so that no honest saved game is refused.
#include <cmath>
#include <cstddef>

#include "engine/base/ArchiveReader.h"
#include "engine/base/Color.h"
#include "engine/base/TRect.h"

namespace Brisk {
namespace saved {

// A position: on the screen or well off it, relative to the widget that holds it.
constexpr float kMaxCoordinate = 16384.0f;
// A width or height of a widget or of a part of a picture.
constexpr float kMaxSide = 4096.0f;
// A side of a picture that reading makes from a loaded size (a stripe's
// snapshots, the amulet bar's pictures): they take memory as they grow.
constexpr float kMaxPictureSide = 2048.0f;
// A picture's scale.
constexpr float kMaxScale = 64.0f;
// A speed, in pixels per second.
constexpr float kMaxSpeed = 100000.0f;
// A time, duration or timer in milliseconds. It may lie far ahead (the
// scripts pause for 1e9 ms to mean "until told", and pauses add up), but
// never far behind: a timer runs below 0 by a frame or so. Far behind, its
// conversion to an integer would saturate at the lowest int, whose
// remainder by -1 overflows.
constexpr float kMaxTime = 1.0e12f;
constexpr float kMinTime = -1.0e8f;
// Any other number kept as a float (an angle, a rate, an amount on its way
// to a target): far from where its conversion to an integer saturates.
constexpr float kMaxMagnitude = 1.0e8f;
// A number of things (lines, holes, shape ids, colours) and a counter that
// steps up and down (a pause counter).
constexpr int kMaxCount = 10000;
// A score, an amount of coins or a price.
constexpr int kMaxAmount = 1000000000;
// A colour channel; a difference of two colours lies in -255 .. 255.
constexpr int kMaxChannel = 255;

// Whether `value` lies in [low, high]; never for NaN.
inline bool Within(float value, float low, float high) { return value >= low && value <= high; }

inline void RequirePosition(float value, const char* what) {
    RequireArchive(Within(value, -kMaxCoordinate, kMaxCoordinate), what);
}
inline void RequireSide(float value, const char* what) { RequireArchive(Within(value, 0.0f, kMaxSide), what); }
inline void RequirePictureSide(float value, const char* what) {
    RequireArchive(Within(value, 0.0f, kMaxPictureSide), what);
}
inline void RequireTime(float value, const char* what) { RequireArchive(Within(value, kMinTime, kMaxTime), what); }
inline void RequireSpeed(float value, const char* what) {
    RequireArchive(Within(value, -kMaxSpeed, kMaxSpeed), what);
}
inline void RequireMagnitude(float value, const char* what) {
    RequireArchive(Within(value, -kMaxMagnitude, kMaxMagnitude), what);
}
inline void RequireScale(float value, const char* what) {
    RequireArchive(Within(value, -kMaxScale, kMaxScale), what);
}
inline void RequireIndex(long long value, long long low, long long high, const char* what) {
    RequireArchive(value >= low && value <= high, what);
}
inline void RequireCount(size_t count, const char* what) { RequireArchive(count <= size_t(kMaxCount), what); }
inline void RequireAmount(long long value, const char* what) { RequireIndex(value, -kMaxAmount, kMaxAmount, what); }

// A rectangle: its corner a position, its sides sides.
template <typename T>
void RequireRect(const TRect<T>& r, const char* what) {
    RequirePosition(float(r.x), what);
    RequirePosition(float(r.y), what);
    RequireSide(float(r.width), what);
    RequireSide(float(r.height), what);
}

// Every channel within -255 .. 255 (a colour, or the difference of two).
inline void RequireColor(const Color& c, const char* what) {
    for (int channel : {c.red, c.green, c.blue, c.alpha}) RequireIndex(channel, -kMaxChannel, kMaxChannel, what);
}

// Values that change while a game is played (a particle's place, motion,
// size, scale and turn) are held to the same ranges as they change, so that
// a game that was read, played for any time and saved again reads back. A
// value beyond its range goes to the nearer end, NaN to 0 (every range
// holds it).
inline float Hold(float value, float low, float high) {
    if (value >= low && value <= high) return value;
    if (value > high) return high;
    if (value < low) return low;
    return 0.0f;
}
inline float HoldPosition(float value) { return Hold(value, -kMaxCoordinate, kMaxCoordinate); }
inline float HoldSpeed(float value) { return Hold(value, -kMaxSpeed, kMaxSpeed); }
inline float HoldMagnitude(float value) { return Hold(value, -kMaxMagnitude, kMaxMagnitude); }
inline float HoldTime(float value) { return Hold(value, kMinTime, kMaxTime); }
// An angle that has turned beyond the range is taken back by whole turns:
// at that size a float holds no fraction of a turn, so nothing drawn changes.
inline float HoldAngle(float radians) {
    if (Within(radians, -kMaxMagnitude, kMaxMagnitude)) return radians;
    if (!std::isfinite(radians)) return 0.0f;
    return float(std::remainder(double(radians), 6.283185307179586));
}

}  // namespace saved
}  // namespace Brisk
