#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform {

// Replaces a file so that a reader, or the next start after a crash or a kill,
// finds either the whole old content or the whole new one, never a mixture.
// The bytes go to a temporary file of its own beside the target
// ("<name>.tmp-<process>-<count>", made with O_EXCL, so two writers never
// share one), which is flushed, synced to disk and renamed over the target;
// then the folder is synced, so that the rename survives a power loss too.
//
// Paths are file-system paths (data paths go through FilePath first); the
// folder must exist. A symbolic link at the target is replaced by the file.
// Every step that fails is reported: the call returns false and Error() says
// which step and why. Up to the rename, a failure removes the temporary file
// and leaves the old target as it was. Only a failed sync of the folder comes
// after the rename: the new content is then in place, but the call still
// fails, since the replacement may not survive a crash.
//
// Pieces may be written one after the other; after the first failed Write
// the following ones do nothing, and Commit fails with the first reason.
// An object that is not committed discards its temporary file when it goes.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file for `path`; a new file gets `mode` less the
    // process's umask, as an ordinary new file would.
    bool Open(const std::string& path, mode_t mode = 0666);
    bool Write(const void* data, size_t size);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    // Flushes the pieces written and syncs the temporary file to disk, so
    // that a Commit after it has only the rename and the folder's sync left
    // to do (a file that must land together with another one is made ready
    // first, and put in place once the other one is).
    bool Sync();
    // Flushes, syncs and renames the temporary file over the target, then
    // syncs the folder.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Discard();

    const std::string& Error() const { return mError; }
    // The temporary file while one is open.
    const std::string& TemporaryPath() const { return mTemporary; }

private:
    bool Flush();
    bool Fail(const std::string& what, int err);

    std::string mPath;
    std::string mTemporary;
    std::string mError;
    std::string mBuffer;
    int mFd = -1;
    bool mFailed = false;
    bool mSynced = false;  // nothing was written since the last Sync
};

// A write past the process's file-size limit (RLIMIT_FSIZE) raises SIGXFSZ,
// which ends the process unless it is ignored; ignored, the write fails with
// EFBIG and is reported like any other. Sets the signal to be ignored when it
// has its default action (a handler of the program's own stays). Every Open
// calls it; the program calls it at start for its other writes.
void IgnoreFileSizeSignal();

// The system calls by which every writer puts its file on disk. A test
// replaces them to watch their order or to make one fail; the program keeps
// the system's own.
struct FileCommitCalls {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};
// Puts `calls` in place for every writer of the process and returns the ones
// that were there; called while no writer is at work.
FileCommitCalls ReplaceFileCommitCalls(const FileCommitCalls& calls);

// Writes `bytes` as the whole new content of `path` through an
// AtomicFileWriter; false, with the reason in `*error`, when it failed.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error = nullptr,
                         mode_t mode = 0666);

// Removes the temporary files that writers of `path` left when they were
// stopped between creating and renaming them; only regular files named as
// AtomicFileWriter names its own are touched, and none of a writer process
// that still runs (another copy of the program may be saving). Meant for the
// start of the program, before anything writes `path`. Returns how many were
// removed; a folder that cannot be read or a file that cannot be removed is
// reported in `*error` (left empty when all went well).
int RemoveStaleTemporaryFiles(const std::string& path, std::string* error = nullptr);

// The same for the temporary files of every name in `folder`.
int RemoveStaleTemporaryFilesIn(const std::string& folder, std::string* error = nullptr);

}  // namespace platform
