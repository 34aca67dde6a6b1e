#pragma once
// Makes sure that one copy of the program runs per user. The first copy
// holds an exclusive lock on a lock file "<name>Mutex" and listens on a Unix
// socket "Notify<name>" beside it; a later copy finds the lock taken, asks the
// first copy through the socket to come to the front ("activate") and is
// expected to end. The lock goes with the process that holds it, also when
// that process is killed; a socket left behind is replaced by the next first
// copy.
//
// The folder is the user's own: $XDG_RUNTIME_DIR where it is set (DefaultFolder),
// else a folder the caller names (the config folder); a folder that does not
// exist is made with mode 0700. Only connections from processes of the same
// user are heard, and only the exact word "activate".
#include <string>
#include <vector>

namespace platform {

class SingleInstance {
public:
    enum class Result {
        First,       // this is the only copy; it holds the lock and listens
        HandedOver,  // another copy runs and was asked to come to the front
        Failed,      // the lock file could not be made (Error() says why)
    };

    SingleInstance(std::string folder, std::string name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // $XDG_RUNTIME_DIR when it names an existing folder, else `fallback`.
    static std::string DefaultFolder(const std::string& fallback);

    Result Acquire();
    // The first copy: whether a later copy asked it to come to the front since
    // the last call. Never blocks.
    bool TakeActivationRequest();
    // The listening socket, for a caller that waits on it; -1 when none.
    int ActivationFd() const { return mListenFd; }
    // Stops listening and gives up the lock.
    void Release();

    std::string LockPath() const;
    std::string SocketPath() const;
    // Why the last step failed (also set when the lock is held but the socket
    // could not be made, in which case later copies cannot hand over).
    const std::string& Error() const { return mError; }

    static constexpr const char* kActivate = "activate";

private:
    void Listen();
    void HandOver();
    void SetError(const std::string& what, int err);

    struct Peer {
        int fd = -1;
        std::string received;
    };

    std::string mFolder;
    std::string mName;
    std::string mError;
    int mLockFd = -1;
    int mListenFd = -1;
    std::vector<Peer> mPeers;
};

}  // namespace platform
