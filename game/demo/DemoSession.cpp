/*
 * Runs the shipped game once inside a throwaway folder, recording a demo or replaying one, and
 * reports what it saw. Run copies the staged content in, points SDL and the config home at dummy
 * or local places, and builds a SessionApplication whose SessionFactory turns process termination
 * into a ProcessExit throw and gathers debug output. It then drives start-up, the loading thread
 * and the main loop. After each update the afterUpdate hook notes the game state, samples memory,
 * hashes frames at chosen updates and calls the watch and drive callbacks. The helpers below write
 * and parse the files kept beside a demo.
 */
#include "game/demo/DemoSession.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "engine/app/AppFactory.h"
#include "engine/app/WidgetManager.h"
#include "engine/graphics/DDInterface.h"
#include "framework/data/CStringTable.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "game/app/CAppState.h"
#include "game/app/CApplication.h"
#include "game/app/CGame.h"
#include "game/core/CPlayer.h"
#include "game/core/CProfileManager.h"
#include "game/lua/GameLuaApi.h"
#include "platform/Surface.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace k7demo {

namespace fs = std::filesystem;

namespace {

// Thrown in place of ending the process.
struct ProcessExit {
    // The exit code TerminateProcess was asked for; Run turns it into a line of output.
    int code;
};

// Gives the application a fixed folder and argument list, and redirects its debug output and
// termination into the run's result.
class SessionFactory : public Brisk::AppFactory {
public:
    SessionFactory(platform::Backend& backend, std::string folder, std::vector<std::string> arguments,
                   std::string& output)
        : AppFactory(backend), mFolder(std::move(folder)), mArguments(std::move(arguments)), mOutput(output) {}
    std::string ProgramFolder() override { return mFolder; }
    std::vector<std::string> CommandArguments() override { return mArguments; }
    void DebugOutput(const std::string& text) override { mOutput += text; }
    // Throwing unwinds out of the application back to Run's catch instead of ending the test
    // process.
    void TerminateProcess(int code) override { throw ProcessExit{code}; }

private:
    std::string mFolder;
    std::vector<std::string> mArguments;
    // Refers to RunResult::output; the result outlives the application, which is destroyed inside
    // Run's try block.
    std::string& mOutput;
};

// The game's application with a look after every update.
class SessionApplication : public k7::CApplication {
public:
    using CApplication::CApplication;
    std::function<void()> afterUpdate;
    // The hook runs after the base update, so it sees the state that update left.
    void TickUpdate() override {
        CApplication::TickUpdate();
        if (afterUpdate) afterUpdate();
    }
    int Updates() const { return mUpdateCount; }
    void PlayToTheEnd() { mFastForwardToEnd = true; }
    bool LoadingHandled() const { return mLoadingHandled; }
    // Paints the whole screen into the display's draw surface and reads it
    // back (before the present draws the cursor into it).
    bool DrawFrame(Frame& frame) {
        Brisk::DDInterface* display = GetDisplay();
        if (!display || !display->DrawSurface()) return false;
        // InvalidateAll makes the paint cover the whole screen; mDrawing is set only for the
        // duration of the paint.
        mDrawing = true;
        GetWidgetManager()->InvalidateAll();
        GetWidgetManager()->PaintScreen();
        mDrawing = false;
        const platform::Surface& surface = *display->DrawSurface();
        frame.width = surface.Width();
        frame.height = surface.Height();
        frame.pixels.resize(size_t(frame.width) * size_t(frame.height));
        const platform::SurfaceFormat& format = surface.Format();
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const uint32_t v = surface.PixelAt(x, y);
                // For pixels wider than 16 bits, the low 24 bits are taken as they are.
                uint32_t rgb = v & 0x00FFFFFFu;
                if (format.bits == 16) {
                    // Scales a 16-bit channel to 0..255: for a red mask 0xF800 the shift is 11 and
                    // max is 31, so a raw 31 gives 255 and a raw 16 gives 16*255/31 = 131; a zero
                    // mask gives 0.
                    auto channel = [v](uint32_t mask) {
                        if (!mask) return 0u;
                        int shift = 0;
                        while (!((mask >> shift) & 1u)) ++shift;
                        const uint32_t max = mask >> shift;
                        return ((v & mask) >> shift) * 255u / max;
                    };
                    rgb = (channel(format.red) << 16) | (channel(format.green) << 8) | channel(format.blue);
                }
                // Pixels are stored row after row, width pixels per row.
                frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] = rgb;
            }
        return true;
    }
};

