#pragma once
// The keys that steer a demo while it plays, as a state machine over the
// playback state the main loop reads (speed, pause, fast-forward), and the
// pure parts of the marker list and the jump-to-time box.
//
//   "+" / "-" / "="   speed x 1.5, / 1.5, back to 1
//   "P"               pause on or off
//   "N"               one update forward, then draw
//   "M"               run unpaced to the end
//   "L" / "J"         the marker list, the jump box
//   "S"               sound off (volumes saved) or back on
//   "0"               to the end; "4".."9": 2 min, 90 s, 60 s, 30 s, 10 s, 5 s before it
#include <string>
#include <vector>

#include "engine/app/DemoFile.h"
#include "platform/SettingsStore.h"

namespace Brisk {

struct DemoPlaybackState {
    double speed = 1.0;
    bool paused = false;
    int fastForwardTarget = 0;
    bool fastForwardToEnd = false;
    bool stepAndDraw = false;
    double musicVolume = 1.0;
    double sfxVolume = 1.0;
    // The volumes the sound toggle restores.
    double savedMusicVolume = 0.0;
    double savedSfxVolume = 0.0;
};

// One line of the marker list: the marker's name and the time from it to the
// end of the demo, "%s (%02d:%02d:%02d)", and the update count to jump to.
struct DemoMarkerEntry {
    std::string text;
    int updateCount = 0;
};

class DemoControls {
public:
    // What the application must do after a key.
    enum class Action {
        None,            // not a playback key
        Changed,         // the state changed; nothing else to do
        RestartElapsed,  // pause toggled: restart the time accumulation
        VolumesChanged,  // apply musicVolume and sfxVolume
        ShowMarkerList,
        ShowJumpDialog,
    };

    // A typed character while a demo plays. `updateIntervalMs` below 1 counts as 1.
    static Action HandleKey(int character, int updateCount, int demoLength, int updateIntervalMs,
                            DemoPlaybackState& state);

    // The jump text: parts split at ":", each added to 60 x the sum so far
    // ("1:30" is 90 seconds; parts read as decimal numbers, anything else as 0).
    static long long JumpSeconds(const std::string& text);
    // The update count to fast-forward to: the given time before the end.
    static int JumpTarget(const std::string& text, int demoLength, int updateIntervalMs);
    // The stored jump text ("DemoJumpTime") as the box shows it: a string
    // value ends at its first zero byte and at 999 characters; other types give "".
    static std::string JumpTextFromSetting(const platform::SettingsStore::Value& value);
    // The text the box stores back: at most 500 characters.
    static std::string JumpTextToStore(const std::string& text);

    // The markers still ahead of `updateCount`, in their order.
    static std::vector<DemoMarkerEntry> MarkerEntries(const std::vector<DemoMarker>& markers, int updateCount,
                                                      int demoLength, int updateIntervalMs);
    // A chosen entry: its update count becomes the fast-forward target while
    // it is still ahead. False when it is not.
    static bool JumpToMarker(const DemoMarkerEntry& entry, int updateCount, DemoPlaybackState& state);

    static constexpr size_t kMaxStoredJumpText = 500;
    static constexpr size_t kMaxShownJumpText = 999;
};

}  // namespace Brisk
