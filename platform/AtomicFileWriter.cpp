/*
 * Replaces a file by writing a temporary sibling and renaming it over the target, and clears the
 * temporary files such writers leave behind. Open creates "<path>.tmp-<pid>-<count>" with O_EXCL.
 * Write gathers bytes in a 64 KiB buffer that Flush hands to the write call. Sync flushes and
 * fsyncs, Commit closes, renames and syncs the folder, and Discard closes and unlinks. Fail keeps
 * the first reason, and Write, Sync and Commit check mFailed. The write, fsync and rename calls
 * come from gCalls, which every writer shares and ReplaceFileCommitCalls swaps.
 */
#include "platform/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

constexpr char kTemporaryMark[] = ".tmp-";
constexpr size_t kBufferSize = 64 * 1024;

// Shared by all writers of the process and atomic, so two writers on different threads never draw
// the same count; together with the process id it keeps temporary names apart.
std::atomic<unsigned long> gTemporaryCount{0};

FileCommitCalls gCalls = {::write, ::fsync, ::rename};

// "a/b/c.sav" gives "a/b" and "c.sav"; "c.sav" gives "." and "c.sav".
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool AllDigits(const std::string& text, size_t begin, size_t end) {
    if (begin >= end) return false;
    for (size_t i = begin; i < end; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// "<name>.tmp-<digits>-<digits>", as Open names its temporary files: the
// process id of the writer, then its count. The writer's process id; 0 when
// `entry` is no such name (an empty `name` takes any name before the mark).
long OurTemporaryWriter(const std::string& entry, const std::string& name) {
    size_t start = 0;
    if (name.empty()) {
        const size_t mark = entry.rfind(kTemporaryMark);
        if (mark == std::string::npos || mark == 0) return 0;
        // sizeof counts the mark's closing zero, hence the -1, so `start` lands on the first digit
        // of the process id.
        start = mark + sizeof kTemporaryMark - 1;
    } else {
        const std::string prefix = name + kTemporaryMark;
        if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
        start = prefix.size();
    }
    const size_t dash = entry.find('-', start);
    // At most nine digits, so stol cannot overflow a long; the count after the dash may have any
    // number of digits.
    if (dash == std::string::npos || dash - start > 9 || !AllDigits(entry, start, dash) ||
        !AllDigits(entry, dash + 1, entry.size()))
        return 0;
    // With name "c.sav", the entry "c.sav.tmp-4242-7" has start 10 and its dash at 14, which gives
    // 4242.
    return std::stol(entry.substr(start, dash - start));
}

// A writer that still runs (another copy of the program, started before this
// one looked) may be about to rename its file: that file is not stale.
bool WriterRuns(long pid) {
    // This process's own id counts as not running, so its own temporary files are removed too; the
    // sweep must therefore come before this process writes the path.
    if (pid == long(::getpid())) return false;
    // Signal 0 only asks whether the process exists; EPERM means it exists but belongs to another
    // user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Removes the stale temporary files in `folder` of `name` (of any name when
// it is empty).
int RemoveStale(const std::string& folder, const std::string& name, std::string* error) {
    if (error) error->clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        // A folder that is not there holds no leftovers.
        const int err = errno;
        if (err != ENOENT && err != ENOTDIR && error)
            *error = "cannot look for temporary files in " + Quoted(folder) + ": " + std::strerror(err);
        return 0;
    }
    int removed = 0;
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        const long writer = OurTemporaryWriter(entry, name);
        if (writer <= 0 || WriterRuns(writer)) continue;
        const std::string stale = prefix + entry;
        struct stat st;
        // lstat does not follow links, so only a regular file is removed, never a link, folder or
        // other entry bearing the name.
        if (::lstat(stale.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(stale.c_str()) == 0) {
            ++removed;
        } else if (error) {
            const int err = errno;
            *error += (error->empty() ? "" : "; ") + std::string("cannot remove ") + Quoted(stale) + ": " +
                      std::strerror(err);
        }
    }
    ::closedir(dir);
    return removed;
}

// Syncs the folder that holds `path`, so that a rename in it is durable.
// A file system that cannot sync folders (EINVAL) has nothing more to do.
int SyncFolderOf(const std::string& path) {
    std::string folder, name;
    SplitPath(path, folder, name);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    if (gCalls.fsync(fd) != 0 && errno != EINVAL) err = errno;
    ::close(fd);
    return err;
}

}  // namespace

FileCommitCalls ReplaceFileCommitCalls(const FileCommitCalls& calls) {
    const FileCommitCalls before = gCalls;
    gCalls = calls;
    return before;
}

void IgnoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
    // With SA_SIGINFO set, the handler field is not the one in use, so only a plain default action
    // is replaced.
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Fail(const std::string& what, int err) {
    if (!mFailed) {
        mFailed = true;
        mError = what + ": " + std::strerror(err);
    }
    return false;
}

bool AtomicFileWriter::Open(const std::string& path, mode_t mode) {
    Discard();
    IgnoreFileSizeSignal();
    mPath = path;
    mError.clear();
    mFailed = false;
    mSynced = false;
    mBuffer.clear();
    if (path.empty() || path.back() == '/') return Fail("cannot write " + Quoted(path), EISDIR);
    const std::string base = path + kTemporaryMark + std::to_string(::getpid()) + "-";
    // A name left by an earlier process with the same id is passed over.
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = base + std::to_string(gTemporaryCount.fetch_add(1));
        // O_EXCL fails on an existing name, so another writer's file is never opened; up to 100
        // counts are tried while the error is EEXIST.
        mFd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (mFd >= 0) {
            mTemporary = name;
            return true;
        }
        if (errno != EEXIST) break;
    }
    const int err = errno;
    return Fail("cannot create a temporary file beside " + Quoted(path), err);
}

