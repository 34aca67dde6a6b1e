#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class IniFile;
}

namespace wv {

// Watches files for changes while the game runs, so that scripts, templates
// and the strings file can be reloaded live. Every file handed in gets its own
// polling thread, which compares the file's modification time (and identity,
// so that a file replaced by rename is noticed too) once per interval and
// raises the file's changed flag. The owner reloads flagged files on the main
// thread when the scripts ask for it.
//
// Watching is a developer feature, switched on by [debug] "monitor_files" in
// "game.ini"; while it is off, AddFile watches nothing.
class CFileWatcher {
public:
    static constexpr uint32_t kDefaultIntervalMs = 1000;

    // `intervalMs` is the polling period of the threads this watcher starts.
    explicit CFileWatcher(uint32_t intervalMs = kDefaultIntervalMs);
    // Stops every thread and waits for it (they wake at once).
    ~CFileWatcher();
    CFileWatcher(const CFileWatcher&) = delete;
    CFileWatcher& operator=(const CFileWatcher&) = delete;

    // The process-wide switch, consulted only when a file is added. Watching
    // starts out disabled.
    static void SetDisabled(bool disabled);
    static bool IsDisabled();
    // Sets the switch from an ini file: [debug] "monitor_files" 0 or absent
    // disables watching, anything else enables it.
    static void ReadSwitch(const platform::IniFile& gameIni);

    // Starts watching `path` (a data path, through the data-path funnel).
    // Nothing happens while watching is disabled or when the very same path
    // text is watched already. A file missing at this point is never reported.
    void AddFile(const std::string& path);

    bool HasChanges() const;
    // Paths whose changed flag is set, in the order they were added.
    std::vector<std::string> GetChangedFiles() const;
    // Clears every changed flag.
    void ResetChanges();

    // Paths whose changed flag was set, clearing exactly those flags in the
    // same step: a change that lands while the caller reloads raises the flag
    // again instead of being lost.
    std::vector<std::string> TakeChangedFiles();
    // Raises the flags of these watched paths again (a reload that failed and
    // must be retried later). Paths not watched are ignored.
    void MarkChanged(const std::vector<std::string>& paths);

    // Number of watched paths.
    size_t GetFileCount() const;

private:
    struct Entry {
        explicit Entry(std::string p) : path(std::move(p)) {}
        const std::string path;
        std::atomic<bool> running{false};
        std::atomic<bool> changed{false};
        std::thread thread;
    };

    struct FileStamp;
    static bool ReadStamp(const std::string& dataPath, FileStamp& stamp);
    void FileWatchThread(Entry& entry, FileStamp baseline);

    const uint32_t mIntervalMs;
    std::vector<std::unique_ptr<Entry>> mEntries;  // main thread only
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    bool mStop = false;  // guarded by mWakeMutex

    static std::atomic<bool> s_disabled;
};

}  // namespace wv
