/*
 * Keeps one running copy of the program per user and folder. Acquire takes an exclusive flock on a
 * lock file in the folder, and the copy that gets it listens on a Unix socket beside it. A later
 * copy that finds the lock held connects to that socket, sends kActivate and reports HandedOver.
 * The running copy polls TakeActivationRequest, which keeps partly read connections in mPeers from
 * one call to the next. Release, also run by the destructor, closes the peers and the socket,
 * removes the socket's name and drops the lock.
 */
#include "platform/SingleInstance.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform {

namespace {

// Bounds both the listen backlog and how many partly read connections are kept between polls;
// further ones are closed unread.
constexpr size_t kMaxPeers = 8;
// Fifty tries 20 ms apart give the first copy about a second to start listening.
constexpr int kHandOverTries = 50;
constexpr auto kHandOverWait = std::chrono::milliseconds(20);

// A file name part: no path separators.
std::string SafeName(std::string name) {
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

bool MakeSocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL, so a path as long as sun_path itself is
    // refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Makes the folder and its missing parents; new folders are the user's alone.
bool MakeFolder(const std::string& folder) {
    struct stat st;
    // An existing path counts only when it is a folder; a plain file of that name fails.
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = folder.find_last_of('/');
    // For an absolute path, slash > 0 stops the recursion at "/" itself.
    if (slash != std::string::npos && slash > 0 && !MakeFolder(folder.substr(0, slash))) return false;
    // EEXIST covers another process making the same folder between the stat and the mkdir.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

SingleInstance::SingleInstance(std::string folder, std::string name)
    : mFolder(std::move(folder)), mName(SafeName(std::move(name))) {}

SingleInstance::~SingleInstance() { Release(); }

std::string SingleInstance::DefaultFolder(const std::string& fallback) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
    return fallback;
}

std::string SingleInstance::LockPath() const { return mFolder + "/" + mName + "Mutex"; }
std::string SingleInstance::SocketPath() const { return mFolder + "/Notify" + mName; }

void SingleInstance::SetError(const std::string& what, int err) { mError = what + ": " + std::strerror(err); }

SingleInstance::Result SingleInstance::Acquire() {
    mError.clear();
    // A second call while the lock is held changes nothing.
    if (mLockFd >= 0) return Result::First;
    if (!MakeFolder(mFolder)) {
        SetError("cannot make the folder " + mFolder, errno);
        return Result::Failed;
    }
    // O_NOFOLLOW refuses a symbolic link at the lock path.
    const int fd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetError("cannot open " + LockPath(), errno);
        return Result::Failed;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK, which means another copy runs; any
    // other error is a failure.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        if (err != EWOULDBLOCK) {
            SetError("cannot lock " + LockPath(), err);
            return Result::Failed;
        }
        HandOver();
        return Result::HandedOver;
    }
    mLockFd = fd;
    // A failed Listen leaves the lock held and still returns First, with its reason in mError.
    Listen();
    return Result::First;
}

void SingleInstance::Listen() {
    sockaddr_un address;
    if (!MakeSocketAddress(SocketPath(), address)) {
        mError = "the path " + SocketPath() + " is too long for a socket";
        return;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        SetError("cannot make a socket", errno);
        return;
    }
    // Whoever holds the lock owns the socket's name: one found there was left
    // by a copy that is gone.
    unlink(SocketPath().c_str());
    // The umask makes the socket file that bind creates the owner's alone; bind's errno is kept
    // before later calls can change it.
    const mode_t oldMask = umask(0077);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int bindError = errno;
    umask(oldMask);
    if (!bound || listen(fd, int(kMaxPeers)) != 0) {
        SetError("cannot listen on " + SocketPath(), bound ? errno : bindError);
        close(fd);
        return;
    }
    mListenFd = fd;
}

void SingleInstance::HandOver() {
    sockaddr_un address;
    if (!MakeSocketAddress(SocketPath(), address)) {
        mError = "the path " + SocketPath() + " is too long for a socket";
        return;
    }
    // The first copy takes the lock a moment before it listens.
    for (int attempt = 0; attempt < kHandOverTries; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            SetError("cannot make a socket", errno);
            return;
        }
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const size_t length = std::strlen(kActivate);
            if (send(fd, kActivate, length, MSG_NOSIGNAL) != ssize_t(length)) SetError("cannot hand over", errno);
            close(fd);
            return;
        }
        const int err = errno;
        close(fd);
        // ENOENT (no socket yet) and ECONNREFUSED (a name with nobody listening) are retried; any
        // other error ends the hand-over.
        if (err != ENOENT && err != ECONNREFUSED) {
            SetError("cannot reach " + SocketPath(), err);
            return;
        }
        std::this_thread::sleep_for(kHandOverWait);
    }
    mError = "the running copy does not answer on " + SocketPath();
}

bool SingleInstance::TakeActivationRequest() {
    if (mListenFd < 0) return false;
    for (;;) {
        // The listening socket is non-blocking, so accept4 fails once the queue is empty, which
        // ends the loop.
        const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;
        ucred peer{};
        socklen_t size = sizeof peer;
        // Connections from another user, or beyond kMaxPeers kept, are closed unread.
        if (mPeers.size() >= kMaxPeers || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != geteuid()) {
            close(fd);
            continue;
        }
        mPeers.push_back(Peer{fd, std::string()});
    }
    bool activate = false;
    const std::string word = kActivate;
    for (size_t i = 0; i < mPeers.size();) {
        Peer& p = mPeers[i];
        char chunk[32];
        bool done = false;
        for (;;) {
            const ssize_t got = recv(p.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0) {
                p.received.append(chunk, size_t(got));
                // With a word of n bytes, n+1 received bytes can never match, so reading stops
                // there and the peer is dropped without activating.
                if (p.received.size() > word.size()) done = true;
                if (!done) continue;
            } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // More may follow; a complete word is enough.
                done = p.received == word;
            } else {
                // recv returned 0 or an error other than EAGAIN, so no more bytes will come.
                done = true;  // the peer is gone
            }
            break;
        }
        // A finished peer is erased and i stays put; any other peer keeps its bytes for the next
        // call.
        if (done) {
            if (p.received == word) activate = true;
            close(p.fd);
            mPeers.erase(mPeers.begin() + long(i));
        } else {
            ++i;
        }
    }
    return activate;
}

void SingleInstance::Release() {
    for (Peer& p : mPeers) close(p.fd);
    mPeers.clear();
    if (mListenFd >= 0) {
        // The socket's name is removed only by the copy that listened, so a copy that handed over
        // never removes the running copy's socket.
        CloseFd(mListenFd);
        unlink(SocketPath().c_str());
    }
    // The lock file stays: removing it would let a copy starting now lock a
    // different file than one that opened it a moment ago.
    CloseFd(mLockFd);
}

}  // namespace platform
