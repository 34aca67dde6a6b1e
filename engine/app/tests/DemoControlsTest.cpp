/*
 * Checks the demo playback helpers: key handling against a DemoPlaybackState, the sound toggle,
 * parsing jump texts into seconds and update targets, bounds on stored jump text, and the marker
 * list. HandleKey returns an Action and changes the state in place, so each case starts from fresh
 * state. Targets are counted in updates and are derived from the demo length and the update
 * interval in ms.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/app/DemoControls.h"

namespace Brisk {
namespace {

using Action = DemoControls::Action;

// Keys at update 1000 of a demo of 20000 updates, 10 ms each.
TEST(DemoControls, PlaybackKeys) {
    struct Case {
        int key;
        Action action;
        double speed;
        bool paused;
        int target;
        bool toEnd;
        bool stepAndDraw;
    } cases[] = {
        {'+', Action::Changed, 3.0, false, 0, false, false},
        {'-', Action::Changed, 2.0 / 1.5, false, 0, false, false},
        {'=', Action::Changed, 1.0, false, 0, false, false},
        {'P', Action::RestartElapsed, 2.0, true, 0, false, false},
        {'p', Action::RestartElapsed, 2.0, true, 0, false, false},
        {'N', Action::Changed, 2.0, false, 1001, false, true},
        {'m', Action::Changed, 2.0, false, 0, true, false},
        {'L', Action::ShowMarkerList, 2.0, false, 0, false, false},
        {'j', Action::ShowJumpDialog, 2.0, false, 0, false, false},
        {'0', Action::Changed, 2.0, false, 20000, false, false},
        {'4', Action::Changed, 2.0, false, 8000, false, false},
        {'5', Action::Changed, 2.0, false, 11000, false, false},
        {'6', Action::Changed, 2.0, false, 14000, false, false},
        {'7', Action::Changed, 2.0, false, 17000, false, false},
        {'8', Action::Changed, 2.0, false, 19000, false, false},
        {'9', Action::Changed, 2.0, false, 19500, false, false},
        {'x', Action::None, 2.0, false, 0, false, false},
        {'1', Action::None, 2.0, false, 0, false, false},
    };
    // Digit targets count back from the end. With 10 ms updates, '4' is 12000 updates (120 s)
    // before 20000, '5' 90 s, '6' 60 s, '7' 30 s, '8' 10 s and '9' 5 s. '0' goes to the end, and
    // 'N' steps one update to 1001.
    for (const Case& c : cases) {
        DemoPlaybackState s;
        s.speed = 2.0;
        EXPECT_EQ(DemoControls::HandleKey(c.key, 1000, 20000, 10, s), c.action) << char(c.key);
        EXPECT_DOUBLE_EQ(s.speed, c.speed) << char(c.key);
        EXPECT_EQ(s.paused, c.paused) << char(c.key);
        EXPECT_EQ(s.fastForwardTarget, c.target) << char(c.key);
        EXPECT_EQ(s.fastForwardToEnd, c.toEnd) << char(c.key);
        EXPECT_EQ(s.stepAndDraw, c.stepAndDraw) << char(c.key);
    }
    DemoPlaybackState s;
    // Pressing P twice leaves paused false again.
    DemoControls::HandleKey('P', 0, 100, 10, s);
    DemoControls::HandleKey('P', 0, 100, 10, s);
    EXPECT_FALSE(s.paused) << "P toggles";
    // With the interval taken as 1 ms, 120 s is 120000 updates, giving 100 - 120000. The target is
    // not clamped at zero.
    DemoControls::HandleKey('4', 0, 100, 0, s);
    EXPECT_EQ(s.fastForwardTarget, 100 - 120000) << "an interval of 0 counts as 1 ms";
}

TEST(DemoControls, SoundToggleSavesAndRestoresBothVolumes) {
    // Music at 0.6 is saved and muted, while effects already at 0 are brought back from their
    // saved 0.3.
    DemoPlaybackState s;
    s.musicVolume = 0.6;
    s.sfxVolume = 0.0;
    s.savedSfxVolume = 0.3;
    EXPECT_EQ(DemoControls::HandleKey('S', 0, 0, 10, s), Action::VolumesChanged);
    EXPECT_EQ(s.musicVolume, 0.0);
    EXPECT_EQ(s.savedMusicVolume, 0.6);
    EXPECT_EQ(s.sfxVolume, 0.3) << "a volume already at 0 comes back";
    // The second toggle, in lower case, restores the music and mutes the effects again, keeping
    // 0.3 saved.
    EXPECT_EQ(DemoControls::HandleKey('s', 0, 0, 10, s), Action::VolumesChanged);
    EXPECT_EQ(s.musicVolume, 0.6);
    EXPECT_EQ(s.sfxVolume, 0.0);
    EXPECT_EQ(s.savedSfxVolume, 0.3);
}

TEST(DemoControls, JumpText) {
    struct Case {
        const char* text;
        long long seconds;
    } cases[] = {
        {"1:30", 90}, {"90", 90}, {"1:00:05", 3605}, {"", 0}, {"abc", 0}, {"2:x", 120}, {":5", 5}, {"-1", -1},
    };
    // Worked: '1:00:05' is 3600 + 5 = 3605. A bad field counts as zero, so '2:x' is 120 and ':5'
    // is 5. Text with no digits gives 0, and a leading minus is kept.
    for (const Case& c : cases) EXPECT_EQ(DemoControls::JumpSeconds(c.text), c.seconds) << c.text;
    // Huge texts stay bounded instead of overflowing.
    const long long huge = DemoControls::JumpSeconds("99999999999999999999:99999999999:9");
    EXPECT_GT(huge, 0);
    // The target counts back from the end: 90 s becomes 91 * 100 updates of 10 ms, so 20000 -
    // 9100.
    EXPECT_EQ(DemoControls::JumpTarget("1:30", 20000, 10), 20000 - 91 * 100);
    // A huge text saturates the target at INT_MIN.
    EXPECT_EQ(DemoControls::JumpTarget("99999999999999999999:9", 20000, 10), INT_MIN);
}

TEST(DemoControls, StoredJumpTextIsTerminatedAndBounded) {
    platform::SettingsStore::Value v;
    v.type = platform::SettingsStore::Type::String;
    // Reading stops at the embedded NUL, which cuts '1:30' off from the rest.
    v.text = std::string("1:30\0garbage", 12);
    EXPECT_EQ(DemoControls::JumpTextFromSetting(v), "1:30");
    // Stored text is cut to 999 characters when read and to 500 when written. A value that is not
    // a string reads as empty.
    v.text = std::string(5000, '9');
    EXPECT_EQ(DemoControls::JumpTextFromSetting(v).size(), 999u);
    v.type = platform::SettingsStore::Type::Dword;
    EXPECT_EQ(DemoControls::JumpTextFromSetting(v), "");
    EXPECT_EQ(DemoControls::JumpTextToStore(std::string(600, '1')).size(), 500u);
}

TEST(DemoControls, MarkerListShowsMarkersAheadWithTheTimeToTheEnd) {
    const std::vector<DemoMarker> markers = {{"past", 100}, {"now", 500}, {"boss", 501}, {"end", 366500}};
    // Only markers after update 500 are listed, each with the time from it to the end at 366501.
    // boss is 366000 updates of 10 ms, 3660 s or 01:01:00. end is one update, 10 ms, shown as
    // 00:00:00.
    const std::vector<DemoMarkerEntry> entries = DemoControls::MarkerEntries(markers, 500, 366501, 10);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "boss (01:01:00)");
    EXPECT_EQ(entries[0].updateCount, 501);
    EXPECT_EQ(entries[1].text, "end (00:00:00)");

    DemoPlaybackState s;
    // A jump sets the fast-forward target to the marker's update, and succeeds only while the
    // marker is still ahead of the current update.
    EXPECT_TRUE(DemoControls::JumpToMarker(entries[0], 500, s));
    EXPECT_EQ(s.fastForwardTarget, 501);
    EXPECT_FALSE(DemoControls::JumpToMarker(entries[0], 501, s)) << "no longer ahead";
}

}  // namespace
}  // namespace Brisk
