#pragma once
// Test support: makes a folder read-only for the calling thread, root
// included. Root writes into any folder whatever its mode (the capability
// that overrides file permissions); while the object lives, that capability
// is out of the thread's effective set and the folder's write bits are off,
// so creating or renaming a file in it fails as it does for a player whose
// folder is read-only. Both come back when the object goes.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace platform {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string folder) : mFolder(std::move(folder)) {
        struct stat st;
        if (::stat(mFolder.c_str(), &st) == 0) {
            mMode = st.st_mode & 07777;
            mChanged = ::chmod(mFolder.c_str(), mMode & ~mode_t(0222)) == 0;
        }
        if (Capabilities(false, mCaps)) {
            mSaved[0] = mCaps[0];
            mSaved[1] = mCaps[1];
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) mCaps[cap / 32].effective &= ~(1u << (cap % 32));
            mDropped = Capabilities(true, mCaps);
        }
    }
    ~ReadOnlyFolder() {
        if (mDropped) Capabilities(true, mSaved);
        if (mChanged) ::chmod(mFolder.c_str(), mMode);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when the folder could not be made read-only for this thread.
    // Tried for real: access() would answer for root's full rights.
    bool Active() const {
        if (!mChanged) return false;
        const std::string probe = mFolder + "/.write-probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

private:
    // capget / capset of this thread (the system calls: no library needed).
    static bool Capabilities(bool set, __user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
    }

    std::string mFolder;
    mode_t mMode = 0;
    bool mChanged = false;
    bool mDropped = false;
    __user_cap_data_struct mCaps[2] = {};
    __user_cap_data_struct mSaved[2] = {};
};

}  // namespace platform