bool AtomicFileWriter::Flush() {
    size_t done = 0;
    while (done < mBuffer.size()) {
        // write may take fewer bytes than asked; the loop goes on from `done`, and EINTR retries
        // the same piece.
        const ssize_t n = gCalls.write(mFd, mBuffer.data() + done, mBuffer.size() - done);
        if (n < 0) {
            const int err = errno;
            if (err == EINTR) continue;
            mBuffer.clear();
            return Fail("cannot write " + Quoted(mPath), err);
        }
        done += static_cast<size_t>(n);
    }
    mBuffer.clear();
    return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
    if (mFailed) return false;
    if (mFd < 0) return Fail("cannot write " + Quoted(mPath) + " (no file is open)", EBADF);
    // Any new byte makes an earlier Sync stale, so Commit syncs again.
    mSynced = false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // Pieces fill the buffer to exactly kBufferSize before a flush: with 60 KiB held, a 10 KiB
        // Write adds 4 KiB, flushes 64 KiB, then keeps the remaining 6 KiB.
        const size_t piece = std::min(size, kBufferSize - mBuffer.size());
        mBuffer.append(bytes, piece);
        bytes += piece;
        size -= piece;
        if (mBuffer.size() == kBufferSize && !Flush()) return false;
    }
    return true;
}

bool AtomicFileWriter::Sync() {
    if (mFailed) return false;
    if (mFd < 0) return Fail("cannot write " + Quoted(mPath) + " (no file is open)", EBADF);
    if (!Flush()) return false;
    if (gCalls.fsync(mFd) != 0) {
        const int err = errno;
        return Fail("cannot sync " + Quoted(mPath) + " to disk", err);
    }
    mSynced = true;
    return true;
}

bool AtomicFileWriter::Commit() {
    // A writer that already failed goes on to close and discard, and reports its first reason.
    if (mFd < 0 && !mFailed) return Fail("cannot write " + Quoted(mPath) + " (no file is open)", EBADF);
    // Its result is not needed here: a failed Sync sets mFailed, which the steps below check.
    if (!mFailed && !mSynced) Sync();
    if (mFd >= 0) {
        // close reports write errors that a network file system keeps until then.
        const int closed = ::close(mFd);
        const int err = errno;
        mFd = -1;
        if (closed != 0) Fail("cannot write " + Quoted(mPath), err);
    }
    if (!mFailed && gCalls.rename(mTemporary.c_str(), mPath.c_str()) != 0) {
        const int err = errno;
        Fail("cannot replace " + Quoted(mPath), err);
    }
    if (mFailed) {
        Discard();
        return false;
    }
    // The temporary name is gone after the rename; it is cleared so that the destructor's Discard
    // does not unlink it.
    mTemporary.clear();
    // Only this failure comes after the rename, so it leaves the new content in place and still
    // returns false.
    if (const int err = SyncFolderOf(mPath))
        return Fail(Quoted(mPath) + " was replaced, but its folder could not be synced to disk", err);
    return true;
}

void AtomicFileWriter::Discard() {
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    mBuffer.clear();
    if (!mTemporary.empty()) {
        if (::unlink(mTemporary.c_str()) != 0 && errno != ENOENT) {
            const int err = errno;
            mError += (mError.empty() ? "" : "; ") + std::string("the temporary file ") + Quoted(mTemporary) +
                      " could not be removed: " + std::strerror(err);
        }
        mTemporary.clear();
    }
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error, mode_t mode) {
    AtomicFileWriter writer;
    const bool ok = writer.Open(path, mode) && writer.Write(bytes) && writer.Commit();
    // Discard runs before Error is copied, so a temporary file that could not be removed is part
    // of the reported reason too.
    if (!ok) writer.Discard();
    if (error) *error = writer.Error();
    return ok;
}

int RemoveStaleTemporaryFiles(const std::string& path, std::string* error) {
    if (error) error->clear();
    std::string folder, name;
    SplitPath(path, folder, name);
    if (name.empty()) return 0;
    return RemoveStale(folder, name, error);
}

int RemoveStaleTemporaryFilesIn(const std::string& folder, std::string* error) {
    // An empty folder means the current one; the empty name matches temporary files of any name.
    return RemoveStale(folder.empty() ? "." : folder, "", error);
}

}  // namespace platform