// The state a play-through leaves: the last game seen in play, the files in
// "saves" (the folder's order is the system's: sorted here).
void NoteGame(const k7::CApplication& app, KeyValues& state) {
    // Only a game state is noted; other states leave the earlier values, so the last game seen
    // wins.
    auto game = std::dynamic_pointer_cast<k7::CGame>(app.GetCurrentState());
    if (!game) return;
    const k7::CPlayer& player = game->GetPlayer();
    state["score"] = std::to_string(player.GetGlobalScore());
    state["level"] = std::to_string(player.GetLevel());
    state["coins"] = std::to_string(player.GetCoins());
    std::string amulets;
    // Amulet ids are joined with commas in the player's order; for example, ids 0, 1 and 2 give
    // "0,1,2".
    for (int i = 0; i < player.EnumAmulets(); ++i)
        amulets += (i ? "," : "") + std::to_string(player.GetAmulet(unsigned(i)));
    state["amulets"] = amulets;
    // The player name is written only when a current profile exists.
    if (const auto profile = k7::CProfileManager::Instance().GetCurrentProfile()) state["player"] = profile->GetName();
}

std::string SaveFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error, a missing folder included, ends the listing quietly; with no saves folder the text
    // is empty.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Sorted so the text compares equal across runs whatever order the file system lists.
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

}  // namespace

DemoSession::DemoSession(Options options) : mOptions(std::move(options)) {}
DemoSession::~DemoSession() = default;

