/*
 * Turns a key typed during playback into a change of the shared DemoPlaybackState plus an Action
 * the caller must carry out, and turns jump text and markers into fast-forward targets. Times
 * become update counts by dividing milliseconds by the update interval (at least 1) and counting
 * back from the demo length, clamped to int. Every function here is static and keeps no state of
 * its own; only the state passed in is changed.
 */
#include "engine/app/DemoControls.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace Brisk {

namespace {

int ClampToInt(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// The update count `spanMs` before the end of the demo.
int BeforeEnd(int demoLength, long long spanMs, int updateIntervalMs) {
    // Worked case: demo length 10000, span 30000 ms, interval 20 ms gives 10000 - 1500 = 8500; a
    // span longer than the demo gives a count below zero.
    return ClampToInt(demoLength - spanMs / std::max(updateIntervalMs, 1));
}

// Leading decimal digits with an optional sign; anything after them is ignored.
long long DecimalPart(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // A '+' is consumed like '-' but leaves the value positive.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    // Capping at 2^40 on every digit keeps value * 10 far inside long long; "12abc" reads as 12, "
    // -7" as -7, and empty text or text with no digits as 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min(value * 10 + (text[i] - '0'), 1LL << 40);
    return negative ? -value : value;
}

}  // namespace

DemoControls::Action DemoControls::HandleKey(int character, int updateCount, int demoLength, int updateIntervalMs,
                                             DemoPlaybackState& s) {
    switch (character) {
    // Speed changes multiply, so '+' followed by '-' returns to the old speed up to rounding.
    case '+': s.speed *= 1.5; return Action::Changed;
    case '-': s.speed *= 1.0 / 1.5; return Action::Changed;
    case '=': s.speed = 1.0; return Action::Changed;
    case 'P':
    case 'p':
        s.paused = !s.paused;
        return Action::RestartElapsed;
    case 'N':
    case 'n':
        // A target one update ahead together with stepAndDraw makes the loop run a single update
        // and draw it.
        s.fastForwardTarget = updateCount + 1;
        s.stepAndDraw = true;
        return Action::Changed;
    case 'M':
    case 'm':
        s.fastForwardToEnd = true;
        return Action::Changed;
    case 'L':
    case 'l': return Action::ShowMarkerList;
    case 'J':
    case 'j': return Action::ShowJumpDialog;
    case 'S':
    case 's':
        // Each volume toggles on its own: a nonzero volume is saved and zeroed, a zero one gets
        // the saved value back, which is still 0.0 if nothing was ever saved.
        if (s.musicVolume == 0.0) {
            s.musicVolume = s.savedMusicVolume;
        } else {
            s.savedMusicVolume = s.musicVolume;
            s.musicVolume = 0.0;
        }
        if (s.sfxVolume == 0.0) {
            s.sfxVolume = s.savedSfxVolume;
        } else {
            s.savedSfxVolume = s.sfxVolume;
            s.sfxVolume = 0.0;
        }
        return Action::VolumesChanged;
    case '0': s.fastForwardTarget = demoLength; return Action::Changed;
    // With a 20 ms interval, 120000 ms is 6000 updates before the end.
    case '4': s.fastForwardTarget = BeforeEnd(demoLength, 120000, updateIntervalMs); return Action::Changed;
    case '5': s.fastForwardTarget = BeforeEnd(demoLength, 90000, updateIntervalMs); return Action::Changed;
    case '6': s.fastForwardTarget = BeforeEnd(demoLength, 60000, updateIntervalMs); return Action::Changed;
    case '7': s.fastForwardTarget = BeforeEnd(demoLength, 30000, updateIntervalMs); return Action::Changed;
    case '8': s.fastForwardTarget = BeforeEnd(demoLength, 10000, updateIntervalMs); return Action::Changed;
    case '9': s.fastForwardTarget = BeforeEnd(demoLength, 5000, updateIntervalMs); return Action::Changed;
    default: return Action::None;
    }
}

long long DemoControls::JumpSeconds(const std::string& text) {
    long long seconds = 0;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        // Each part runs up to the next colon, or to the end for the last part; an empty part such
        // as in "1::" counts as 0.
        const long long part = DecimalPart(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        // Bounded, so that no text can overflow the sum.
        seconds = std::clamp(seconds * 60 + part, -(1LL << 40), 1LL << 40);
        if (colon == std::string::npos) return seconds;
        start = colon + 1;
    }
}

int DemoControls::JumpTarget(const std::string& text, int demoLength, int updateIntervalMs) {
    // One second is added before counting back: "1:30" with a 20 ms interval is (90 + 1) * 1000 /
    // 20 = 4550 updates before the end, and "0" lands one second before it.
    return BeforeEnd(demoLength, (JumpSeconds(text) + 1) * 1000, updateIntervalMs);
}

std::string DemoControls::JumpTextFromSetting(const platform::SettingsStore::Value& value) {
    if (value.type != platform::SettingsStore::Type::String) return std::string();
    // With no zero byte, find returns npos and the whole text is kept.
    std::string text = value.text.substr(0, value.text.find('\0'));
    if (text.size() > kMaxShownJumpText) text.resize(kMaxShownJumpText);
    return text;
}

std::string DemoControls::JumpTextToStore(const std::string& text) { return text.substr(0, kMaxStoredJumpText); }

std::vector<DemoMarkerEntry> DemoControls::MarkerEntries(const std::vector<DemoMarker>& markers, int updateCount,
                                                         int demoLength, int updateIntervalMs) {
    std::vector<DemoMarkerEntry> entries;
    for (const DemoMarker& marker : markers) {
        // Markers at or behind the current update count are left out, so the list only offers
        // forward jumps.
        if (marker.updateCount <= updateCount) continue;
        // Remaining time is the marker's distance from the end times the interval, never below
        // zero: 4500 updates at 20 ms is 90000 ms, shown as " (00:01:30)".
        const long long ms = std::max(0LL, (long long)demoLength - marker.updateCount) * std::max(updateIntervalMs, 1);
        const long long total = ms / 1000;
        char time[64];
        std::snprintf(time, sizeof time, " (%02lld:%02lld:%02lld)", total / 3600, total / 60 % 60, total % 60);
        entries.push_back({marker.name + time, marker.updateCount});
    }
    return entries;
}

bool DemoControls::JumpToMarker(const DemoMarkerEntry& entry, int updateCount, DemoPlaybackState& state) {
    // An entry that is no longer ahead leaves the state untouched.
    if (entry.updateCount <= updateCount) return false;
    state.fastForwardTarget = entry.updateCount;
    return true;
}

}  // namespace Brisk
