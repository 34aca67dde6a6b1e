#pragma once
// One run of the game as it ships, recording or playing a demo: the game's
// application on SDL's dummy drivers, in a copy of the staged game folder,
// through its real main loop, on a clock that never waits (a sleep moves it
// on at once), so a run takes as long as its work and no longer.
//
// Recording, a driver (the route bot) sees every update and sends input
// through the window procedure, the same path as a player's mouse and keys,
// which the demo records. Playing, the demo is fast-forwarded to its end, as
// the playback's "M" key does.
//
// In both modes the frame is drawn whole and hashed at fixed update counts,
// and the state a play-through leaves (score, level, coins, amulets and player of the
// last game seen, the files in "saves", the updates run) is collected, so a
// replay can be compared with its recording.
//
// Test and tool support: the tests, the demo recorder and the soak
// benchmark link it; the program does not.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace k7 {
class CApplication;
}

namespace k7demo {

using KeyValues = std::map<std::string, std::string>;

struct FrameHash {
    int update = 0;
    uint64_t hash = 0;
    bool operator==(const FrameHash& other) const { return update == other.update && hash == other.hash; }
};

// A drawn frame as X8R8G8B8 pixels.
struct Frame {
    int update = -1;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// What a run saw and left.
struct RunResult {
    bool started = false;           // the program reached its main loop
    std::vector<FrameHash> hashes;  // in update order, the last update's included
    KeyValues state;                // see StateOf
    std::vector<std::string> boxes; // "caption: text" of every message box shown
    std::string output;             // the program's debug output
    int updates = 0;
    double seconds = 0;             // wall time of the whole run
    double menuSeconds = -1;        // wall time from the application's construction to the main menu shown
    long residentInPlayKb = 0;      // the largest resident size sampled while a game was in play
    // Playing with expected hashes: the first frame whose hash differs (update -1: none).
    Frame firstMismatch;
};

class DemoSession {
public:
    struct Options {
        std::string stagedGame;   // the staged game folder to copy
        std::string demoFile;     // the demo file (absolute path)
        bool record = false;
        int hashEvery = 250;      // updates between hashed frames (without `expected`)
        // Recording: called after every update with the application; the
        // route bot decides there and sends input.
        std::function<void(k7::CApplication&)> drive;
        // Playing: the recorded hashes. Frames are hashed at their updates,
        // and the first that differs is kept.
        std::vector<FrameHash> expected;
        // Called after every update (soak sampling, say).
        std::function<void(k7::CApplication&, int update)> watch;
    };

    explicit DemoSession(Options options);
    ~DemoSession();

    // Copies the game into a fresh temporary folder, runs the program there
    // to its end and takes it down. The folder goes with the session.
    RunResult Run();

private:
    Options mOptions;
};

// ---- The files beside a demo
// "<update> <hash as 16 hex digits>" lines.
std::string HashesText(const std::vector<FrameHash>& hashes);
// False (with the line) when a line does not read.
bool ParseHashes(const std::string& text, std::vector<FrameHash>& hashes, std::string& error);
// "key=value" lines, in key order.
std::string KeyValuesText(const KeyValues& values);
KeyValues ParseKeyValues(const std::string& text);

std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// The resident set size of this process, in KiB (0 when unknown).
long ResidentKb();

// The hash of an 800 x 600 (or any) frame's rows: FNV-1a over the pixels.
uint64_t HashPixels(const std::vector<uint32_t>& pixels);

// Copies the game as it ships from a staged game folder into `to`: the
// files of the content folder `content` (ini file, data, scripts and the
// empty "saves"), which the build stages as they are, the files the content
// generator listed in the staged folder's "assets.txt" (pictures, fonts,
// sounds, hint pictures, music) and the checksum file "xml.sig", each taken
// from the staged folder. Nothing else of it is copied: playing from the
// staged folder leaves saved games, "saves\state", logs, screenshots, crash
// reports, the decoded-sound cache and demo files there, and a copy starts
// as the game ships whatever the staged folder holds. Files missing in the
// staged folder are passed over.
void CopyGameContent(const std::filesystem::path& stagedGame, const std::filesystem::path& to,
                     const std::filesystem::path& content);
// The same with the content folder of the sources this was built from.
void CopyGameContent(const std::filesystem::path& stagedGame, const std::filesystem::path& to);

}  // namespace k7demo