void CopyGameContent(const fs::path& stagedGame, const fs::path& to, const fs::path& content) {
    // xml.sig is copied, when present, besides the content listing and the index.
    std::vector<fs::path> shipped = {"xml.sig"};
    std::error_code ec;
    // Paths are kept relative to the content folder and then taken from the staged folder below,
    // so a content file the staged folder lacks is skipped.
    for (fs::recursive_directory_iterator it(content, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) shipped.push_back(it->path().lexically_relative(content));
    // A listing error is fatal, unlike the missing files passed over below.
    if (ec) throw std::runtime_error("cannot list the content folder " + content.string() + ": " + ec.message());
    // The generator's index: a path first on each line, "#" before a comment.
    std::istringstream index(ReadWholeFile((stagedGame / "assets.txt").string()));
    std::string line;
    while (std::getline(index, line)) {
        std::istringstream words(line);
        std::string path;
        // Blank lines yield no word and are skipped; a line whose first word starts with '#' is a
        // comment.
        if (words >> path && path[0] != '#') shipped.emplace_back(path);
    }
    for (const fs::path& file : shipped) {
        // Only files inside the game folder.
        const fs::path inside = file.lexically_normal();
        // Normalising first catches climbs hidden mid-path: "a/../../x" becomes "../x" and is
        // skipped, as are absolute and empty paths.
        if (inside.empty() || inside.is_absolute() || *inside.begin() == "..") continue;
        const fs::path from = stagedGame / inside;
        if (!fs::is_regular_file(from)) continue;
        // Parent folders are created per file and existing files are overwritten, so a path listed
        // twice is simply copied twice.
        fs::create_directories((to / inside).parent_path());
        fs::copy_file(from, to / inside, fs::copy_options::overwrite_existing);
    }
}

void CopyGameContent(const fs::path& stagedGame, const fs::path& to) {
    CopyGameContent(stagedGame, to, BRISK_CONTENT_DIR);
}

RunResult DemoSession::Run() {
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    auto since = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    platform::TempFolder folder("zelq-demo-", platform::TempFolder::kEnter);
    // Set before the backend is constructed, so SDL starts on its dummy video and audio drivers.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::create_directories(folder.Path() / "config");
    // XDG_CONFIG_HOME is aimed at a folder inside the temporary folder, so configuration written
    // by the XDG convention stays there.
    setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
    CopyGameContent(mOptions.stagedGame, folder.Path());
    // Loaded after the copy, since the strings file is copied content, by a path relative to the
    // current directory.
    wv::gui::CStringTable::Instance().Load("properties/strings.xml");

    platform::MessageBoxRecorder boxes;
    platform::FakeClock clock(1000);
    platform::SdlBackend backend(clock);
    // The mode and the demo file reach the game as command-line arguments, as they would for a
    // started program.
    const std::vector<std::string> arguments = {mOptions.record ? "-record" : "-play",
                                                "-demofile=" + mOptions.demoFile};
    std::map<int, uint64_t> expected;
    // Keyed by update, so each hashed frame can look up its expected value.
    for (const FrameHash& h : mOptions.expected) expected[h.update] = h.hash;
    // A replay hashes where its recording did: at the listed updates, the
    // last of which is the frame after the run's end.
    std::map<int, uint64_t> during = expected;
    // Example: expected hashes at updates 250, 500 and 612 leave 250 and 500 for the loop; 612 is
    // hashed once the loop ends.
    if (!during.empty()) during.erase(std::prev(during.end()));
    auto hashedAt = [&](int update) {
        if (!expected.empty()) return during.count(update) != 0;
        // Without expected hashes every hashEvery-th update is hashed; a value of zero or less
        // hashes only the final frame.
        return mOptions.hashEvery > 0 && update % mOptions.hashEvery == 0;
    };

    try {
        // Start-up is timed from the application's construction, as a
        // started program would be.
        const auto programStart = std::chrono::steady_clock::now();
        auto app = std::make_unique<SessionApplication>(
            std::make_unique<SessionFactory>(backend, folder.Text(), arguments, result.output),
            &k7::RegisterGameLuaApi);
        app->Configure();
        // Set after Configure, so these are the values in effect when StartUp runs.
        app->mSingleInstance = false;
        app->mIsWindowed = true;
        SessionApplication& a = *app;
        // Remembers the last hashed update, so the final frame is not hashed twice.
        int lastHashed = -1;
        auto hashNow = [&] {
            Frame frame;
            if (!a.DrawFrame(frame)) return;
            frame.update = a.Updates();
            const uint64_t hash = HashPixels(frame.pixels);
            result.hashes.push_back({frame.update, hash});
            lastHashed = frame.update;
            auto it = expected.find(frame.update);
            // A frame mismatches when its update has no expected hash or a different one; only the
            // first such frame is kept, while every hash is still recorded.
            if (result.firstMismatch.update < 0 && (it == expected.end() || it->second != hash))
                result.firstMismatch = std::move(frame);
        };
        app->afterUpdate = [&] {
            const int update = a.Updates();
            // Taken once, on the first update on which the main_menu widget exists.
            if (result.menuSeconds < 0 && a.GetRootAgent() && a.GetRootAgent()->FindWidget("main_menu"))
                result.menuSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
            if (std::dynamic_pointer_cast<k7::CGame>(a.GetCurrentState())) {
                NoteGame(a, result.state);
                // Sampled every 100th update while a game is in play, keeping the largest.
                if (update % 100 == 0) result.residentInPlayKb = std::max(result.residentInPlayKb, ResidentKb());
            }
            if (hashedAt(update)) hashNow();
            if (mOptions.watch) mOptions.watch(a, update);
            // The driver is called only while recording, and not once shutdown has begun.
            if (mOptions.record && mOptions.drive && !a.IsShuttingDown()) mOptions.drive(a);
        };
        app->StartUp();
        if (app->mInitialized && !app->IsShuttingDown()) {
            result.started = true;
            // The loading thread finishes before the first update, in the
            // recording and in its replays alike.
            app->LaunchLoadingThread();
            app->JoinLoadingThread();
            // Only a replay is fast-forwarded; a recording runs update by update under the driver.
            if (!mOptions.record) app->PlayToTheEnd();
            app->RunMainLoop();
            // The last frame, unless it was just hashed.
            if (lastHashed != app->Updates() && app->GetRootAgent()) hashNow();
        }
        // Read before shutdown; if start-up did not complete, this is whatever count was reached.
        result.updates = app->Updates();
        app->ShutdownGame();
        // Destroys the application inside the try, so errors in teardown are caught too while the
        // temporary folder still exists.
        app.reset();
    } catch (const ProcessExit& exit) {
        // A requested exit ends the run, but saves, updates and message boxes are still reported
        // below.
        result.output += "the program ended with code " + std::to_string(exit.code) + "\n";
    } catch (const std::exception& error) {
        result.boxes.push_back(std::string("exception: ") + error.what());
    }
    // Collected after the application is gone, whether the run ended normally or by an exception.
    result.state["saves"] = SaveFiles(folder.Path() / "saves");
    result.state["updates"] = std::to_string(result.updates);
    // Message boxes are captured by the recorder and appended as "caption: text".
    for (const platform::BoxRequest& box : boxes.Boxes()) result.boxes.push_back(box.caption + ": " + box.text);
    result.seconds = since();
    return result;
}

// ---------------------------------------------------------------- files

std::string HashesText(const std::vector<FrameHash>& hashes) {
    std::string text;
    char line[64];
    for (const FrameHash& h : hashes) {
        // Example: update 250 with hash 0xab gives "250 00000000000000ab".
        std::snprintf(line, sizeof line, "%d %016llx\n", h.update, static_cast<unsigned long long>(h.hash));
        text += line;
    }
    return text;
}

bool ParseHashes(const std::string& text, std::vector<FrameHash>& hashes, std::string& error) {
    hashes.clear();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        int update = 0;
        unsigned long long hash = 0;
        char rest = 0;
        // Exactly two fields must read: %16llx takes at most 16 hex digits, so a 17th digit or any
        // other trailing text fills rest and makes the count 3; a negative update is rejected too.
        // On failure, hashes keeps the lines read so far.
        if (std::sscanf(line.c_str(), "%d %16llx %c", &update, &hash, &rest) != 2 || update < 0) {
            error = "a hash line does not read: \"" + line + "\"";
            return false;
        }
        hashes.push_back({update, uint64_t(hash)});
    }
    return true;
}

std::string KeyValuesText(const KeyValues& values) {
    std::string text;
    // std::map iterates in key order, so the text is sorted by key.
    for (const auto& [key, value] : values) text += key + "=" + value + "\n";
    return text;
}

KeyValues ParseKeyValues(const std::string& text) {
    KeyValues values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        // Split at the first '=', so "a=b=c" gives key "a" and value "b=c"; lines without '=' are
        // ignored, and a repeated key keeps its last value.
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // False if the file could not be opened or written.
    return bool(out.flush());
}

long ResidentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(in >> pages >> resident)) return 0;
    // statm's second field is the resident size in pages; with 4096-byte pages each counts as 4
    // KiB, so 1000 pages give 4000.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

uint64_t HashPixels(const std::vector<uint32_t>& pixels) {
    // Each pixel's four bytes, lowest first, are xored in and then multiplied, so the top byte
    // counts too, though DrawFrame leaves it zero.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i) {
            hash ^= (p >> (8 * i)) & 0xFFu;
            hash *= 0x100000001b3ull;
        }
    return hash;
}

}  // namespace k7demo
