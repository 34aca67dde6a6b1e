#include "framework/lua/CFileWatcher.h"

#include "platform/DataPath.h"
#include "platform/FaultSignals.h"

#include <sys/stat.h>

#include <chrono>

namespace wv {

// What identifies one version of a file: its modification time to the
// nanosecond, and the file itself (an editor that saves by writing a new file
// and renaming it over the old one gives a new inode).
struct CFileWatcher::FileStamp {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;

    bool operator!=(const FileStamp& o) const {
        return seconds != o.seconds || nanoseconds != o.nanoseconds || device != o.device || inode != o.inode ||
               size != o.size;
    }
};

bool CFileWatcher::ReadStamp(const std::string& dataPath, FileStamp& stamp) {
    struct stat st;
    if (::stat(platform::FilePath(dataPath).c_str(), &st) != 0) return false;
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanoseconds = st.st_mtim.tv_nsec;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    return true;
}

std::atomic<bool> CFileWatcher::s_disabled{true};

CFileWatcher::CFileWatcher(uint32_t intervalMs) : mIntervalMs(intervalMs == 0 ? 1 : intervalMs) {}

CFileWatcher::~CFileWatcher() {
    {
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mStop = true;
    }
    mWake.notify_all();
    for (auto& entry : mEntries)
        if (entry->thread.joinable()) entry->thread.join();
}

void CFileWatcher::SetDisabled(bool disabled) { s_disabled.store(disabled); }

bool CFileWatcher::IsDisabled() { return s_disabled.load(); }

void CFileWatcher::AddFile(const std::string& path) {
    if (IsDisabled()) return;
    for (const auto& entry : mEntries)
        if (entry->path == path) return;
    mEntries.push_back(std::make_unique<Entry>(path));
    Entry& entry = *mEntries.back();
    // The baseline is taken now, so that a change made right after adding is
    // seen. A file that does not exist yet is never reported: no thread.
    FileStamp baseline;
    if (!ReadStamp(path, baseline)) return;
    entry.running.store(true);
    entry.thread = std::thread([this, &entry, baseline] {
        FileWatchThread(entry, baseline);
    });
}

void CFileWatcher::FileWatchThread(Entry& entry, FileStamp baseline) {
    // A fault here reaches the crash handler like one on the main thread.
    platform::SignalStack signalStack;
    std::unique_lock<std::mutex> lock(mWakeMutex);
    const auto interval = std::chrono::milliseconds(mIntervalMs);
    while (!mStop) {
        mWake.wait_for(lock, interval, [this] { return mStop; });
        if (mStop) break;
        lock.unlock();
        FileStamp now;
        // A file briefly missing (between an editor's delete and rename) is no
        // change; the next poll sees the new file.
        if (ReadStamp(entry.path, now) && now != baseline) {
            baseline = now;
            entry.changed.store(true);
        }
        lock.lock();
    }
    entry.running.store(false);
}

bool CFileWatcher::HasChanges() const {
    for (const auto& entry : mEntries)
        if (entry->changed.load()) return true;
    return false;
}

std::vector<std::string> CFileWatcher::GetChangedFiles() const {
    std::vector<std::string> result;
    for (const auto& entry : mEntries)
        if (entry->changed.load()) result.push_back(entry->path);
    return result;
}

void CFileWatcher::ResetChanges() {
    for (auto& entry : mEntries) entry->changed.store(false);
}

std::vector<std::string> CFileWatcher::TakeChangedFiles() {
    std::vector<std::string> result;
    for (auto& entry : mEntries)
        if (entry->changed.exchange(false)) result.push_back(entry->path);
    return result;
}

void CFileWatcher::MarkChanged(const std::vector<std::string>& paths) {
    for (const auto& path : paths)
        for (auto& entry : mEntries)
            if (entry->path == path) entry->changed.store(true);
}

size_t CFileWatcher::GetFileCount() const { return mEntries.size(); }

}  // namespace wv
