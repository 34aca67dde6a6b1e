/*
 * Path helpers on the POSIX file API. The text functions split paths at LastSeparator. ResolvePath
 * applies a relative path's leading components to a base, and FullPath gives it the current
 * directory. DeleteDirectoryTree hands an open descriptor to DeleteContents, which empties the
 * folder recursively through descriptor-relative calls.
 */
#include "engine/base/PathUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/DataPath.h"

namespace Brisk {
namespace {

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Position of the path's last separator by the rule of the last "\" against
// the last "/"; npos when there is none.
size_t LastSeparator(const std::string& path) {
    const size_t back = path.rfind('\\');
    const size_t fwd = path.rfind('/');
    // For "a/b\c" the backslash (3) comes after the slash (1), so 3 is returned.
    if (back != std::string::npos && (fwd == std::string::npos || back > fwd)) return back;
    return fwd;
}

inline bool HasDrive(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

// Deletes everything inside the open folder `fd` (which it takes over) without
// following symbolic links. False when anything could not be deleted.
bool DeleteContents(int fd) {
    // fdopendir takes over fd on success; on failure fd is closed here, so callers never close it.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    // Names are gathered first, so deletions do not disturb the directory stream.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    const int dfd = ::dirfd(dir);
    for (const std::string& name : names) {
        struct stat st;
        // A link to a folder is seen as a link and unlinked, never entered.
        if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The recursive call owns sub. The folder is removed even if emptying failed; that
            // removal then fails too.
            if (sub < 0 || !DeleteContents(sub)) ok = false;
            if (::unlinkat(dfd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
        } else if (::unlinkat(dfd, name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    ::closedir(dir);
    return ok;
}

}  // namespace

std::string PathFileName(const std::string& path, bool withoutExtension) {
    const size_t sep = LastSeparator(path);
    const size_t start = sep == std::string::npos ? 0 : sep + 1;
    std::string name = path.substr(start);
    if (withoutExtension) {
        // "d/a.tar.gz" leaves "a.tar"; ".cfg" becomes empty.
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
    }
    return name;
}

std::string PathTail(const std::string& path) { return PathFileName(path, false); }

std::string PathDirectory(const std::string& path, bool withSeparator) {
    const size_t sep = LastSeparator(path);
    if (sep == std::string::npos) return std::string();
    return path.substr(0, withSeparator ? sep + 1 : sep);
}

std::string PathWithoutTrailingSlash(const std::string& path) {
    // Only one separator goes: "a//" becomes "a/".
    if (!path.empty() && IsSeparator(path.back())) return path.substr(0, path.size() - 1);
    return path;
}

std::string PathWithTrailingSlash(const std::string& path, bool backslash) {
    if (path.empty() || IsSeparator(path.back())) return path;
    return path + (backslash ? '\\' : '/');
}

std::string ResolvePath(const std::string& pathIn, const std::string& baseIn) {
    if (HasDrive(pathIn)) return pathIn;

    const char sep = (pathIn.find('\\') != std::string::npos || baseIn.find('\\') != std::string::npos) ? '\\' : '/';

    std::string path = pathIn;
    std::string base = baseIn;
    std::string drive;
    if (HasDrive(base)) {
        drive = base.substr(0, 2);
        base.erase(0, 2);
    }
    if (!base.empty() && !IsSeparator(base.back())) base += sep;

    // Only leading components are consumed, and an empty base leaves the path untouched. For
    // "../x/y.txt" against "/home/u/dir", ".." cuts the base to "/home/u/", then "x" is appended
    // and the loop ends, giving "/home/u/x/y.txt".
    while (!base.empty()) {
        const size_t cut = path.find_first_of("\\/");
        if (cut == std::string::npos) break;
        const std::string component = path.substr(0, cut);
        path.erase(0, cut + 1);
        if (component == "..") {
            if (base.size() == 1) continue;  // the root: nothing above it, ".." stays there
            // The base ends in a separator; its last folder stands between the
            // separator before that one and it.
            const size_t prev = base.find_last_of("\\/", base.size() - 2);
            const size_t lastStart = prev == std::string::npos ? 0 : prev + 1;
            // A base ending in ".." gains another instead of losing one: "../" becomes "../../".
            if (base.compare(lastStart, base.size() - 1 - lastStart, "..") == 0) {
                base += "..";
                base += sep;
            } else if (prev == std::string::npos) {
                base.clear();  // a single folder: nothing of the base is left
            } else {
                base.erase(lastStart);
            }
        } else if (component == ".") {
            // dropped
        } else if (component.empty()) {
            // An empty component means the path began with a separator, so resolution restarts at
            // the root and keeps the drive.
            base = std::string(1, sep);
            break;
        } else {
            base += component;
            base += sep;
            break;
        }
    }

    std::string result = drive + base + path;
    for (char& c : result) {
        if (IsSeparator(c)) c = sep;
    }
    return result;
}

std::string CurrentDirectory() {
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
        // getcwd fails with ERANGE on a short buffer. The size doubles from 256, and the search
        // stops after 2097152 characters or at any other error.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string FullPath(const std::string& path) { return ResolvePath(path, CurrentDirectory()); }

bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    // Starting at 1 skips a leading separator, and doubled separators are skipped, so "a/b//c"
    // creates "a", "a/b", then the whole path. mkdir results are ignored; stat decides.
    for (size_t i = 1; i < path.size(); ++i) {
        if (IsSeparator(path[i]) && !IsSeparator(path[i - 1]))
            ::mkdir(platform::FilePath(path.substr(0, i)).c_str(), 0777);
    }
    const std::string whole = platform::FilePath(path);
    ::mkdir(whole.c_str(), 0777);
    struct stat st;
    return ::stat(whole.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteDirectoryTree(const std::string& folder) {
    // A name shorter than two characters is refused before any conversion.
    if (folder.size() < 2) return false;
    std::string real = platform::FilePath(folder);
    while (!real.empty() && real.back() == '/') real.pop_back();
    if (real.empty()) return false;  // the root, however spelled

    // O_NOFOLLOW: a folder given as a symbolic link is not entered.
    const int fd = ::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = DeleteContents(fd);
    if (::rmdir(real.c_str()) != 0) ok = false;
    return ok;
}

}  // namespace Brisk
